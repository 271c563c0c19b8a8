#include "valdra/assertions/UnitTestingHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ShopModel.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/unittesting/AssertFailedException.h"

namespace UnitTestingHelperTests {

using namespace AssertionModel;
using Valdra::Common::Toolkit::Platform::InvalidOperationException;
using Valdra::Common::Toolkit::Platform::Reflection::Object;
using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::Platform::UnitTesting::AssertFailedException;
using Valdra::Common::Toolkit::UnitTest::IgnoreProperties;
using Valdra::Common::Toolkit::UnitTest::PropertyComparisonExclusion;
using Valdra::Common::Toolkit::UnitTest::PropertyComparisonExclusionTypeAction;
using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;

// The failure message of a comparison, or "" when it passes.
std::string Failure(const std::function<void()>& compare) {
  try {
    compare();
  } catch (const AssertFailedException& failure) {
    return failure.Message();
  }
  return "";
}

std::shared_ptr<Shop> MakeShop() {
  auto shop = std::make_shared<Shop>();
  shop->Name = "Corner";
  for (int i = 0; i < 3; ++i) {
    auto order = std::make_shared<Order>();
    order->Id = i;
    order->Buyer = std::make_shared<Customer>(Customer{"Buyer " + std::to_string(i), 100 + i});
    order->Lines = {"apple", "pear"};
    order->Placed = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000 + i));
    shop->Orders.push_back(order);
  }
  shop->Stock = {{"apple", 3}, {"pear", 5}};
  return shop;
}

// --- the walk's results, one case per kind of difference ------------------

struct WalkCase {
  const char* label;
  std::function<void(Shop&)> change;  // applied to the actual graph
  const char* message;                // the whole failure message; "" = passes
};

std::ostream& operator<<(std::ostream& out, const WalkCase& walkCase) { return out << walkCase.label; }

class WalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, ReportsTheFirstDifferenceWithItsPath) {
  const auto expected = MakeShop();
  const auto actual = MakeShop();
  GetParam().change(*actual);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Differences, WalkTest,
    testing::Values(
        WalkCase{"equal graphs", [](Shop&) {}, ""},
        WalkCase{"simple property", [](Shop& s) { s.Name = "Square"; },
                 "Assert.AreEqual failed. Expected:<Corner>. Actual:<Square>. Node 'Root.Name'"},
        WalkCase{"deep property", [](Shop& s) { s.Orders[2]->Buyer->Name = "Rob"; },
                 "Assert.AreEqual failed. Expected:<Buyer 2>. Actual:<Rob>. Node 'Root.Orders[2].Buyer.Name'"},
        WalkCase{"null reference", [](Shop& s) { s.Orders[1]->Buyer = nullptr; },
                 "Assert.AreEqual failed. Expected:<AssertionModel.Customer>. Actual:<(null)>. "
                 "Node 'Root.Orders[1].Buyer'"},
        WalkCase{"missing element", [](Shop& s) { s.Orders[0]->Lines.pop_back(); },
                 "Assert.AreEqual failed. Expected:<2>. Actual:<1>. Node 'Root.Orders[0].Lines.Count'"},
        WalkCase{"optional", [](Shop& s) { s.Orders[0]->Discount = 0.5; },
                 "Assert.AreEqual failed. Expected:<(null)>. Actual:<0.5>. Node 'Root.Orders[0].Discount'"},
        WalkCase{"enum", [](Shop& s) { s.Orders[1]->State = Status::Shipped; },
                 "Assert.AreEqual failed. Expected:<0>. Actual:<1>. Node 'Root.Orders[1].State'"},
        WalkCase{"date-time",
                 [](Shop& s) { s.Orders[0]->Placed += std::chrono::milliseconds(5); },
                 "Assert.AreEqual failed. Expected:<2023-11-14T22:13:20Z>. Actual:<2023-11-14T22:13:20.005Z>. "
                 "Node 'Root.Orders[0].Placed'"},
        WalkCase{"map value", [](Shop& s) { s.Stock["pear"] = 6; },
                 "Assert.AreEqual failed. Expected:<5>. Actual:<6>. Node 'Root.Stock[1].second'"},
        WalkCase{"element order", [](Shop& s) { std::swap(s.Orders[0], s.Orders[1]); },
                 "Assert.AreEqual failed. Expected:<0>. Actual:<1>. Node 'Root.Orders[0].Id'"}));

