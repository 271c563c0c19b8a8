// The object-graph assertion against a hand-written equality of the same
// types, on two equal trees of 1,000,000 records with strings, numbers and
// vectors, and on two equal linked lists of 10,000 to 1,000,000 nodes (a
// graph as deep as it is large). items_per_second is records per second; the ratio of the two
// times is the cost of walking through run-time type information. Also, per
// level, chains of 10 to 10,000 diamonds (Left and Right the same next
// node), and a failing two-node comparison after one 1,000 to 1,000,000
// deep on the same thread.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace {

struct Record {
  int Id = 0;
  double Score = 0;
  std::string Name;
  std::vector<int> Values;
  std::vector<std::shared_ptr<Record>> Children;
};

}  // namespace

VALDRA_TYPE(Record, (), Id, Score, Name, Values, Children)

namespace {

// A singly linked list: as deep as it is long.
struct ListNode {
  int Value = 0;
  std::shared_ptr<ListNode> Next;
};

}  // namespace

VALDRA_TYPE(ListNode, (), Value, Next)

namespace {

// A node of a chain of diamonds.
struct DiamondNode {
  int Value = 0;
  std::shared_ptr<DiamondNode> Left;
  std::shared_ptr<DiamondNode> Right;
};

}  // namespace

VALDRA_TYPE(DiamondNode, (), Value, Left, Right)

namespace {

constexpr std::size_t kRecords = 1'000'000;
constexpr std::size_t kFanOut = 8;

std::shared_ptr<Record> MakeTree() {
  std::vector<Record*> level;
  auto root = std::make_shared<Record>();
  std::size_t made = 1;
  level.push_back(root.get());
  while (made < kRecords) {
    std::vector<Record*> next;
    for (Record* parent : level) {
      for (std::size_t i = 0; i < kFanOut && made < kRecords; ++i, ++made) {
        auto child = std::make_shared<Record>();
        child->Id = static_cast<int>(made);
        child->Score = static_cast<double>(made) / 7.0;
        child->Name = "record " + std::to_string(made);
        child->Values = {static_cast<int>(made % 13), static_cast<int>(made % 17), 42};
        next.push_back(child.get());
        parent->Children.push_back(std::move(child));
      }
    }
    level = std::move(next);
  }
  return root;
}

// What a test author would write by hand for the same types.
bool Equal(const Record& a, const Record& b) {
  if (a.Id != b.Id || a.Score != b.Score || a.Name != b.Name || a.Values != b.Values) return false;
  if (a.Children.size() != b.Children.size()) return false;
  for (std::size_t i = 0; i < a.Children.size(); ++i) {
    const Record* x = a.Children[i].get();
    const Record* y = b.Children[i].get();
    if ((x == nullptr) != (y == nullptr)) return false;
    if (x != nullptr && !Equal(*x, *y)) return false;
  }
  return true;
}

struct Trees {
  std::shared_ptr<Record> expected = MakeTree();
  std::shared_ptr<Record> actual = MakeTree();
};

const Trees& SharedTrees() {
  static const Trees trees;
  return trees;
}

void BM_HandWrittenEquality(benchmark::State& state) {
  const Trees& trees = SharedTrees();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Equal(*trees.expected, *trees.actual));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecords));
}
BENCHMARK(BM_HandWrittenEquality)->Unit(benchmark::kMillisecond);

void BM_AssertPublicPropertiesEqual(benchmark::State& state) {
  using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;
  const Trees& trees = SharedTrees();
  for (auto _ : state) {
    UnitTestingHelper::AssertPublicPropertiesEqual(trees.expected, trees.actual);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecords));
}
BENCHMARK(BM_AssertPublicPropertiesEqual)->Unit(benchmark::kMillisecond);

