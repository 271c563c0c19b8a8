// DataContractXml: DataContractElement to XML text and back from an XmlNode.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/internal/XmlNode.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

class XmlWriter;

class DataContractXml {
 public:
  DataContractXml() = delete;

  // Write: appends `element` as a document root to `out`. Cost O(n).
  static void Write(const DataContractElement& element, std::string& out);
  // Write: `element` as the next element of `xml` (a body, a fault detail).
  static void Write(const DataContractElement& element, XmlWriter& xml);
  // FromNode: the data-contract tree of a read element (its Payload, moved
  // out, when the reader built one); XmlReadException for content a data
  // contract cannot hold. Cost O(n).
  static DataContractElement FromNode(const XmlNode& node);

  // For the reader: an element whose name is checked, in a shared
  // namespace string, and its content.
  // (References, not values: a document's every element passes through
  // here, and each move of a name costs.)
  static DataContractElement Trusted(std::string&& localName, const std::shared_ptr<const std::string>& ns,
                                     DataContractElement::ContentKind kind) {
    return DataContractElement(std::move(localName), ns, kind);
  }
  static void SetText(DataContractElement& element, std::string&& text) { element.text_ = std::move(text); }
  // For a reader that builds elements where they stay: a blank element (no
  // name yet), its text and children to fill in, then its name and kind.
  static DataContractElement Blank() noexcept { return DataContractElement(); }
  static std::string& TextOf(DataContractElement& element) noexcept { return element.text_; }
  static std::vector<DataContractElement>& ChildrenOf(DataContractElement& element) noexcept {
    return element.children_;
  }
  static void SetHead(DataContractElement& element, std::string_view localName,
                      const std::shared_ptr<const std::string>& ns, DataContractElement::ContentKind kind) {
    element.localName_.assign(localName);
    element.namespace_ = ns;
    element.kind_ = kind;
  }
  static void SetChildren(DataContractElement& element, std::vector<DataContractElement>&& children) {
    element.children_ = std::move(children);
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
