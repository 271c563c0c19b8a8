// XmlDictionaryReaderQuotas: the limits a binary XML reader applies, with
// .NET's defaults for its binary reader.
//
//   XmlBinaryReader::ToText(bytes);                               // the defaults
//   XmlBinaryReader::ToText(bytes, {.MaxStringContentLength = 1 << 20});
//
// A document over a limit raises QuotaExceededException naming the limit
// and the byte where it was passed; a quota of zero (or a depth above
// XmlReaderQuotas::MaxDepthLimit) raises ArgumentOutOfRangeException.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>

#include "valdra/platform/serialization/XmlReaderQuotas.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

struct VALDRA_TOOLKIT_EXPORT XmlDictionaryReaderQuotas {
  // The largest accepted document in bytes (as the text reader's).
  std::size_t MaxDocumentSize = 1024 * 1024;
  // The deepest element nesting, the outermost element counting 1.
  std::size_t MaxDepth = 32;
  // The longest text one record carries, in characters (UTF-8 bytes here).
  std::size_t MaxStringContentLength = 8192;
  // The most values one array record holds, and the most bytes one base64
  // record holds.
  std::size_t MaxArrayLength = 16384;
  // The most bytes one start element takes with its attributes.
  std::size_t MaxBytesPerRead = 4096;
  // The most characters of distinct names (prefixes, local names,
  // namespaces) one document and a session's string tables may bring.
  std::size_t MaxNameTableCharCount = 16384;

  // FromText: the binary quotas with a text reader's document size and
  // depth, the others at their defaults.
  static XmlDictionaryReaderQuotas FromText(const XmlReaderQuotas& text) {
    XmlDictionaryReaderQuotas quotas;
    quotas.MaxDocumentSize = text.MaxDocumentSize;
    quotas.MaxDepth = text.MaxDepth;
    return quotas;
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