// --- the element count as it goes -----------------------------------------

TEST(ElementTest, MissingAndExtraElementsOfASequenceWithoutCount) {
  // A std::vector exposes Count, which differs first; a sequence without one
  // is measured by the element walk itself.
  const Sequence longer({1, 2, 3});
  const Sequence shorter({1, 2});
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(longer, shorter); }),
            "Assert.IsTrue failed. The actual sequence has no element 2. Node 'Root'");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(shorter, longer); }),
            "Assert.IsFalse failed. The actual sequence has an extra element 2. Node 'Root'");
}

TEST(ElementTest, ACollectionIsEqualOnlyWithItsOtherPropertiesEqual) {
  Bag expected{1, 2, 3};
  Bag actual{1, 2, 3};
  expected.Capacity = 8;
  actual.Capacity = 16;
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<8>. Actual:<16>. Node 'Root.Capacity'");
  IgnoreProperties ignore{PropertyComparisonExclusion(Type::Of<Bag>(), "Capacity")};
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual, ignore); }), "");
}

// --- roots, types and direct comparison -----------------------------------

TEST(RootTest, NullRoots) {
  EXPECT_EQ(Failure([] { UnitTestingHelper::AssertPublicPropertiesEqual(nullptr, nullptr); }), "");
  const Customer someone{"Ann", 1};
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(nullptr, someone); }),
            "Assert.AreEqual failed. Expected:<(null)>. Actual:<AssertionModel.Customer>. Node 'Root'");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(std::shared_ptr<Customer>(), someone); }),
            "Assert.AreEqual failed. Expected:<(null)>. Actual:<AssertionModel.Customer>. Node 'Root'");
}

TEST(RootTest, RunTimeTypesMustBeIdentical) {
  const std::shared_ptr<Animal> animal = std::make_shared<Animal>();
  const std::shared_ptr<Animal> dog = std::make_shared<Dog>();
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(animal, dog); }),
            "Assert.AreSame failed. The run-time types differ. Node 'Root'");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(1, 1L); }),
            "Assert.AreSame failed. The run-time types differ. Node 'Root'");
}

TEST(RootTest, StringsAreComparedDirectly) {
  EXPECT_EQ(Failure([] { UnitTestingHelper::AssertPublicPropertiesEqual(std::string("abc"), std::string("abc")); }), "");
  EXPECT_EQ(Failure([] { UnitTestingHelper::AssertPublicPropertiesEqual(std::string("abc"), std::string("abd")); }),
            "Assert.AreEqual failed. Expected:<abc>. Actual:<abd>. Node 'Root'")
      << "a string is one value, not a sequence of characters";
}

TEST(RootTest, AllValueTypesAreComparedByPropertiesThenDirectly) {
  const Tagged expected{1, 2};
  const Tagged sameShown{1, 3};
  const Tagged otherShown{4, 2};
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, otherShown); }),
            "Assert.AreEqual failed. Expected:<1>. Actual:<4>. Node 'Root.Shown'");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, sameShown); }),
            "Assert.AreEqual failed. Expected:<Tagged(1, 2)>. Actual:<Tagged(1, 3)>. Node 'Root'");
}

TEST(RootTest, PointersToSimpleValuesCompareTheValues) {
  EXPECT_EQ(Failure([] {
              UnitTestingHelper::AssertPublicPropertiesEqual(std::make_shared<int>(4), std::make_shared<int>(4));
            }),
            "");
  EXPECT_EQ(Failure([] {
              UnitTestingHelper::AssertPublicPropertiesEqual(std::make_shared<int>(4), std::make_shared<int>(5));
            }),
            "Assert.AreEqual failed. Expected:<4>. Actual:<5>. Node 'Root'");
}