// Two equal lists of `length` nodes. The nodes are owned by the vector as
// well, so that the list is unlinked without a recursion a million deep.
struct Lists {
  explicit Lists(std::size_t length) : expected(Make(length, expectedNodes)), actual(Make(length, actualNodes)) {}
  ~Lists() {
    for (auto& node : expectedNodes) node->Next.reset();
    for (auto& node : actualNodes) node->Next.reset();
  }
  static std::shared_ptr<ListNode> Make(std::size_t length, std::vector<std::shared_ptr<ListNode>>& nodes) {
    for (std::size_t i = 0; i < length; ++i) {
      nodes.push_back(std::make_shared<ListNode>());
      nodes.back()->Value = static_cast<int>(i * 3);
      if (i != 0) nodes[i - 1]->Next = nodes.back();
    }
    return nodes.front();
  }
  std::vector<std::shared_ptr<ListNode>> expectedNodes;
  std::vector<std::shared_ptr<ListNode>> actualNodes;
  std::shared_ptr<ListNode> expected;
  std::shared_ptr<ListNode> actual;
};

// What a test author would write by hand for a list.
[[gnu::noinline]] bool Equal(const ListNode* a, const ListNode* b) {
  for (; a != nullptr && b != nullptr; a = a->Next.get(), b = b->Next.get()) {
    if (a->Value != b->Value) return false;
  }
  return a == nullptr && b == nullptr;
}

void ListLengths(benchmark::internal::Benchmark* b) { b->Arg(10'000)->Arg(300'000)->Arg(1'000'000); }

void BM_List_HandWrittenEquality(benchmark::State& state) {
  const Lists lists(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Equal(lists.expected.get(), lists.actual.get()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_List_HandWrittenEquality)->Apply(ListLengths)->Unit(benchmark::kMicrosecond);

void BM_List_AssertPublicPropertiesEqual(benchmark::State& state) {
  using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;
  const Lists lists(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) UnitTestingHelper::AssertPublicPropertiesEqual(lists.expected, lists.actual);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_List_AssertPublicPropertiesEqual)->Apply(ListLengths)->Unit(benchmark::kMicrosecond);

// A chain of `levels` diamonds, kept in a vector as well so that it is
// released without a deep recursion.
struct DiamondChain {
  explicit DiamondChain(std::size_t levels) {
    nodes.push_back(std::make_shared<DiamondNode>());
    for (std::size_t i = 0; i < levels; ++i) {
      auto above = std::make_shared<DiamondNode>();
      above->Value = static_cast<int>(i);
      above->Left = nodes.back();
      above->Right = nodes.back();
      nodes.push_back(std::move(above));
    }
  }
  ~DiamondChain() {
    for (auto& node : nodes) {
      node->Left.reset();
      node->Right.reset();
    }
  }
  const std::shared_ptr<DiamondNode>& Top() const { return nodes.back(); }
  std::vector<std::shared_ptr<DiamondNode>> nodes;
};

void BM_DiamondChain_AssertPublicPropertiesEqual(benchmark::State& state) {
  using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;
  const DiamondChain expected(static_cast<std::size_t>(state.range(0)));
  const DiamondChain actual(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) UnitTestingHelper::AssertPublicPropertiesEqual(expected.Top(), actual.Top());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DiamondChain_AssertPublicPropertiesEqual)->Arg(10)->Arg(100)->Arg(1000)->Arg(10'000);

// A failing comparison of two short lists after one deep comparison: the
// buffers the deep one leaves for the thread must cost the short one
// nothing.
void BM_SmallFailureAfterDeepCompare(benchmark::State& state) {
  using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;
  {
    const Lists deep(static_cast<std::size_t>(state.range(0)));
    UnitTestingHelper::AssertPublicPropertiesEqual(deep.expected, deep.actual);
  }
  const Lists expected(2);
  Lists actual(2);
  actual.actualNodes.back()->Value = -1;
  for (auto _ : state) {
    try {
      UnitTestingHelper::AssertPublicPropertiesEqual(expected.expected, actual.actual);
    } catch (const std::exception&) {
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(BM_SmallFailureAfterDeepCompare)->Arg(1000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

}  // namespace

BENCHMARK_MAIN();
