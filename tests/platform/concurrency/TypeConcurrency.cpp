// Descriptors are read from many threads at once (error handlers run on the
// service framework's threads); run under ThreadSanitizer with label tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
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

}  // namespace ConcurrencyModel

VALDRA_TYPE(ConcurrencyModel::Leaf, (), Text, Number)
VALDRA_TYPE(ConcurrencyModel::Root, (), Leaves)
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

}  // namespace TypeConcurrencyTests
