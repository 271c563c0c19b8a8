// BinaryXmlReader: turns a binary XML document into the XmlNode tree the
// text reader builds for the same document, or into its XML text; or
// refuses it.
//
// Every record type is read, the array records included. What the text
// reader checks is checked here too (names, prefixes, namespace
// declarations, unique attributes, UTF-8 and the Char production, one root
// element), and what binary XML adds: truncated values, unknown record
// types, dictionary ids that name nothing, arrays longer than their bytes,
// and the binary quotas. Errors are XmlReadException naming what was wrong
// and the byte where it was found, or QuotaExceededException. The document
// is walked with a stack of its own, so its depth is bounded by the quota
// only.
#pragma once

#include <string>
#include <string_view>

#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"
#include "valdra/platform/serialization/binary/XmlDictionaryReaderQuotas.h"
#include "valdra/platform/serialization/internal/XmlNode.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

class BinaryXmlReader {
 public:
  BinaryXmlReader() = delete;

  using Payloads = Serialization::internal::XmlTreeReader::Payloads;

  // Read: the root element of `bytes`, whose odd dictionary ids refer to
  // `session` (none: no session, as over HTTP). `payloads` as for
  // XmlTreeReader. Cost O(n).
  static Serialization::internal::XmlNode Read(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas,
                                               const XmlBinaryReaderSession* session, Payloads payloads);
  // ToText: the document as XML text, escaped as the library's text writer
  // escapes, every element with an end tag. Cost O(n).
  static std::string ToText(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas,
                            const XmlBinaryReaderSession* session);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
