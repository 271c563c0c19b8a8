// DataContractXml: DataContractElement to XML text and back from an XmlNode.
#pragma once

#include <string>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/internal/XmlNode.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

class DataContractXml {
 public:
  DataContractXml() = delete;

  // Write: appends `element` as a document root to `out`. Cost O(n).
  static void Write(const DataContractElement& element, std::string& out);
  // FromNode: the data-contract tree of a read element; XmlReadException
  // for content a data contract cannot hold. Cost O(n).
  static DataContractElement FromNode(const XmlNode& node);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
