// WCFExceptionFaultBase on its own: what a record copies from an exception
// and its inner chain, and what the empty record holds.
#include "valdra/wcf/WCFExceptionFaultBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "support/DeepRecordTree.h"
#include "wcf/support/Shop.h"

namespace N {
class MyError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};
namespace Inner {
class DeepError : public MyError {
 public:
  using MyError::MyError;
};
}  // namespace Inner
}  // namespace N

VALDRA_TYPE(N::MyError, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(N::Inner::DeepError, (N::MyError))

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::Exception;
using Platform::SourceLocation;
using WCF::WCFExceptionFaultBase;

// outer (N.MyError) <- middle (Shop.IoError) <- innermost (Shop.DeviceError),
// each with a help link of its own except the innermost.
std::shared_ptr<const N::MyError> ThreeDeepChain() {
  // Built from the inside out, because an inner exception is handed over in the constructor. The
  // special characters in the innermost text must arrive unchanged: a record holds plain text, and
  // escaping belongs to the XML writer.
  auto innermost = std::make_shared<Shop::DeviceError>("innermost & <last>");
  auto middle = std::make_shared<Shop::IoError>("middle", innermost);
  middle->SetHelpLink("https://help.example/middle");
  auto outer = std::make_shared<N::MyError>("outer", middle);
  outer->SetHelpLink("https://help.example/outer");
  return outer;
}

TEST(WCFExceptionFaultBaseTest, CopiesTheWholeInnerChainOneRecordPerException) {
  const auto error = ThreeDeepChain();
  const WCFExceptionFaultBase record(*error);

  EXPECT_EQ(record.Message(), "outer");
  EXPECT_EQ(record.Type(), "N.MyError");
  EXPECT_EQ(record.HelpLink(), "https://help.example/outer");
  // Compared with the exception's own trace and not with a literal, so the test does not depend on
  // the trace format or on line numbers.
  EXPECT_EQ(record.StackTrace(), error->StackTrace());

  const auto& middle = record.InnerException();
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->Message(), "middle");
  EXPECT_EQ(middle->Type(), "Shop.IoError");
  EXPECT_EQ(middle->HelpLink(), "https://help.example/middle");
  EXPECT_EQ(middle->StackTrace(), error->InnerException()->StackTrace());

  const auto& innermost = middle->InnerException();
  ASSERT_NE(innermost, nullptr);
  EXPECT_EQ(innermost->Message(), "innermost & <last>");
  EXPECT_EQ(innermost->Type(), "Shop.DeviceError");
  EXPECT_EQ(innermost->HelpLink(), std::nullopt);
  EXPECT_EQ(innermost->InnerException(), nullptr);
}

TEST(WCFExceptionFaultBaseTest, InnerRecordsArePlainRecordsWhateverTheOuterClass) {
  const auto error = ThreeDeepChain();
  // The detail class is built from an N::MyError, not from a Shop::NotFoundError, which lets the
  // test tell the class of the record apart from the type name it stores.
  const Shop::NotFoundFault outer(*error);
  // typeid gives the run-time class only through a reference or a dereferenced pointer to a
  // polymorphic type. Going through the base reference makes the check depend on the object and
  // not on the declared type of the variable.
  const WCFExceptionFaultBase& asBase = outer;
  EXPECT_EQ(typeid(asBase), typeid(Shop::NotFoundFault));
  EXPECT_EQ(asBase.Type(), "N.MyError");  // the exception's type, not the record's

  int depth = 0;
  for (auto record = outer.InnerException(); record != nullptr; record = record->InnerException()) {
    const WCFExceptionFaultBase& inner = *record;
    EXPECT_EQ(typeid(inner), typeid(WCFExceptionFaultBase)) << "record " << depth;
    ++depth;
  }
  // The middle and the innermost exception make two. Without this count an empty chain would skip
  // the loop and the test would pass without checking a record.
  EXPECT_EQ(depth, 2);
}

