// XmlBinaryReader: reads .NET Binary XML: every record type, the array
// records included, with the static dictionary and, in a session, the
// strings its StringTables brought.
//
//   std::string xml = XmlBinaryReader::ToText(bytes);          // a message over HTTP
//   XmlBinaryReaderSession session;                            // net.tcp: one per connection
//   std::size_t used = session.ReadStringTable(message);
//   std::string xml = XmlBinaryReader::ToText(message.substr(used), {}, &session);
//
// Typed records read as the text .NET gives their values (see
// XmlBinaryWriter for the forms); a TimeSpanText reads as an xs:duration
// ("PT3H20M") as DataContractSerializer writes durations. The message layer
// reads binary messages through the same tree as text ones.
//
// Throws XmlReadException for a malformed document: it names what was wrong
// (a truncated multi-byte integer, an unknown record type, a dictionary id
// that names nothing, an array longer than its bytes, invalid UTF-8, an
// undeclared prefix, ...) and the byte where it was found; and
// QuotaExceededException beyond the quotas, naming the quota and the byte.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>

#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"
#include "valdra/platform/serialization/binary/XmlDictionaryReaderQuotas.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

class VALDRA_TOOLKIT_EXPORT XmlBinaryReader {
 public:
  XmlBinaryReader() = delete;

  // ToText: the document as XML text (every element with an end tag,
  // escaped as the library's text writer escapes). Cost O(n).
  static std::string ToText(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas = {},
                            const XmlBinaryReaderSession* session = nullptr);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
