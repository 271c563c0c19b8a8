// A small object model for the assertion tests, declared as an application
// declares its types.
#pragma once

#include <chrono>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace AssertionModel {

// A forward iterator over a run of T that yields `Reference` (a reference, or
// a fresh value), for the sequences of the model below.
template <class T, class Reference>
struct PointerIterator {
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  const T* at = nullptr;
  Reference operator*() const { return *at; }
  PointerIterator& operator++() {
    ++at;
    return *this;
  }
  PointerIterator operator++(int) {
    PointerIterator old = *this;
    ++at;
    return old;
  }
  bool operator==(const PointerIterator&) const = default;
};

enum class Status { Open = 0, Shipped = 1 };

struct Customer {
  std::string Name;
  int Id = 0;
};

struct Order {
  int Id = 0;
  std::shared_ptr<Customer> Buyer;
  std::vector<std::string> Lines;
  std::optional<double> Discount;
  Status State = Status::Open;
  std::chrono::system_clock::time_point Placed{};
};

struct Shop {
  std::string Name;
  std::vector<std::shared_ptr<Order>> Orders;
  std::map<std::string, int> Stock;
};

// A polymorphic hierarchy.
class Animal {
 public:
  virtual ~Animal() = default;
  int Id = 0;
  std::string Name;
};
class Dog : public Animal {
 public:
  bool GoodBoy = true;
};

// A value type whose own equality sees more than its properties.
struct Tagged {
  int Shown = 0;
  int hidden = 0;
  bool operator==(const Tagged&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Tagged& tagged) {
  return out << "Tagged(" << tagged.Shown << ", " << tagged.hidden << ")";
}

// A collection that exposes its capacity besides its elements.
class Bag : public std::vector<int> {
 public:
  using std::vector<int>::vector;
  int Capacity = 0;
};

// A tree node pointing back to its parent.
struct TreeNode {
  std::string Label;
  TreeNode* Parent = nullptr;
  std::vector<std::shared_ptr<TreeNode>> Children;
};

// A singly linked list node.
struct ListNode {
  int Value = 0;
  std::shared_ptr<ListNode> Next;
};

// Two references to one object, without a cycle.
struct Pair {
  std::shared_ptr<Customer> Left;
  std::shared_ptr<Customer> Right;
};

// A node of a graph with shared sub-objects: Left and Right may be one
// object, and Back may point up the graph.
struct GraphNode {
  std::string Name;
  std::shared_ptr<GraphNode> Left;
  std::shared_ptr<GraphNode> Right;
  GraphNode* Back = nullptr;
};

// Getters that fail, and a getter the walk must skip.
struct Fragile {
  int Fine = 1;
  int Broken() const { throw std::domain_error("Broken getter"); }
  static int Shared() { throw std::logic_error("static getters are not read"); }
  int At(int) const { throw std::logic_error("indexers are not read"); }
};

// A sequence whose enumeration fails after the first element.
class FailingSequence {
 public:
  struct Iterator {
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    int position = 0;
    int operator*() const { return position; }
    Iterator& operator++() {
      if (++position == 1) throw std::range_error("sequence broke");
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator&) const = default;
  };
  Iterator begin() const { return Iterator{0}; }
  Iterator end() const { return Iterator{5}; }
};

// A sequence without a Count: only its elements say how long it is.
class Sequence {
 public:
  explicit Sequence(std::vector<int> values) : values_(std::move(values)) {}
  using Iterator = PointerIterator<int, const int&>;
  Iterator begin() const { return Iterator{values_.data()}; }
  Iterator end() const { return Iterator{values_.data() + values_.size()}; }

 private:
  std::vector<int> values_;
};

// Small values made afresh by getters and by a sequence's iterator, which
// an Object keeps inside itself rather than on the heap.
struct Point {
  int X = 0;
  int Y = 0;
};
struct Segment {
  Point from;
  Point to;
  Point From() const { return from; }
  Point To() const { return to; }
};
class Path {
 public:
  explicit Path(std::vector<Point> points) : points_(std::move(points)) {}
  using Iterator = PointerIterator<Point, Point>;
  Iterator begin() const { return Iterator{points_.data()}; }
  Iterator end() const { return Iterator{points_.data() + points_.size()}; }

 private:
  std::vector<Point> points_;
};

struct NotDeclared {
  int X = 0;
};
struct HoldsUndeclared {
  NotDeclared Inner;
};

// A chain read through a getter that returns a shared owner by value.
struct Link {
  int Value = 0;
  std::shared_ptr<Link> next;
  std::shared_ptr<Link> Next() const { return next; }
};

// An object and its first member share an address and are still two
// objects.
struct Cell {
  int Value = 0;
};
struct Box {
  Cell First;
  const Cell* Alias = nullptr;
};

}  // namespace AssertionModel

VALDRA_TYPE(AssertionModel::Customer, (), Name, Id)
VALDRA_TYPE(AssertionModel::Order, (), Id, Buyer, Lines, Discount, State, Placed)
VALDRA_TYPE(AssertionModel::Shop, (), Name, Orders, Stock)
VALDRA_TYPE(AssertionModel::Animal, (), Id, Name)
VALDRA_TYPE(AssertionModel::Dog, (AssertionModel::Animal), GoodBoy)
VALDRA_TYPE(AssertionModel::Tagged, (), Shown)
VALDRA_TYPE(AssertionModel::Bag, (), Capacity)
VALDRA_TYPE(AssertionModel::TreeNode, (), Label, Parent, Children)
VALDRA_TYPE(AssertionModel::ListNode, (), Value, Next)
VALDRA_TYPE(AssertionModel::Pair, (), Left, Right)
VALDRA_TYPE(AssertionModel::GraphNode, (), Name, Left, Right, Back)
VALDRA_TYPE(AssertionModel::Fragile, (), Fine, Broken, Shared, At)
VALDRA_TYPE(AssertionModel::HoldsUndeclared, (), Inner)
VALDRA_TYPE(AssertionModel::Link, (), Value, Next)
VALDRA_TYPE(AssertionModel::Cell, (), Value)
VALDRA_TYPE(AssertionModel::Box, (), First, Alias)
VALDRA_TYPE(AssertionModel::Point, (), X, Y)
VALDRA_TYPE(AssertionModel::Segment, (), From, To)
VALDRA_TYPE(AssertionModel::Path, ())