TEST(WCFExceptionFaultBaseTest, StackTraceIsTheRaisingSitesOrNullWhenNeverRaised) {
  // Constructed but not thrown, and still expected to have a trace: the constructor's default
  // source location counts as the raising site.
  const N::MyError raised("raised");
  ASSERT_TRUE(raised.StackTrace().has_value());
  EXPECT_EQ(WCFExceptionFaultBase(raised).StackTrace(), raised.StackTrace());

  // An exception made without a raising site, also deep in a chain.
  auto unraisedInner = std::make_shared<N::MyError>("inner, never raised", nullptr, SourceLocation::Unknown());
  // Both exceptions are given an unknown location. The record must then hold null, not an empty
  // text, while the message and the inner link are copied as usual.
  const N::MyError unraised("never raised", unraisedInner, SourceLocation::Unknown());
  const WCFExceptionFaultBase record(unraised);
  EXPECT_EQ(record.StackTrace(), std::nullopt);
  EXPECT_EQ(record.Message(), "never raised");
  ASSERT_NE(record.InnerException(), nullptr);
  EXPECT_EQ(record.InnerException()->StackTrace(), std::nullopt);
}

struct TypeNameCase {
  const char* name;
  // The pointer's static type is the general Exception, so the name in the record can be right
  // only if it is taken from the run-time type. Returning a pointer also avoids slicing the object
  // to its base.
  std::shared_ptr<const Exception> (*make)();
  const char* typeName;
};

class TypeNameTest : public testing::TestWithParam<TypeNameCase> {};

TEST_P(TypeNameTest, TypeIsTheFullNameOfTheRunTimeType) {
  const auto error = GetParam().make();
  EXPECT_EQ(WCFExceptionFaultBase(*error).Type(), GetParam().typeName);
}

// The lambdas spell out their return type because a conversion to the function pointer needs
// exactly that type; left to deduction, make_shared<N::MyError> would give a pointer to another
// class.
INSTANTIATE_TEST_SUITE_P(
    Classes, TypeNameTest,
    testing::Values(TypeNameCase{"ClassInANamespace",
                                 []() -> std::shared_ptr<const Exception> { return std::make_shared<N::MyError>("m"); },
                                 "N.MyError"},
                    TypeNameCase{
                        "NestedNamespace",
                        []() -> std::shared_ptr<const Exception> { return std::make_shared<N::Inner::DeepError>("m"); },
                        "N.Inner.DeepError"},
                    TypeNameCase{"TheGeneralException",
                                 []() -> std::shared_ptr<const Exception> { return std::make_shared<Exception>("m"); },
                                 "Valdra.Common.Toolkit.Platform.Exception"}),
    [](const testing::TestParamInfo<TypeNameCase>& info) { return std::string(info.param.name); });

TEST(WCFExceptionFaultBaseTest, HelpLinkIsCopiedAndANullHelpLinkStaysNull) {
  N::MyError withLink("m");
  withLink.SetHelpLink("https://help.example/N.MyError?id=1&lang=en");
  EXPECT_EQ(WCFExceptionFaultBase(withLink).HelpLink(), "https://help.example/N.MyError?id=1&lang=en");

  // An empty link and a missing link are different values. An implementation that treated empty as
  // absent would pass the other two checks and fail here.
  N::MyError emptyLink("m");
  emptyLink.SetHelpLink("");
  EXPECT_EQ(WCFExceptionFaultBase(emptyLink).HelpLink(), std::optional<std::string>(""));

  const N::MyError noLink("m");
  ASSERT_EQ(noLink.HelpLink(), std::nullopt);
  EXPECT_EQ(WCFExceptionFaultBase(noLink).HelpLink(), std::nullopt);
}

TEST(WCFExceptionFaultBaseTest, TheParameterlessConstructorLeavesAllFiveNull) {
  const WCFExceptionFaultBase record;
  EXPECT_EQ(record.HelpLink(), std::nullopt);
  EXPECT_EQ(record.InnerException(), nullptr);
  EXPECT_EQ(record.Message(), std::nullopt);
  EXPECT_EQ(record.StackTrace(), std::nullopt);
  EXPECT_EQ(record.Type(), std::nullopt);
}

