// The byte domain: a Modbus request assembled and validated, a corrupted
// frame rejected, and the Korvel axle indicator frame of "123456789".
#include <iostream>

#include "TourSections.h"
#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/FrameCheckHelper.h"

namespace ValdraTour {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;

void ByteDomainSection() {
  std::cout << "== Byte domain\n";

  // Read one holding register (function 03) at address 0 of device 1.
  const ByteArray request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16(request);
  std::cout << "Modbus request " << ByteArrayHelper::ToHexText(request) << " as a frame: "
            << ByteArrayHelper::ToHexText(frame) << "\n";

  ByteArray payload;
  const bool valid = FrameCheckHelper::ValidateFrameByCrc16(frame, payload);
  std::cout << "  validated: " << (valid ? "OK" : "BAD") << ", payload " << ByteArrayHelper::ToHexText(payload)
            << "\n";

  // One bit flipped on the line: the CRC no longer matches.
  ByteArray corrupted(frame.Span());
  corrupted[3] ^= 0x01;
  ByteArray corruptedPayload;
  const bool corruptedValid = FrameCheckHelper::ValidateFrameByCrc16(corrupted, corruptedPayload);
  std::cout << "Corrupted frame " << ByteArrayHelper::ToHexText(corrupted) << ": "
            << (corruptedValid ? "accepted" : "rejected") << "\n";

  // The Korvel axle indicator carries a CRC-16/XMODEM, high byte first.
  const ByteArray text = ByteArray::FromText("123456789");
  const ByteArray korvel = FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(text);
  std::cout << "Korvel frame of \"123456789\": " << ByteArrayHelper::ToHexText(korvel) << " (CRC "
            << ByteArrayHelper::ToHexText(FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(text)) << ")\n";
  ByteArray korvelPayload;
  std::cout << "  validated as Korvel: "
            << (FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator(korvel, korvelPayload) ? "OK" : "BAD")
            << ", as Modbus: " << (FrameCheckHelper::ValidateFrameByCrc16(korvel, korvelPayload) ? "OK" : "BAD")
            << "\n";
}

}  // namespace ValdraTour
