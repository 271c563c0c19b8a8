// DataContractAttribute: marks a class as a data contract and names it.
//
// Attached to a class in its type declaration, it tells
// DataContractSerializer that the class is serialised member by member:
//
//   VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
//     type.Bases<WCF::WCFExceptionFaultBase>()
//         .Attribute(DataContractAttribute())
//         .Property("ItemKey", &Shop::NotFoundFault::ItemKey, &Shop::NotFoundFault::SetItemKey, DataMemberAttribute());
//   }
//
// Without a Name the contract name is the class's own Name ("NotFoundFault");
// without a Namespace it is the default data-contract namespace of the
// class's dotted namespace ("http://schemas.datacontract.org/2004/07/Shop").
// The mark is the class's own: a derived class that is serialised carries
// its own mark (as .NET requires).
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT DataContractAttribute {
 public:
  DataContractAttribute() = default;
  // A contract with an explicit name and, optionally, namespace.
  explicit DataContractAttribute(std::string name, std::optional<std::string> ns = std::nullopt)
      : name_(std::move(name)), namespace_(std::move(ns)) {}

  // Name: the contract name, or none for the class's own name.
  const std::optional<std::string>& Name() const noexcept { return name_; }
  // Namespace: the contract namespace, or none for the default one.
  const std::optional<std::string>& Namespace() const noexcept { return namespace_; }

 private:
  std::optional<std::string> name_;
  std::optional<std::string> namespace_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
