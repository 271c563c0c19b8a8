// Frames only: the byte domain and the core below it.
#include <iostream>

#include <valdra/bytedomain/ByteArrayHelper.h>
#include <valdra/bytedomain/FrameCheckHelper.h>

int main() {
  using namespace Valdra::Common::Toolkit::ByteDomain;
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
  ByteArray payload;
  std::cout << ByteArrayHelper::ToHexText(frame) << " " << (FrameCheckHelper::ValidateFrameByCrc16(frame, payload) ? "valid" : "invalid")
            << "\n";
  return 0;
}
