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
//
// A duplex contract names the interface its clients implement for the
// service's callbacks, and may say whether it needs a session (SessionMode):
//
//   type.Interface().Attribute(ServiceContractAttribute("urn:plant")
//                                  .WithCallbackContract(Type::Of<Plant::IAlarmCallback>())
//                                  .WithSessionMode(SessionMode::Required));
//
// (.NET's CallbackContract = typeof(IAlarmCallback)). The callback contract
// is a declared interface whose operations the service calls through
// OperationContext::GetCallbackChannel.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/SessionMode.h"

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

  // CallbackContract: the callback contract of a duplex contract, or null.
  const Reflection::Type* CallbackContract() const noexcept { return callbackContract_; }
  ServiceContractAttribute WithCallbackContract(const Reflection::Type& callbackContract) const {
    ServiceContractAttribute copy = *this;
    copy.callbackContract_ = &callbackContract;
    return copy;
  }

  // SessionMode: Allowed unless set.
  ServiceModel::SessionMode SessionMode() const noexcept { return sessionMode_; }
  ServiceContractAttribute WithSessionMode(ServiceModel::SessionMode mode) const {
    ServiceContractAttribute copy = *this;
    copy.sessionMode_ = mode;
    return copy;
  }

 private:
  std::optional<std::string> namespace_;
  std::optional<std::string> name_;
  const Reflection::Type* callbackContract_ = nullptr;
  ServiceModel::SessionMode sessionMode_ = ServiceModel::SessionMode::Allowed;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
