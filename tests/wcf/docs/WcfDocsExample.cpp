// The example of docs/wcf.md, as it stands there.
#include <iostream>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;

namespace Shop {
// Shows an exception thrown in a service operation becoming a declared fault message. Get throws
// NotFoundError, the error handler behavior on ShopService handles it, and the declarations lead
// from it to NotFoundFault, which the contract lists for Get. main dispatches the call directly on
// the host, so no client takes part.
struct NotFoundError : Platform::Exception { using Exception::Exception; };
struct NotFoundFault : WCF::WCFExceptionFaultBase {
  NotFoundFault() = default;
  explicit NotFoundFault(const Platform::Exception& e) : WCFExceptionFaultBase(e) {}
};
struct IShopService { virtual ~IShopService() = default; virtual std::string Get(int id) = 0; };
struct ShopService : IShopService {
  std::string Get(int id) override { throw NotFoundError("Order " + std::to_string(id) + " not found"); }
};
}  // namespace Shop

VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  // The attribute names the exception this fault stands for, and the declared constructor takes
  // that exception to fill the inherited members.
  type.Bases<WCF::WCFExceptionFaultBase>().Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Shop::NotFoundError>()).Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  type.Interface().Method("Get", &Shop::IShopService::Get, FaultContractAttribute::Of<Shop::NotFoundFault>());
}
VALDRA_TYPE_DECLARATION(Shop::ShopService, type) {
  type.Bases<Shop::IShopService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

int main() {
  ServiceHost host(Platform::Reflection::Type::Of<Shop::ShopService>());
  host.AddServiceEndpoint(Platform::Reflection::Type::Of<Shop::IShopService>(), "urn:shop");
  host.Open();
  // The exception does not reach main: Dispatch returns a message instead. With id 42 the text
  // thrown is "Order 42 not found".
  std::cout << host.Dispatch("Get", {42}).ToXml() << "\n";  // the NotFoundFault fault message
}
