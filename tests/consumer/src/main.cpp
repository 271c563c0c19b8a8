// A program of its own that uses the installed toolkit.
#include <iostream>

#include <valdra/bytedomain/ByteArray.h>
#include <valdra/bytedomain/ByteArrayHelper.h>
#include <valdra/bytedomain/FrameCheckHelper.h>
#include <valdra/log/ValdraLogger.h>

int main() {
  using Valdra::Common::Toolkit::ByteDomain::ByteArray;
  using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
  using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
  std::cout << frame << "\n" << ByteArrayHelper::ToHexText(frame) << "\n";
  // Links the logging back end too; level OFF writes nothing.
  Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("Consumer", "linked", Valdra::Common::Toolkit::Log::LogLevel::OFF);
  return 0;
}
