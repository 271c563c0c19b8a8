// Fault promotion in a program built with -O2 and stripped of its symbols:
// an exception raised in a service operation still becomes the typed fault
// its contract declares. Exits 0 when it does.
#include <iostream>
#include <optional>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/wcf/WCFErrorHandlerHelper.h"
#include "wcf/support/Shop.h"

int main() {
  using namespace Valdra::Common::Toolkit;
  using Platform::ServiceModel::Channels::Message;
  using Platform::ServiceModel::Channels::MessageFault;
  using Platform::ServiceModel::Channels::MessageVersion;
  Shop::ShopService service;
  try {
    service.Get(2);
  } catch (const Platform::Exception& error) {
    std::optional<Message> fault;
    WCF::WCFErrorHandlerHelper::PromoteException(Platform::Reflection::Type::Of<Shop::ShopService>(), error,
                                                 MessageVersion::Soap12WSAddressing10, fault);
    if (!fault) {
      std::cerr << "not promoted; stack trace: " << error.StackTrace().value_or("(none)") << "\n";
      return 1;
    }
    const auto detail = MessageFault::CreateFault(*fault).GetDetail<Shop::NotFoundFault>();
    if (detail.Type() != "Shop.NotFoundError" || !detail.InnerException()) {
      std::cerr << "wrong detail:\n" << fault->ToXml() << "\n";
      return 1;
    }
    std::cout << "promoted: " << error.StackTrace().value_or("") << "\n";
    return 0;
  }
  std::cerr << "Get(2) did not throw\n";
  return 1;
}
