// FaultContractAttribute: declares that a service operation may answer
// with a typed fault whose detail is of DetailType.
//
// Attached to a method of a contract interface in its type declaration:
//
//   VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
//     type.Interface().Method("Get", &Shop::IShopService::Get,
//                             FaultContractAttribute::Of<Shop::NotFoundFault>());
//   }
//
// Prefer Of<TDetail>(): it also names FaultException<TDetail>, so that
// fault promotion finds that instance through MakeGenericType. With the
// constructor from a bare descriptor, the program must name
// FaultException<TDetail> elsewhere, or the promotion of that fault finds
// no fault type and leaves the reply untouched.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <type_traits>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/FaultException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT FaultContractAttribute {
 public:
  // A fault contract for the detail type `detailType`.
  explicit FaultContractAttribute(const Reflection::Type& detailType) noexcept : detailType_(&detailType) {}

  // Of: the fault contract for TDetail, with its typed fault registered.
  // Checked at compile time: TDetail is a class a detail can be read into
  // (a default-constructible data-contract class, or an exception class);
  // that it is declared a data contract is checked when a host opens.
  template <class TDetail>
  static FaultContractAttribute Of() {
    static_assert(std::is_class_v<TDetail> && !std::is_same_v<std::remove_cv_t<TDetail>, std::string>,
                  "a fault detail is a class: a data contract or an exception class");
    static_assert(!std::is_abstract_v<TDetail>, "a fault detail is read into an object of its class: not abstract");
    static_assert(std::is_default_constructible_v<TDetail> || std::is_base_of_v<Exception, TDetail>,
                  "a fault detail is read into a default-constructed object: give the detail class a default "
                  "constructor");
    (void)Reflection::Type::Of<FaultException<TDetail>>();
    FaultContractAttribute attribute(Reflection::Type::Of<TDetail>());
    if constexpr (Serialization::ReadableDataContract<TDetail>) attribute.thrower_ = &ThrowTyped<TDetail>;
    return attribute;
  }

  // DetailType: the type of the fault's detail.
  const Reflection::Type& DetailType() const noexcept { return *detailType_; }

  // TypedThrower: a function that throws FaultException<TDetail> for a
  // received fault with a TDetail detail (read through DataContractTraits;
  // SerializationException when the detail is not one), so that a client
  // raises the typed fault; null for an attribute made from a bare
  // descriptor, whose faults a client raises as FaultException<>.
  using Thrower = void (*)(const Channels::MessageFault& fault, const std::string& action);
  Thrower TypedThrower() const noexcept { return thrower_; }

 private:
  template <class TDetail>
  static void ThrowTyped(const Channels::MessageFault& fault, const std::string& action) {
    throw FaultException<TDetail>(fault.GetDetail<TDetail>(), fault.Reason(), fault.Code(), action);
  }

  const Reflection::Type* detailType_;
  Thrower thrower_ = nullptr;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