// Getters and iterators that return small values by value hand the walk
// values that live inside a temporary handle; the walk still reads them
// after that handle is gone (the ASan build catches a dangling read).
TEST(RootTest, SmallValuesReturnedByValueAreWalked) {
  const Segment expected{{1, 2}, {3, 4}};
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, Segment{{1, 2}, {3, 4}}); }), "");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, Segment{{1, 2}, {3, 5}}); }),
            "Assert.AreEqual failed. Expected:<4>. Actual:<5>. Node 'Root.To.Y'");
  const Path path({{1, 2}, {3, 4}});
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(path, Path({{1, 2}, {3, 4}})); }), "");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(path, Path({{1, 2}, {6, 4}})); }),
            "Assert.AreEqual failed. Expected:<3>. Actual:<6>. Node 'Root[1].X'");
}

// --- cycles and shared objects --------------------------------------------

std::shared_ptr<TreeNode> MakeTree(const std::string& leafLabel) {
  auto root = std::make_shared<TreeNode>();
  root->Label = "root";
  for (const char* label : {"a", "b"}) {
    auto child = std::make_shared<TreeNode>();
    child->Label = label;
    child->Parent = root.get();
    root->Children.push_back(child);
  }
  root->Children[1]->Label = leafLabel;
  return root;
}

TEST(CycleTest, ABackReferenceIsNotFollowedAgain) {
  const auto expected = MakeTree("b");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, MakeTree("b")); }), "");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, MakeTree("c")); }),
            "Assert.AreEqual failed. Expected:<b>. Actual:<c>. Node 'Root.Children[1].Label'");
}

TEST(CycleTest, AnObjectReachedTwiceWithoutACycleIsComparedBothTimes) {
  const auto shared = std::make_shared<Customer>(Customer{"Ann", 1});
  const Pair expected{shared, shared};
  const Pair actual{std::make_shared<Customer>(Customer{"Ann", 1}), std::make_shared<Customer>(Customer{"Bea", 1})};
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<Ann>. Actual:<Bea>. Node 'Root.Right.Name'");
}

TEST(CycleTest, AMillionDeepListComparesWithoutExhaustingTheStack) {
  constexpr int kLength = 1'000'000;
  const auto build = [](int lastValue) {
    auto head = std::make_shared<ListNode>();
    ListNode* tail = head.get();
    for (int i = 1; i < kLength; ++i) {
      tail->Next = std::make_shared<ListNode>();
      tail = tail->Next.get();
      tail->Value = i;
    }
    tail->Value = lastValue;
    return head;
  };
  // Unlinks iteratively: the list's own destructor would recurse a million deep.
  const auto release = [](std::shared_ptr<ListNode> node) {
    while (node != nullptr) node = std::exchange(node->Next, nullptr);
  };
  auto expected = build(kLength - 1);
  auto actual = build(kLength - 1);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }), "");
  ListNode* last = actual.get();
  while (last->Next != nullptr) last = last->Next.get();
  last->Value = -1;
  const std::string failure = Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); });
  EXPECT_TRUE(failure.starts_with("Assert.AreEqual failed. Expected:<999999>. Actual:<-1>. Node 'Root.Next.Next."));
  EXPECT_TRUE(failure.ends_with(".Next.Value'"));
  EXPECT_EQ(failure.size(), std::string("Assert.AreEqual failed. Expected:<999999>. Actual:<-1>. Node 'Root.Value'").size() +
                                5U * (kLength - 1));
  release(std::move(expected));
  release(std::move(actual));
}

// Exceptions compare through their inner chains; a difference 100,000 links
// down is named by its whole path, built in linear time, and the chains
// are released without recursion.
TEST(CycleTest, ExceptionChainsOfAHundredThousandLinksCompare) {
  using Valdra::Common::Toolkit::Platform::Exception;
  using Valdra::Common::Toolkit::Platform::SourceLocation;
  constexpr int kLength = 100000;
  const auto chain = [](const std::string& innermost) {
    std::shared_ptr<const Exception> inner =
        std::make_shared<Exception>(innermost, nullptr, SourceLocation::Unknown());
    for (int level = kLength - 1; level >= 1; --level) {
      inner = std::make_shared<Exception>("level " + std::to_string(level), std::move(inner),
                                          SourceLocation::Unknown());
    }
    return Exception("outer", std::move(inner), SourceLocation::Unknown());
  };
  const Exception expected = chain("innermost");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, chain("innermost")); }), "");
  const std::string failure =
      Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, chain("changed")); });
  const std::string head = "Assert.AreEqual failed. Expected:<innermost>. Actual:<changed>. Node 'Root";
  const std::string link = ".InnerException";
  EXPECT_TRUE(failure.starts_with(head + link + link)) << failure.substr(0, 200);
  EXPECT_TRUE(failure.ends_with(link + ".Message'")) << failure.substr(failure.size() - 200);
  EXPECT_EQ(failure.size(), head.size() + link.size() * kLength + std::string(".Message'").size());
}

