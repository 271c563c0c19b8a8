// XmlTreeReader: turns document text into an XmlNode tree, or refuses it.
//
// pugixml does the tokenising: it has no DTD processing at all, so it never
// expands an entity and never opens a file or a network resource. This
// reader adds what a namespace-aware, strict reader must check and pugixml
// leaves out: the quotas, UTF-8 and the Char production, exactly one root
// element and nothing but white space around it, no DOCTYPE, strict
// reference decoding, unique attributes, and namespace resolution with the
// rules of Namespaces in XML 1.0.
#pragma once

#include <string_view>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/serialization/internal/XmlNode.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

class XmlTreeReader {
 public:
  XmlTreeReader() = delete;

  // Which elements are read as data contracts (XmlNode::Payload), straight
  // from the text, without an XmlNode tree of their own:
  //   None  no element;
  //   Root  the root element (a data-contract document);
  //   Soap  in a SOAP 1.1 or 1.2 envelope, the Body's child unless it is a
  //         Fault, and the child of a Fault's detail.
  // The checks are the same either way.
  enum class Payloads { None, Root, Soap };

  // Read: the root element of `text` (UTF-8, an optional byte-order mark and
  // XML declaration). Throws QuotaExceededException, XmlReadException, and
  // ArgumentOutOfRangeException for quotas out of range. Cost O(n) time and
  // about three times the text in memory.
  static XmlNode Read(std::string_view text, const XmlReaderQuotas& quotas, Payloads payloads = Payloads::None);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
