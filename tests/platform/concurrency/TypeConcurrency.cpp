// Descriptors are read from many threads at once (error handlers run on the
// service framework's threads); run under ThreadSanitizer with label tsan.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace ConcurrencyModel {

struct Leaf {
  std::string Text;
  int Number = 0;
};
struct Root {
  std::vector<std::shared_ptr<Leaf>> Leaves;
};
struct RaceError : Valdra::Common::Toolkit::Platform::ArgumentNullException {
  using ArgumentNullException::ArgumentNullException;
};
// Self-described: its members are declared on first use, by whichever
// thread gets there first.
struct Lazy {
  int Value = 0;
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Lazy>& type) {
    type.Property("Value", &Lazy::Value);
  }
};

// Many distinct self-described types, so that each test round meets a type
// no thread has used yet. The declaration has two steps (a base, then two
// attributes): a reader that sees one without the other saw it half made.
struct Mark {
  int Value = 0;
};
struct DescribedBase {
  int Id = 7;
};
template <int N>
struct Described : DescribedBase {
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Described>& type) {
    type.template Bases<DescribedBase>().Attribute(Mark{1}).Attribute(Mark{2});
  }
};

// Met first through a reference to its base: typeid gives a bare descriptor,
// which Type::Of later completes (name, flags, generic arguments).
struct Shape {
  virtual ~Shape() = default;
};
template <int N>
struct Tag {};
template <class X>
struct Wrapped : Shape {};

}  // namespace ConcurrencyModel

VALDRA_TYPE(ConcurrencyModel::Leaf, (), Text, Number)
VALDRA_TYPE(ConcurrencyModel::Root, (), Leaves)
VALDRA_TYPE(ConcurrencyModel::DescribedBase, (), Id)
VALDRA_TYPE(ConcurrencyModel::RaceError, (Valdra::Common::Toolkit::Platform::ArgumentNullException))

namespace TypeConcurrencyTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using Valdra::Common::Toolkit::UnitTest::UnitTestingHelper;

TEST(TypeConcurrencyTest, ManyThreadsReadDescriptorsAndWalkGraphs) {
  ConcurrencyModel::Root root;
  for (int i = 0; i < 50; ++i) {
    root.Leaves.push_back(std::make_shared<ConcurrencyModel::Leaf>(ConcurrencyModel::Leaf{"leaf", i}));
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        const ConcurrencyModel::RaceError error("text");
        const Exception& asBase = error;
        const Type& type = GetType(asBase);
        if (!type.IsSubclassOf(Type::Of<ArgumentException>())) ++failures;
        if (type.GetProperties().size() != Type::Of<ArgumentException>().GetProperties().size()) ++failures;
        const Object made = Activator::CreateInstance(type, {std::string("made")});
        if (&made.GetType() != &type) ++failures;
        if (Type::Of<ConcurrencyModel::Lazy>().GetProperties().size() != 1U) ++failures;
        if (Type::Of<std::vector<std::vector<int>>>().GetElementType() != &Type::Of<std::vector<int>>()) ++failures;
        UnitTestingHelper::AssertPublicPropertiesEqual(root, root);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

constexpr int Rounds = 48;
constexpr int Readers = 4;

template <std::size_t... I, class F>
auto TableOf(std::index_sequence<I...>, F) {
  return std::array{&F::template Probe<static_cast<int>(I)>...};
}

// Runs probe N on all readers at once, for every N; returns what went wrong.
template <class Probes>
std::vector<std::string> MeetAtOnce(const Probes& probes) {
  std::barrier start(Readers);
  std::vector<std::vector<std::string>> wrong(Readers);
  std::vector<std::thread> threads;
  for (int t = 0; t < Readers; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < static_cast<int>(probes.size()); ++n) {
        start.arrive_and_wait();
        if (std::string problem = probes[n](); !problem.empty()) {
          wrong[t].push_back("round " + std::to_string(n) + ": " + problem);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> all;
  for (const auto& found : wrong) all.insert(all.end(), found.begin(), found.end());
  return all;
}

struct DescribedProbe {
  template <int N>
  static std::string Probe() {
    ConcurrencyModel::Described<N> value;
    const Type& type = Type::Of<ConcurrencyModel::Described<N>>();
    const auto marks = type.template GetCustomAttributes<ConcurrencyModel::Mark>();
    if (marks.size() != 2U) return std::to_string(marks.size()) + " attribute(s) of 2";
    if (marks[0]->Value != 1 || marks[1]->Value != 2) return "attributes out of order";
    const auto* base = Object::Ref(value).template TryAs<ConcurrencyModel::DescribedBase>();
    if (base == nullptr || base->Id != 7) return "no cast to the declared base";
    if (type.BaseType() != &Type::Of<ConcurrencyModel::DescribedBase>()) return "no base type";
    return {};
  }
};

TEST(TypeConcurrencyTest, ASelfDescribedTypeMetByManyThreadsAtOnceIsSeenWhole) {
  const auto problems = MeetAtOnce(TableOf(std::make_index_sequence<Rounds>{}, DescribedProbe{}));
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

// One thread completes a bare descriptor (Type::Of) while the others read it
// through a base reference: every read must give the name before or the
// name after, and traits that belong together.
template <int N>
std::vector<std::string> CompleteWhileRead() {
  using Derived = ConcurrencyModel::Wrapped<std::pair<std::string, ConcurrencyModel::Tag<N>>>;
  const Derived object;
  const ConcurrencyModel::Shape& shape = object;
  const std::string bareName = GetType(shape).FullName();
  std::barrier start(Readers + 1);
  std::vector<std::set<std::string>> names(Readers);
  std::atomic<int> inconsistent{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < Readers; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < 200; ++i) {
        const Type& type = GetType(shape);
        names[t].insert(type.FullName());
        if (type.IsGenericType() && type.GetGenericArguments().size() != 1U) ++inconsistent;
        if (type.Name().empty()) ++inconsistent;
      }
    });
  }
  start.arrive_and_wait();
  const std::string finalName = Type::Of<Derived>().FullName();
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> wrong;
  for (const auto& seen : names) {
    for (const std::string& name : seen) {
      if (name != bareName && name != finalName) wrong.push_back("torn name '" + name + "'");
    }
  }
  if (inconsistent.load() != 0) wrong.push_back("generic flag without its arguments");
  if (&GetType(shape) != &Type::Of<Derived>()) wrong.push_back("two descriptors for one type");
  if (GetType(shape).FullName() != finalName) wrong.push_back("the final name is lost");
  if (!GetType(shape).IsGenericType()) wrong.push_back("the completed descriptor is not generic");
  return wrong;
}

template <std::size_t... I>
std::vector<std::string> CompleteAllWhileRead(std::index_sequence<I...>) {
  std::vector<std::string> wrong;
  for (auto&& found : {CompleteWhileRead<static_cast<int>(I)>()...}) wrong.insert(wrong.end(), found.begin(), found.end());
  return wrong;
}

TEST(TypeConcurrencyTest, ABareDescriptorCompletedWhileReadKeepsAWholeNameAndTraits) {
  const auto problems = CompleteAllWhileRead(std::make_index_sequence<16>{});
  EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}

}  // namespace TypeConcurrencyTests
