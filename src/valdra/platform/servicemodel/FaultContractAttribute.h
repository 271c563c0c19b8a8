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

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/FaultException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT FaultContractAttribute {
 public:
  // A fault contract for the detail type `detailType`.
  explicit FaultContractAttribute(const Reflection::Type& detailType) noexcept : detailType_(&detailType) {}

  // Of: the fault contract for TDetail, with its typed fault registered.
  template <class TDetail>
  static FaultContractAttribute Of() {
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
