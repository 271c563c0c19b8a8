/*
 * Supplies operations that mostly throw, each picking its exception from the overload called and
 * its arguments, and declares how those exceptions relate to fault details. An exception class is
 * linked to a detail class by the type attribute on the detail, and an operation lists the details
 * or exceptions it may report as fault contracts. The declarations must therefore stay in step
 * with what the operations throw. Some pairings are deliberately uneven: a subclass thrown where
 * its base is mapped, or a detail that can't be built from an exception.
 */
#include "wcf/support/Shop.h"

#include <stdexcept>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace Shop {

using Valdra::Common::Toolkit::Platform::ServiceModel::FaultException;

// The cast also accepts subclasses, so an ArchivedNotFoundError with key "4" yields "4". For any
// other exception the key stays nullopt. A NotFoundError built from a message alone has an empty
// key, which is stored as an empty string, not as nullopt.
NotFoundFault::NotFoundFault(const Exception& error) : WCFExceptionFaultBase(error) {
  if (const auto* notFound = dynamic_cast<const NotFoundError*>(&error)) itemKey_ = notFound->ItemKey();
}

// The innermost error is made first, since each exception receives its cause on construction.
// OrderService::Get uses this chain as well.
std::shared_ptr<const Exception> MakeInnerChain() {
  auto device = std::make_shared<DeviceError>("device busy");
  return std::make_shared<IoError>("read failed", device);
}

std::shared_ptr<const Exception> MakeLongChain(int length) {
  std::shared_ptr<const Exception> chain;
  // Builds from the innermost level outwards. For length 3, "level 3" gets a null cause, "level 2"
  // wraps it, and "level 1" wraps that and is returned. A length of 0 or less returns null.
  for (int level = length; level >= 1; --level) {
    chain = std::make_shared<IoError>("level " + std::to_string(level), std::move(chain));
  }
  return chain;
}

std::string ShopService::Get(int id) {
  switch (id) {
    case 1:
      return "item 1";
    case 2:
      // The message holds an ampersand and angle brackets, which XML text has to escape.
      throw NotFoundError("Order 2 & <x> not found", "2", MakeInnerChain());
    case 3:
      throw OtherError("other 3");
    case 4:
      // The thrown type is the subclass, while Get's contracts name only the detail mapped to its
      // base.
      throw ArchivedNotFoundError("archived 4", "4", nullptr);
    case 5:
      // Already a fault with its detail, so no mapping from an exception class is needed. The
      // detail is built from a NotFoundError that has a message but no key.
      throw FaultException<NotFoundFault>(NotFoundFault(NotFoundError("typed 5")), "typed 5");
    case 6:
      throw std::runtime_error("plain 6");
    case 8:
      // The default source location is evaluated where the constructor is called, so the raising
      // site is the lambda's body rather than Get itself.
      [&] { throw NotFoundError("from a lambda", "8", nullptr); }();
      // Not reached, because the lambda always throws.
      return {};
    case 9:
      throw NotFoundError("Order 9 has a long history", "9", MakeLongChain(LongChainLength));
    default:
      // Catches 7 as well as 0, negative ids and anything above 9; IoError is in none of Get's
      // fault contracts.
      throw IoError("io " + std::to_string(id));
  }
}

std::string ShopService::Get(const std::string& name) { throw LockedError("locked " + name); }

// Put's contracts name the detail mapped to BaseError, the parent of the class thrown here.
int ShopService::Put(int id) { throw DerivedError("derived " + std::to_string(id)); }

// The id becomes the error's code, so Break(5) carries the message "code 5".
void ShopService::Break(int id) { throw NoTextError(id); }

int ShopService::Get(int id, int audit) {
  // AuditError is reported through its mapped AuditFault; QuotaError is itself listed as a fault
  // contract.
  if (audit == 0) throw AuditError("audit " + std::to_string(id));
  throw QuotaError("quota " + std::to_string(id));
}