// A chain of diamonds: each node's Left and Right are the same next node,
// so the number of paths doubles with every level. `split` (when not
// negative) gives the actual chain's node at that level two distinct
// copies of the rest, and `leaf` names the bottom node of the copy reached
// through Right there (or of the one chain).
std::shared_ptr<GraphNode> DiamondChain(int levels, const std::string& leaf, int split = -1) {
  const auto chain = [](int from, int to, const std::string& bottom) {
    auto node = std::make_shared<GraphNode>();
    node->Name = bottom;
    for (int level = to - 1; level >= from; --level) {
      auto above = std::make_shared<GraphNode>();
      above->Name = "level " + std::to_string(level);
      above->Left = node;
      above->Right = node;
      node = std::move(above);
    }
    return node;
  };
  if (split < 0) return chain(0, levels, leaf);
  auto top = chain(0, split, "level " + std::to_string(split));
  GraphNode* at = top.get();  // down to the split node
  while (at->Left != nullptr) at = at->Left.get();
  at->Left = chain(split + 1, levels, "bottom");
  at->Right = chain(split + 1, levels, leaf);
  return top;
}

std::string RepeatedPath(const std::string& step, int count) {
  std::string path;
  for (int i = 0; i < count; ++i) path += step;
  return path;
}

// Sub-objects shared along many paths are compared once per pair of
// objects, not once per path (64 levels would be 2^64 paths), and every
// result and message stays what a walk of every path gives.
TEST(CycleTest, SharedSubObjectsCompareOncePerPairWithUnchangedResults) {
  constexpr int kLevels = 64;
  const auto expected = DiamondChain(kLevels, "bottom");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, DiamondChain(kLevels, "bottom")); }),
            "");
  // The bottom differs: found through the first path, all Left.
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, DiamondChain(kLevels, "other")); }),
            "Assert.AreEqual failed. Expected:<bottom>. Actual:<other>. Node 'Root" +
                RepeatedPath(".Left", kLevels) + ".Name'");
  // The actual graph stops sharing at one level, and only its Right copy
  // differs: the expected side's sub-objects were compared equal with the
  // Left copy, which says nothing about the Right one.
  for (const int split : {0, 20, kLevels - 1}) {
    EXPECT_EQ(Failure([&] {
                UnitTestingHelper::AssertPublicPropertiesEqual(expected, DiamondChain(kLevels, "other", split));
              }),
              "Assert.AreEqual failed. Expected:<bottom>. Actual:<other>. Node 'Root" + RepeatedPath(".Left", split) +
                  ".Right" + RepeatedPath(".Left", kLevels - split - 1) + ".Name'")
        << split;
  }
  // Exclusions hold for the whole comparison, remembered pairs included.
  IgnoreProperties ignoreNames;
  ignoreNames.Add(PropertyComparisonExclusion(Type::Of<GraphNode>(), "Name"));
  EXPECT_EQ(Failure([&] {
              UnitTestingHelper::AssertPublicPropertiesEqual(expected, DiamondChain(kLevels, "other", 20), ignoreNames);
            }),
            "");
}

