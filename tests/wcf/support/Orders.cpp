/*
 * Implements the order and stock operations, builds one richly filled sample order, and registers
 * the data and service types by name for reflection. A call lands in an operation, which answers
 * from its arguments alone or throws on a fixed trigger value. The declarations at the end pair
 * each registered name with a member pointer, so a member added to a struct or interface needs an
 * entry here too. Error details come from Shop, whose NotFoundError and inner chain Get reuses.
 */
#include "wcf/support/Orders.h"

#include <stdexcept>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "wcf/support/Shop.h"

namespace Shop {

std::string OrderService::Get(int id) {
  // The error carries the key "42" and a two-deep inner chain. NotFoundFault is the one fault
  // contract Get declares below.
  if (id == 42) throw NotFoundError("Order 42 not found", "42", MakeInnerChain());
  // A standard exception, not a platform Exception, so it has no item key or inner chain to pass
  // on.
  if (id == 13) throw std::runtime_error("unlucky");
  return "order " + std::to_string(id);
}

Order OrderService::Place(const Order& order, std::vector<int> quantities, OrderState state) {
  // Works on a copy because the argument is const. Only Quantities and State are replaced; the
  // copied Lines are shared pointers, so both orders refer to the same Line objects.
  Order placed = order;
  placed.Quantities = std::move(quantities);
  placed.State = state;
  return placed;
}

std::vector<Line> OrderService::Lines(std::shared_ptr<Line> first, std::optional<int> count) {
  // Without a first line the answer is empty, whatever count says.
  if (first == nullptr) return {};
  // The vector holds Line by value, so a SpecialLine passed as first comes back as plain Lines
  // without its Discount. Count 3 gives three copies, 0 gives none, and no count gives one.
  return std::vector<Line>(static_cast<std::size_t>(count.value_or(1)), *first);
}

// The length is in bytes, not characters: "abc" gives 3, an empty item 0.
int OrderService::Count(std::string item) {
  if (item == "boom") throw std::runtime_error("boom");
  return static_cast<int>(item.size());
}

Order SampleOrder() {
  Order order;
  order.Id = 7;
  order.State = OrderState::Shipped;
  order.Quantities = {1, -2, 300};
  // Markup characters and an empty string in the middle show whether text is escaped and empty
  // elements keep their place.
  order.Tags = {"a & b", "", "<c>"};
  auto plain = std::make_shared<Line>();
  plain->Sku = "S-1";
  plain->Count = 2;
  auto special = std::make_shared<SpecialLine>();
  special->Sku = "S-2";
  special->Count = 5;
  special->Discount = 0.25;
  // The null sits between two real lines, so its position matters. The SpecialLine is held as a
  // Line pointer but keeps its dynamic type, since Line is polymorphic.
  order.Lines = {plain, nullptr, special};
  order.History = {OrderState::Open, OrderState::Cancelled};
  order.Note = std::nullopt;
  return order;
}

}  // namespace Shop

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;
using Platform::ServiceModel::ServiceContractAttribute;
}  // namespace

VALDRA_TYPE_DECLARATION(Shop::OrderState, type) {
  type.EnumMember("Open", Shop::OrderState::Open)
      .EnumMember("Shipped", Shop::OrderState::Shipped)
      .EnumMember("Cancelled", Shop::OrderState::Cancelled);
}
VALDRA_TYPE_DECLARATION(Shop::Line, type) {
  type.Attribute(DataContractAttribute())
      .Property("Sku", &Shop::Line::Sku, DataMemberAttribute())
      .Property("Count", &Shop::Line::Count, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::SpecialLine, type) {
  // Only Discount is listed; Sku and Count are declared on the base Line.
  type.Bases<Shop::Line>().Attribute(DataContractAttribute()).Property("Discount", &Shop::SpecialLine::Discount,
                                                                      DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::Order, type) {
  type.Attribute(DataContractAttribute())
      .Property("Id", &Shop::Order::Id, DataMemberAttribute())
      .Property("State", &Shop::Order::State, DataMemberAttribute())
      .Property("Quantities", &Shop::Order::Quantities, DataMemberAttribute())
      .Property("Tags", &Shop::Order::Tags, DataMemberAttribute())
      .Property("Lines", &Shop::Order::Lines, DataMemberAttribute())
      .Property("History", &Shop::Order::History, DataMemberAttribute())
      .Property("Note", &Shop::Order::Note, DataMemberAttribute());
}
// Carries no ServiceContractAttribute, unlike IStockService below, which names its own namespace.
VALDRA_TYPE_DECLARATION(Shop::IOrderService, type) {
  type.Interface()
      .Method("Get", &Shop::IOrderService::Get, Parameters("id"), FaultContractAttribute::Of<Shop::NotFoundFault>())
      .Method("Place", &Shop::IOrderService::Place, Parameters("order", "quantities", "state"))
      .Method("Lines", &Shop::IOrderService::Lines, Parameters("first", "count"))
      .Method("Ping", &Shop::IOrderService::Ping, Parameters("count"));
}
VALDRA_TYPE_DECLARATION(Shop::IStockService, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute("urn:valdra:stock", "Stock"))
      .Method("Count", &Shop::IStockService::Count, Parameters("item"));
}
VALDRA_TYPE_DECLARATION(Shop::OrderService, type) {
  type.Bases<Shop::IOrderService, Shop::IStockService>().Attribute(
      WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
