/*
 * Implements the small shop service that the HTTP tests host, and registers its types for
 * reflection. Get answers with a text made from the id or throws, as Faults decides, and the
 * registrations tie that error to the fault the contract declares. Client reports whose
 * certificate the current call came with.
 */
#include "platform/http/support/HttpShop.h"

#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace HttpShop {

std::string ShopService::Get(int id) {
  // The load test compares this text with the fault's detail and its reason, so the wording must
  // change in both places.
  if (Faults(id)) throw NotFoundError("Order " + std::to_string(id) + " was not found");
  return "order " + std::to_string(id);
}

std::string ShopService::Client() {
  const auto* context = Valdra::Common::Toolkit::Platform::ServiceModel::OperationContext::Current();
  // A missing context and an empty subject give the same "none", so callers cannot tell them
  // apart.
  if (context == nullptr || context->ClientCertificateSubject().empty()) return "none";
  return context->ClientCertificateSubject();
}

}  // namespace HttpShop

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Serialization::DataContractAttribute;
using Platform::ServiceModel::FaultContractAttribute;
}  // namespace

VALDRA_TYPE(HttpShop::NotFoundError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(HttpShop::NotFoundFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<HttpShop::NotFoundError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(HttpShop::IShopService, type) {
  type.Interface()
      .Method("Get", &HttpShop::IShopService::Get, Platform::Reflection::Parameters("id"),
              FaultContractAttribute::Of<HttpShop::NotFoundFault>())
      .Method("Client", &HttpShop::IShopService::Client);
}
VALDRA_TYPE_DECLARATION(HttpShop::ShopService, type) {
  type.Bases<HttpShop::IShopService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