// The same chain compared with a graph that shares nothing (a full binary
// tree of the same values): every expected node meets a new actual object
// on every path, and remembering the pairs must not make that dearer than
// walking them.
TEST(CycleTest, SharedExpectedObjectsAgainstUnsharedActualOnes) {
  constexpr int kLevels = 14;
  const std::function<std::shared_ptr<GraphNode>(int, const std::string&)> tree = [&](int level,
                                                                                      const std::string& last) {
    auto node = std::make_shared<GraphNode>();
    if (level == kLevels) {
      node->Name = last;
      return node;
    }
    node->Name = "level " + std::to_string(level);
    node->Left = tree(level + 1, "bottom");
    node->Right = tree(level + 1, last);  // only the rightmost leaf gets `last`
    return node;
  };
  const auto expected = DiamondChain(kLevels, "bottom");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, tree(0, "bottom")); }), "");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, tree(0, "other")); }),
            "Assert.AreEqual failed. Expected:<bottom>. Actual:<other>. Node 'Root" + RepeatedPath(".Right", kLevels) +
                ".Name'");
}

// An object compared equal only because a cycle was cut on the way (its
// back reference led to an ancestor) must be compared again when reached
// where that ancestor is not on the path.
TEST(CycleTest, APairThatMetACycleIsComparedAgainElsewhere) {
  // Root.Left = P, Root.Right = X, P.Left = X, X.Back = P.
  const auto graph = [](const std::string& backName, std::shared_ptr<GraphNode>& other) {
    auto root = std::make_shared<GraphNode>();
    auto p = std::make_shared<GraphNode>();
    auto x = std::make_shared<GraphNode>();
    root->Name = "root";
    p->Name = "p";
    x->Name = "x";
    root->Left = p;
    root->Right = x;
    p->Left = x;
    // The actual graph's X points back to a look-alike of P, not to P.
    other = std::make_shared<GraphNode>();
    other->Name = backName;
    other->Left = x;
    x->Back = backName == "p" ? p.get() : other.get();
    return root;
  };
  std::shared_ptr<GraphNode> unusedExpected;
  std::shared_ptr<GraphNode> lookAlike;
  const auto expected = graph("p", unusedExpected);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, graph("p", lookAlike)); }), "");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, graph("q", lookAlike)); }),
            "Assert.AreEqual failed. Expected:<p>. Actual:<q>. Node 'Root.Right.Back.Name'");
}

// A chain whose every link points back to the one before it (and the last
// to the first): each back reference is a cycle to cut, deep in a path of
// thousands of objects, and the pairs below a cut are never remembered.
TEST(CycleTest, BackReferencesAtEveryLinkOfALongChain) {
  constexpr int kLength = 5000;
  const auto chain = [](const std::string& lastName, bool backToLookAlike, std::shared_ptr<GraphNode>& keep) {
    auto head = std::make_shared<GraphNode>();
    head->Name = "link 0";
    GraphNode* tail = head.get();
    for (int i = 1; i < kLength; ++i) {
      tail->Left = std::make_shared<GraphNode>();
      tail->Left->Back = tail;
      tail = tail->Left.get();
      tail->Name = i == kLength - 1 ? lastName : "link " + std::to_string(i);
    }
    // The first link's back reference closes the ring, or leads to a copy
    // of the first link that is not on the path.
    keep = std::make_shared<GraphNode>();
    keep->Name = "link 0";
    head->Back = backToLookAlike ? keep.get() : tail;
    return head;
  };
  const auto release = [](std::shared_ptr<GraphNode> node) {
    while (node != nullptr) node = std::exchange(node->Left, nullptr);
  };
  std::shared_ptr<GraphNode> keepExpected;
  std::shared_ptr<GraphNode> keepActual;
  auto expected = chain("last", false, keepExpected);
  auto actual = chain("last", false, keepActual);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }), "");
  release(std::move(actual));
  actual = chain("other", false, keepActual);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<last>. Actual:<other>. Node 'Root" +
                RepeatedPath(".Left", kLength - 1) + ".Name'");
  // Root.Back is the last link, on the path only while the chain is
  // walked: reached from the root, it is compared against the actual
  // root's back reference, here a stray copy of the first link.
  release(std::move(actual));
  actual = chain("last", true, keepActual);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<last>. Actual:<link 0>. Node 'Root.Back.Name'");
  release(std::move(expected));
  release(std::move(actual));
}

