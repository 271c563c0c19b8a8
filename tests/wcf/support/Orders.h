// Orders: the contracts of the message-level tests: data contracts with
// collections, an enum and a derived class, and two service contracts,
// one in the default namespace and one in its own. (Ping takes an argument:
// Mono's svcutil mis-imports an operation with neither parameters nor
// result, see docs/wire.md.)
//
//   IOrderService (http://tempuri.org/)
//     std::string Get(int id)                          NotFoundFault for 42
//     Order Place(Order order, vector<int> quantities, OrderState state)
//     vector<Line> Lines(shared_ptr<Line> first, optional<int> count)
//     void Ping(int count)
//   IStockService (urn:valdra:stock, named "Stock")
//     int Count(std::string item)
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Shop {

enum class OrderState { Open = 0, Shipped = 1, Cancelled = 7 };

struct Line {
  virtual ~Line() = default;
  std::string Sku;
  int Count = 0;
};
struct SpecialLine : Line {
  double Discount = 0;
};

struct Order {
  int Id = 0;
  OrderState State = OrderState::Open;
  std::vector<int> Quantities;
  std::vector<std::string> Tags;
  std::vector<std::shared_ptr<Line>> Lines;
  std::vector<OrderState> History;
  std::optional<std::string> Note;
};

class IOrderService {
 public:
  virtual ~IOrderService() = default;
  virtual std::string Get(int id) = 0;
  virtual Order Place(const Order& order, std::vector<int> quantities, OrderState state) = 0;
  virtual std::vector<Line> Lines(std::shared_ptr<Line> first, std::optional<int> count) = 0;
  virtual void Ping(int count) = 0;
};

class IStockService {
 public:
  virtual ~IStockService() = default;
  virtual int Count(std::string item) = 0;
};

// Get(42) throws NotFoundError (promoted to NotFoundFault), Get(13) a
// std::runtime_error, other ids answer "order <id>". Place returns the order
// with the quantities and state given; Lines repeats `first` count times (1
// without count). Count gives the item's length, and throws for "boom".
class OrderService : public IOrderService, public IStockService {
 public:
  std::string Get(int id) override;
  Order Place(const Order& order, std::vector<int> quantities, OrderState state) override;
  std::vector<Line> Lines(std::shared_ptr<Line> first, std::optional<int> count) override;
  void Ping(int count) override { pings += count; }
  int Count(std::string item) override;

  int pings = 0;
};

// An order with every kind of member filled: collections of numbers, text,
// enums and data contracts (a derived one and a null among them).
Order SampleOrder();

}  // namespace Shop
