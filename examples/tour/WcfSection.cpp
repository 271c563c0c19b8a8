// The WCF section of the tour: a service operation fails, the error-handler
// behaviour promotes the exception to the typed fault its contract declares,
// and the tour prints that fault message (the road of examples/fault_service,
// in-process).
#include <iostream>
#include <memory>
#include <string>

#include "TourSections.h"
#include "valdra/platform/TypeDeclaration.h"
#include "valdra/platform/servicemodel/DataContractAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

namespace TourShop {
class NotFoundError : public Platform::Exception {
 public:
  using Exception::Exception;
};
class NotFoundFault : public WCF::WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
  explicit NotFoundFault(const Platform::Exception& error) : WCFExceptionFaultBase(error) {}
};
class IShopService {
 public:
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
};
class ShopService : public IShopService {
 public:
  std::string Get(int id) override {
    try {
      ReadShelfIndex();
    } catch (const Platform::Exception&) {
      throw NotFoundError("Order " + std::to_string(id) + " was not found", Platform::Exception::CaptureCurrent());
    }
    return {};
  }

 private:
  static void ReadShelfIndex() { throw Platform::Exception("the shelf index is unreadable"); }
};
}  // namespace TourShop

VALDRA_TYPE(TourShop::NotFoundError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(TourShop::NotFoundFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<TourShop::NotFoundError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(TourShop::IShopService, type) {
  type.Interface().Method("Get", &TourShop::IShopService::Get, FaultContractAttribute::Of<TourShop::NotFoundFault>());
}
VALDRA_TYPE_DECLARATION(TourShop::ShopService, type) {
  type.Bases<TourShop::IShopService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

namespace ValdraTour {

void WcfSection() {
  std::cout << "\n== WCF fault handling ==\n";
  ServiceHost host(Platform::Type::Of<TourShop::ShopService>());
  host.AddServiceEndpoint(Platform::Type::Of<TourShop::IShopService>(), "urn:tour-shop");
  host.Open();
  std::cout << "Get(42) failed; the client receives:\n" << host.Dispatch("Get", {42}).ToXml() << "\n";
}

}  // namespace ValdraTour
