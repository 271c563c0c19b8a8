// fault_service: hosts a small shop service whose Get operation throws a
// Shop::NotFoundError caused by an inner exception, and prints the typed
// fault message the error-handler behaviour answers with.
//
//   fault_service [--version soap11|soap12]      (default soap12)
#include <iostream>
#include <memory>
#include <string>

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
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

namespace Shop {

class StorageError : public Platform::Exception {
 public:
  using Exception::Exception;
};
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
      ReadShelfIndex(7);
    } catch (const StorageError&) {
      throw NotFoundError("Order " + std::to_string(id) + " was not found", Platform::Exception::CaptureCurrent());
    }
    return {};
  }

 private:
  static void ReadShelfIndex(int shelf) {
    throw StorageError("the index of shelf " + std::to_string(shelf) + " is unreadable");
  }
};

}  // namespace Shop

VALDRA_TYPE(Shop::StorageError, (Platform::Exception))
VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  type.Interface().Method("Get", &Shop::IShopService::Get, FaultContractAttribute::Of<Shop::NotFoundFault>());
}
VALDRA_TYPE_DECLARATION(Shop::ShopService, type) {
  type.Bases<Shop::IShopService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

int main(int argc, char** argv) {
  std::string version = "soap12";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--version" && i + 1 < argc) {
      version = argv[++i];
    } else {
      std::cerr << "usage: fault_service [--version soap11|soap12]\n";
      return 2;
    }
  }
  if (version != "soap11" && version != "soap12") {
    std::cerr << "fault_service: unknown version '" << version << "' (soap11 or soap12)\n";
    return 2;
  }
  try {
    ServiceHost host(Platform::Reflection::Type::Of<Shop::ShopService>());
    host.AddServiceEndpoint(Platform::Reflection::Type::Of<Shop::IShopService>(), "urn:shop",
                            version == "soap11" ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10);
    host.Open();
    std::cout << host.Dispatch("Get", {42}).ToXml() << "\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "fault_service: " << error.what() << "\n";
    return 1;
  }
}
