// ServiceContractAttribute: names a service contract and its namespace.
//
// Attached to a contract interface in its type declaration:
//
//   VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
//     type.Interface()
//         .Attribute(ServiceContractAttribute("http://shop.example/orders"))
//         .Method("Get", &Shop::IShopService::Get, Parameters("id"));
//   }
//
// The namespace is that of the request and reply bodies, the start of every
// action ("http://shop.example/orders/IShopService/Get") and the target
// namespace of the contract's WSDL. Without the attribute, or without a
// namespace, it is DefaultNamespace; without a name the contract's name is
// the interface's own Name ("IShopService").
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceContractAttribute {
 public:
  // The namespace of a contract that names none, as .NET's.
  static constexpr std::string_view DefaultNamespace = "http://tempuri.org/";

  ServiceContractAttribute() = default;
  // A contract in namespace `ns`, optionally under another name.
  explicit ServiceContractAttribute(std::string ns, std::optional<std::string> name = std::nullopt)
      : namespace_(std::move(ns)), name_(std::move(name)) {}

  // Namespace: the contract namespace, or none for DefaultNamespace.
  const std::optional<std::string>& Namespace() const noexcept { return namespace_; }
  // Name: the contract name, or none for the interface's Name.
  const std::optional<std::string>& Name() const noexcept { return name_; }

 private:
  std::optional<std::string> namespace_;
  std::optional<std::string> name_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