// Identity is address and type: an object's first member, reached through
// a pointer while the object is on the path, is walked as an object of its
// own, not cut as a cycle.
TEST(CycleTest, AnObjectAndItsFirstMemberAreTwoObjects) {
  const auto box = [](int first, int aliased) {
    auto made = std::make_shared<Box>();
    made->First.Value = first;
    auto other = std::make_shared<Cell>(Cell{aliased});
    made->Alias = aliased == first ? &made->First : other.get();
    return std::make_pair(made, other);
  };
  const auto expected = box(1, 1);
  EXPECT_EQ(static_cast<const void*>(expected.first.get()), static_cast<const void*>(expected.first->Alias));
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected.first, box(1, 1).first); }), "");
  const auto actual = box(1, 2);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected.first, actual.first); }),
            "Assert.AreEqual failed. Expected:<1>. Actual:<2>. Node 'Root.Alias.Value'");
}

// A long chain read through a getter that returns an owner by value: each
// link's frame keeps the getter's result alive while the links below it
// are walked (the ASan build catches a dangling read), and a difference at
// the end is named by the whole path.
TEST(CycleTest, AChainReadThroughOwningGetters) {
  constexpr int kLength = 20000;
  const auto chain = [](int lastValue) {
    auto head = std::make_shared<Link>();
    Link* tail = head.get();
    for (int i = 1; i < kLength; ++i) {
      tail->next = std::make_shared<Link>();
      tail = tail->next.get();
      tail->Value = i == kLength - 1 ? lastValue : i;
    }
    return head;
  };
  const auto release = [](std::shared_ptr<Link> link) {
    while (link != nullptr) link = std::exchange(link->next, nullptr);
  };
  auto expected = chain(kLength - 1);
  auto actual = chain(kLength - 1);
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }), "");
  actual->next->next->Value = -2;
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<2>. Actual:<-2>. Node 'Root.Next.Next.Value'");
  actual->next->next->Value = 2;
  Link* last = actual.get();
  while (last->next != nullptr) last = last->next.get();
  last->Value = -1;
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual); }),
            "Assert.AreEqual failed. Expected:<" + std::to_string(kLength - 1) + ">. Actual:<-1>. Node 'Root" +
                RepeatedPath(".Next", kLength - 1) + ".Value'");
  release(std::move(expected));
  release(std::move(actual));
}

// A comparison that fails deep in a graph leaves its path behind; the next
// comparison on the same thread (which reuses the walk's buffers) must not
// take those objects for ancestors and skip them.
TEST(CycleTest, AFailedComparisonLeavesNothingForTheNext) {
  const auto build = [](int length, int changedAt) {
    auto head = std::make_shared<ListNode>();
    ListNode* tail = head.get();
    for (int i = 1; i < length; ++i) {
      tail->Next = std::make_shared<ListNode>();
      tail = tail->Next.get();
      tail->Value = i == changedAt ? -i : i;
    }
    return head;
  };
  const auto expected = build(50, -1);
  const std::string deep = Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, build(50, 49)); });
  EXPECT_TRUE(deep.starts_with("Assert.AreEqual failed. Expected:<49>. Actual:<-49>.")) << deep;
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, build(50, 1)); }),
            "Assert.AreEqual failed. Expected:<1>. Actual:<-1>. Node 'Root.Next.Value'");
  EXPECT_EQ(Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, build(50, -1)); }), "");
}

// --- exclusions -----------------------------------------------------------

TEST(ExclusionTest, AnExcludedPropertyIsNeitherReadNorCompared) {
  const Fragile fragile;
  EXPECT_THROW(UnitTestingHelper::AssertPublicPropertiesEqual(fragile, fragile), std::domain_error);
  IgnoreProperties ignore;
  ignore.Add(PropertyComparisonExclusion(Type::Of<Fragile>(), "Broken"));
  EXPECT_NO_THROW(UnitTestingHelper::AssertPublicPropertiesEqual(fragile, fragile, ignore))
      << "static getters and indexers are never read";
}