// The id serves as both text and key: 12 gives "stock 12" with key "12" and no inner exception.
void ShopClient::StockChanged(int id) { throw NotFoundError("stock " + std::to_string(id), std::to_string(id), nullptr); }

}  // namespace Shop

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Type;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;
using WCF::WCFExceptionFaultBase;
using WCF::WCFExceptionTypeAttribute;
}  // namespace

// ItemKey is registered as a member of this exception; the other exception types list only their
// base.
VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception), ItemKey)
VALDRA_TYPE(Shop::ArchivedNotFoundError, (Shop::NotFoundError))
VALDRA_TYPE(Shop::OtherError, (Platform::Exception))
VALDRA_TYPE(Shop::IoError, (Platform::Exception))
VALDRA_TYPE(Shop::DeviceError, (Platform::Exception))
VALDRA_TYPE(Shop::LockedError, (Platform::Exception))
VALDRA_TYPE(Shop::AuditError, (Platform::Exception))
VALDRA_TYPE(Shop::QuotaError, (Platform::Exception))
VALDRA_TYPE(Shop::BaseError, (Platform::Exception))
VALDRA_TYPE(Shop::DerivedError, (Shop::BaseError))
VALDRA_TYPE(Shop::NoTextError, (Platform::Exception))

VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  // ItemKey is private state, so it is registered through its getter and setter instead of a data
  // member pointer.
  type.Bases<WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
      .Property("ItemKey", &Shop::NotFoundFault::ItemKey, &Shop::NotFoundFault::SetItemKey, DataMemberAttribute())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::LockedFault, type) {
  type.Bases<WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCFExceptionTypeAttribute::Of<Shop::LockedError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::AuditFault, type) {
  type.Bases<WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCFExceptionTypeAttribute::Of<Shop::AuditError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::BaseMappedFault, type) {
  type.Bases<WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCFExceptionTypeAttribute::Of<Shop::BaseError>())
      .Constructor<const Platform::Exception&>();
}
// Registers no constructor from an Exception, in line with the class, which has none.
VALDRA_TYPE_DECLARATION(Shop::BrokenFault, type) {
  type.Bases<WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCFExceptionTypeAttribute::Of<Shop::NoTextError>());
}

VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  // Get is overloaded, so each entry spells out its signature to select one; a bare member pointer
  // would be ambiguous. Each overload has its own fault contracts.
  type.Interface()
      .Method<std::string(int)>("Get", &Shop::IShopService::Get, FaultContractAttribute::Of<Shop::NotFoundFault>(),
                                FaultContractAttribute::Of<Shop::OtherError>())
      .Method<std::string(const std::string&)>("Get", &Shop::IShopService::Get,
                                               FaultContractAttribute::Of<Shop::LockedFault>())
      .Method("Put", &Shop::IShopService::Put, FaultContractAttribute::Of<WCFExceptionFaultBase>(),
              FaultContractAttribute::Of<Shop::BaseMappedFault>())
      .Method("Break", &Shop::IShopService::Break, FaultContractAttribute::Of<Shop::BrokenFault>(),
              FaultContractAttribute::Of<Shop::NoTextError>());
}
VALDRA_TYPE_DECLARATION(Shop::IShopAdmin, type) {
  type.Interface().Method<int(int, int)>("Get", &Shop::IShopAdmin::Get, FaultContractAttribute::Of<Shop::AuditFault>(),
                                          FaultContractAttribute::Of<Shop::QuotaError>());
}
VALDRA_TYPE_DECLARATION(Shop::IShopCallback, type) {
  type.Interface().Method("StockChanged", &Shop::IShopCallback::StockChanged,
                          FaultContractAttribute::Of<Shop::NotFoundFault>());
}

VALDRA_TYPE_DECLARATION(Shop::ShopService, type) {
  type.Bases<Shop::IShopService, Shop::IShopAdmin>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
// The client carries the callback form of the error-handler behaviour, where ShopService carries
// the service form.
VALDRA_TYPE_DECLARATION(Shop::ShopClient, type) {
  type.Bases<Shop::IShopCallback>().Attribute(WCF::WCFCallbackErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
