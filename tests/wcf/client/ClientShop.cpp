/*
 * Describes the shop's exception, fault and service interface to the reflection layer, so that a
 * ChannelFactory can call Get by name and surface its declared fault as a typed C++ exception.
 */
#include "ClientShop.h"

#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;

VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  // ItemKey is the only member added to the base's; building the fault from an exception leaves it
  // nullopt until SetItemKey runs.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
      .Property("ItemKey", &Shop::NotFoundFault::ItemKey, &Shop::NotFoundFault::SetItemKey, DataMemberAttribute())
      .Constructor<const Platform::Exception&>();
}
// "Get" is the string callers pass to Invoke, so it must stay in step with them.
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  type.Interface().Method("Get", &Shop::IShopService::Get, Parameters("id"),
                          FaultContractAttribute::Of<Shop::NotFoundFault>());
}
