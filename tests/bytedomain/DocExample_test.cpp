// The example of docs/bytedomain.md, kept compiling and giving what the text
// says it gives.
#include <gtest/gtest.h>

#include <sstream>

#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/FrameCheckHelper.h"

namespace DocExample {

using namespace Valdra::Common::Toolkit::ByteDomain;

// Writes to a stream passed in, so the test can capture the output and compare it exactly.
void Example(std::ostream& out) {
  const ByteArray request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  // The CRC-16/MODBUS of the request is 0x0A84 and goes out low byte first, as 84-0A.
  const ByteArray frame = FrameCheckHelper::AssemblyFrameByCrc16(request);
  out << ByteArrayHelper::ToHexText(frame) << "\n";  // 01-03-00-00-00-01-84-0A

  // Starts as null and is filled by the validation, which hands back the frame without its two
  // check bytes.
  ByteArray payload;
  if (FrameCheckHelper::ValidateFrameByCrc16(frame, payload)) {
    out << "OK " << ByteArrayHelper::ToHexText(payload) << "\n";  // OK 01-03-00-00-00-01
  }

  // The check value here is 0x31C3, the CRC-16/XMODEM of these nine digits, appended high byte
  // first.
  const ByteArray korvel = FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(ByteArray::FromText("123456789"));
  out << ByteArrayHelper::ToHexText(korvel) << "\n";  // 31-32-...-39-31-C3
}

TEST(DocExampleTest, PrintsWhatTheDocumentSays) {
  std::ostringstream out;
  Example(out);
  EXPECT_EQ(out.str(),
            "01-03-00-00-00-01-84-0A\n"
            "OK 01-03-00-00-00-01\n"
            "31-32-33-34-35-36-37-38-39-31-C3\n");
}

}  // namespace DocExample
