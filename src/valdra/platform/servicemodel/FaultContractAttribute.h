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

#include "valdra/platform/Type.h"
#include "valdra/platform/servicemodel/FaultException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class FaultContractAttribute {
 public:
  // A fault contract for the detail type `detailType`.
  explicit FaultContractAttribute(const Type& detailType) noexcept : detailType_(&detailType) {}

  // Of: the fault contract for TDetail, with its typed fault registered.
  template <class TDetail>
  static FaultContractAttribute Of() {
    (void)Type::Of<FaultException<TDetail>>();
    return FaultContractAttribute(Type::Of<TDetail>());
  }

  // DetailType: the type of the fault's detail.
  const Type& DetailType() const noexcept { return *detailType_; }

 private:
  const Type* detailType_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
