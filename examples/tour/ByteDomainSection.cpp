#include <iostream>

#include "TourSections.h"
#include "valdra/bytedomain/ByteArray.h"

namespace ValdraTour {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;

void ByteDomainSection() {
  std::cout << "== Byte domain\n";
  const ByteArray request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  std::cout << "Modbus request payload: " << request << "\n";
}

}  // namespace ValdraTour
