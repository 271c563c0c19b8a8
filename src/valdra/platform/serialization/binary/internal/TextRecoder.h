// TextRecoder: XML text to binary XML, element by element, keeping the
// prefixes, declarations and attribute order of the text.
//
// For text this library wrote itself (a message's envelope): pugixml
// refuses what is not well-formed, but the text reader's checks (names,
// namespaces, characters) are left to XmlBinaryWriter::FromText, which runs
// them first for any other text.
#pragma once

#include <string>
#include <string_view>

#include "valdra/platform/serialization/binary/XmlBinaryWriterSession.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

class TextRecoder {
 public:
  TextRecoder() = delete;

  // Recode: the binary form of `xml`; names not in the static dictionary go
  // into `session` while it has room. Cost O(n).
  // Without a session, the library's own text (elements, attributes in
  // double quotes, the references its writer writes) is scanned once
  // without a tree; anything else takes pugixml's way, with the same result.
  static std::string Recode(std::string_view xml, XmlBinaryWriterSession* session);
  // RecodeWithPugixml: always pugixml's way (for the tests that hold the
  // two to the same bytes).
  static std::string RecodeWithPugixml(std::string_view xml, XmlBinaryWriterSession* session);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