// A record keeps the outermost DefaultMaxInnerRecords links of a chain, however
// long: each link it copies is one element level on the wire.
TEST(WCFExceptionFaultBaseTest, ARecordKeepsTheOutermostLinksOfALongChain) {
  constexpr int kMax = WCFExceptionFaultBase::DefaultMaxInnerRecords;
  // The lengths lie around the cap: nothing to copy, one link, one below, exactly full, the first
  // length that loses a link, and one far beyond. At kMax + 1 the record keeps kMax links and
  // drops the innermost exception.
  for (const int length : {0, 1, kMax - 1, kMax, kMax + 1, Shop::LongChainLength}) {
    SCOPED_TRACE("chain of " + std::to_string(length));
    // The exception is a temporary that is gone after this statement, so the checks below also
    // show that the record owns its text and its inner records. Length 0 passes null and does not
    // ask for an empty chain.
    const WCFExceptionFaultBase record(
        Shop::NotFoundError("outer", "1", length == 0 ? nullptr : Shop::MakeLongChain(length)));
    EXPECT_EQ(record.Message(), "outer");
    int kept = 0;
    // Starts at the record itself, so the last check also works for length 0, where the loop does
    // not run.
    const WCFExceptionFaultBase* innermost = &record;
    for (const WCFExceptionFaultBase* inner = record.InnerException().get(); inner != nullptr;
         inner = inner->InnerException().get()) {
      ++kept;
      innermost = inner;
      EXPECT_EQ(inner->Message(), "level " + std::to_string(kept));
      EXPECT_EQ(inner->Type(), "Shop.IoError");
    }
    EXPECT_EQ(kept, std::min(length, kMax));
    // A cut chain has to end in null like a complete one; a reader sees no sign that links were
    // dropped.
    EXPECT_EQ(innermost->InnerException(), nullptr);
  }
}

// The cap is a count of records: a negative one is refused and leaves the
// setting as it was (the setting's effect on the wire is in
// ErrorHandlerBehavior_test.cpp).
TEST(WCFExceptionFaultBaseTest, ANegativeCapOnInnerRecordsIsRefused) {
  EXPECT_THROW(WCFExceptionFaultBase::SetMaxInnerRecords(-1), Platform::ArgumentOutOfRangeException);
  // The cap is a static setting shared by the whole process. Comparing with the default therefore
  // relies on other tests in the same program restoring it after a change.
  EXPECT_EQ(WCFExceptionFaultBase::MaxInnerRecords(), WCFExceptionFaultBase::DefaultMaxInnerRecords);
}

// A chain of 100,000 records (as a peer may send one, or a tree may hold
// it) is read by the serializer, written back, copied and destroyed, each
// in a loop of its own.
TEST(WCFExceptionFaultBaseTest, AVeryDeepRecordIsReadWrittenCopiedAndDestroyed) {
  using Platform::Serialization::DataContractElement;
  using Platform::Serialization::DataContractSerializer;
  const DataContractElement tree = TestSupport::DeepRecordTree(Shop::LongChainLength);

  // Held by a pointer so that it can be destroyed at a chosen moment further down. Reading is
  // expected to keep the full depth: the cap applies to records made from exceptions, not to
  // records read from a tree.
  auto record = std::make_unique<WCFExceptionFaultBase>(DataContractSerializer::ReadObject<WCFExceptionFaultBase>(tree));
  // Walks with a raw pointer in a loop. A recursive count could itself exhaust the stack at this
  // depth and hide what is being tested.
  const auto depthOf = [](const WCFExceptionFaultBase& top) {
    int length = 0;
    for (const WCFExceptionFaultBase* inner = top.InnerException().get(); inner != nullptr;
         inner = inner->InnerException().get()) {
      ++length;
    }
    return length;
  };
  ASSERT_EQ(depthOf(*record), Shop::LongChainLength);
  const WCFExceptionFaultBase* innermost = record.get();
  while (innermost->InnerException() != nullptr) innermost = innermost->InnerException().get();
  EXPECT_EQ(innermost->Message(), "level " + std::to_string(Shop::LongChainLength));

  // Written as EXPECT_TRUE on a comparison, so a mismatch prints the expression and does not
  // attempt to print two trees of this depth.
  EXPECT_TRUE(DataContractSerializer::WriteObject(Platform::Reflection::Object::Ref(*record)) == tree);
  const WCFExceptionFaultBase copy = *record;
  // Destroying the source first proves that the copy keeps its inner records alive by itself. A
  // destructor that recursed once per link would risk a stack overflow here and again when `copy`
  // goes out of scope.
  record.reset();
  EXPECT_EQ(depthOf(copy), Shop::LongChainLength);
  EXPECT_EQ(copy.Message(), "level 0");
}

}  // namespace
