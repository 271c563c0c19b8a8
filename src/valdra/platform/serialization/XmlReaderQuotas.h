// XmlReaderQuotas: the limits a reader applies to a document before it
// builds anything from it.
//
//   Message::ReadFrom(text);                                  // the defaults
//   Message::ReadFrom(text, {.MaxDocumentSize = 4 << 20});    // 4 MiB
//
// A document over a limit raises QuotaExceededException. The readers recurse
// once per element level, so MaxDepth is capped at MaxDepthLimit; a quota
// outside its range raises ArgumentOutOfRangeException.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>

namespace Valdra::Common::Toolkit::Platform::Serialization {

struct VALDRA_TOOLKIT_EXPORT XmlReaderQuotas {
  // The largest accepted document, in bytes of UTF-8 text (1 MiB by default;
  // at least 1).
  std::size_t MaxDocumentSize = 1024 * 1024;
  // The deepest accepted element nesting, the outermost element counting 1
  // (1 to MaxDepthLimit). 128 by default, as the bindings of Microsoft's WCF
  // client for .NET read, so that the deepest fault a service of this
  // library sends (WCFExceptionFaultBase::DefaultMaxInnerRecords) reads
  // here too. A SOAP envelope uses 4 levels above the detail element.
  std::size_t MaxDepth = 128;
  // The most distinct namespace URIs the document may declare (1024 by
  // default; at least 1). Declaring one URI again, under any prefix, does
  // not count anew; the envelope's own and the addressing namespace count
  // as any other.
  std::size_t MaxNamespaces = 1024;

  static constexpr std::size_t MaxDepthLimit = 1024;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
