// A program of its own that uses the installed toolkit.
#include <iostream>

#include <valdra/bytedomain/ByteArray.h>
#include <valdra/bytedomain/ByteArrayHelper.h>
#include <valdra/bytedomain/FrameCheckHelper.h>
#include <valdra/log/ValdraLogger.h>
#include <valdra/platform/Exception.h>

namespace Shop {
struct ShopService {
  static void Get(int) { throw Valdra::Common::Toolkit::Platform::Exception("not found"); }
};
}  // namespace Shop

int main() {
  using Valdra::Common::Toolkit::ByteDomain::ByteArray;
  using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
  using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
  std::cout << frame << "\n" << ByteArrayHelper::ToHexText(frame) << "\n";
  // Links the logging back end too; level OFF writes nothing.
  Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("Consumer", "linked", Valdra::Common::Toolkit::Log::LogLevel::OFF);
  // The raising site as a fault detail carries it to clients.
  try {
    Shop::ShopService::Get(49);
  } catch (const Valdra::Common::Toolkit::Platform::Exception& error) {
    std::cout << error.StackTrace().value_or("no stack trace") << "\n";
  }
  return 0;
}