TEST(ExclusionTest, ExclusionsApplyToTheRunTimeTypeOfTheObject) {
  const std::shared_ptr<Animal> expected = std::make_shared<Dog>();
  const std::shared_ptr<Animal> actual = std::make_shared<Dog>();
  expected->Id = 1;
  actual->Id = 2;  // Id is declared by Animal; the objects are Dogs

  const auto compare = [&](PropertyComparisonExclusionTypeAction action, const Type& target) {
    IgnoreProperties ignore;
    ignore.Add(nullptr);  // null elements are skipped
    ignore.Add(PropertyComparisonExclusion(target, "Id", action));
    return Failure([&] { UnitTestingHelper::AssertPublicPropertiesEqual(expected, actual, ignore); });
  };
  const std::string idDiffers = "Assert.AreEqual failed. Expected:<1>. Actual:<2>. Node 'Root.Id'";
  EXPECT_EQ(compare(PropertyComparisonExclusionTypeAction::MatchExactType, Type::Of<Dog>()), "");
  EXPECT_EQ(compare(PropertyComparisonExclusionTypeAction::MatchExactType, Type::Of<Animal>()), idDiffers);
  EXPECT_EQ(compare(PropertyComparisonExclusionTypeAction::MatchTypeAndDerivedTypes, Type::Of<Animal>()), "");
  EXPECT_EQ(compare(static_cast<PropertyComparisonExclusionTypeAction>(7), Type::Of<Dog>()), idDiffers);
}

// --- the caller's message -------------------------------------------------

struct MessageCase {
  const char* label;
  std::function<void(const std::string&)> compare;
};

std::ostream& operator<<(std::ostream& out, const MessageCase& messageCase) { return out << messageCase.label; }

class MessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, EveryFailureEndsWithTheCallersMessage) {
  const std::string failure = Failure([] { GetParam().compare("orders must match"); });
  EXPECT_FALSE(failure.empty());
  EXPECT_TRUE(failure.ends_with("': orders must match")) << failure;
}

const auto kCustomerAnn = Customer{"Ann", 1};
const auto kCustomerBea = Customer{"Bea", 1};

INSTANTIATE_TEST_SUITE_P(
    Failures, MessageTest,
    testing::Values(
        MessageCase{"null", [](const std::string& m) { UnitTestingHelper::AssertPublicPropertiesEqual(nullptr, 1, m); }},
        MessageCase{"type", [](const std::string& m) { UnitTestingHelper::AssertPublicPropertiesEqual(1, 1L, m); }},
        MessageCase{"value",
                    [](const std::string& m) { UnitTestingHelper::AssertPublicPropertiesEqual(kCustomerAnn, kCustomerBea, m); }},
        MessageCase{"missing",
                    [](const std::string& m) {
                      UnitTestingHelper::AssertPublicPropertiesEqual(Sequence({1, 2, 3}), Sequence({1, 2}), m);
                    }},
        MessageCase{"extra",
                    [](const std::string& m) {
                      UnitTestingHelper::AssertPublicPropertiesEqual(Sequence({1, 2}), Sequence({1, 2, 3}), m);
                    }},
        MessageCase{"with exclusions", [](const std::string& m) {
                      IgnoreProperties ignore{PropertyComparisonExclusion(Type::Of<Customer>(), "Id")};
                      UnitTestingHelper::AssertPublicPropertiesEqual(kCustomerAnn, kCustomerBea, ignore, m);
                    }}));

// --- bad input ------------------------------------------------------------

TEST(BadInputTest, GetterAndEnumeratorErrorsPassThroughUnchanged) {
  const Fragile fragile;
  try {
    UnitTestingHelper::AssertPublicPropertiesEqual(fragile, fragile);
    FAIL() << "expected the getter's exception";
  } catch (const std::domain_error& error) {
    EXPECT_STREQ(error.what(), "Broken getter");
  }
  const FailingSequence sequence;
  EXPECT_THROW(UnitTestingHelper::AssertPublicPropertiesEqual(sequence, sequence), std::range_error);
}

TEST(BadInputTest, AnUndeclaredTypeIsReportedByName) {
  const HoldsUndeclared holder;
  try {
    UnitTestingHelper::AssertPublicPropertiesEqual(holder, holder);
    FAIL() << "expected InvalidOperationException";
  } catch (const InvalidOperationException& error) {
    EXPECT_THAT(error.Message(), testing::HasSubstr("'AssertionModel.NotDeclared' has not been declared"));
  }
}

}  // namespace UnitTestingHelperTests
