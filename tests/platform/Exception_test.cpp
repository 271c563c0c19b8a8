/*
 * Checks what an Exception carries (message, inner exception, raising site) and how the object is
 * captured, shared and released. The raising site is taken where the exception is constructed and
 * is read back as the text of StackTrace, so several tests compare it with __LINE__ values and
 * depend on the layout of this source. Inner exceptions are held by shared pointers, and the last
 * tests follow that ownership through copying, resetting and destroying a chain.
 */
#include "valdra/platform/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"
#include "support/SmallStack.h"

namespace ExceptionTests {

using namespace Valdra::Common::Toolkit::Platform;

// The offset 3 reaches the body of Raise below. Adding or removing a line between this constant
// and that body, even a comment, makes the stack trace test fail.
constexpr int kRaiseLine = __LINE__ + 3;
class RaisingService {
 public:
  static Exception Raise(int) { return Exception("raised here"); }
};

struct DerivedError : Exception {
  using Exception::Exception;
};

TEST(ExceptionTest, CarriesMessageInnerAndHelpLink) {
  auto inner = std::make_shared<FormatException>("inner");
  Exception error("outer", inner);
  EXPECT_STREQ(error.what(), "outer");
  EXPECT_EQ(error.Message(), "outer");
  EXPECT_EQ(error.InnerException(), inner);
  EXPECT_FALSE(error.HelpLink().has_value());
  error.SetHelpLink("https://help.example/outer");
  EXPECT_EQ(error.HelpLink(), "https://help.example/outer");
}

TEST(ExceptionTest, StackTraceNamesTheRaisingFunctionFileAndLine) {
  // The exception is built inside Raise and just handed back here, so the trace must name Raise,
  // with its parameter type, and not this test.
  const Exception error = RaisingService::Raise(1);
  ASSERT_TRUE(error.StackTrace().has_value());
  const std::string& trace = *error.StackTrace();
  // The file as the source tree names it, not the build machine's folders.
  EXPECT_EQ(trace, "   at ExceptionTests.RaisingService::Raise(int) in tests/platform/Exception_test.cpp:line " +
                       std::to_string(kRaiseLine));
}

TEST(ExceptionTest, LibraryRaisedStackTraceNamesTheSourceTreePath) {
  try {
    // The default-made ByteArray counts as null here, so the library itself raises the error and
    // the trace points into its own source.
    Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper::SubByteArray(
        Valdra::Common::Toolkit::ByteDomain::ByteArray(), 0, 1);
    FAIL() << "no exception";
  } catch (const ArgumentNullException& error) {
    ASSERT_TRUE(error.StackTrace().has_value());
    const std::string& trace = *error.StackTrace();
    // The checks stop at the opening bracket and before the number, so parameter types and line
    // shifts in the library source do not matter.
    EXPECT_TRUE(trace.starts_with("   at Valdra.Common.Toolkit.ByteDomain.ByteArrayHelper::SubByteArray(")) << trace;
    EXPECT_NE(trace.find(") in src/valdra/bytedomain/ByteArrayHelper.cpp:line "), std::string::npos) << trace;
  }
}

TEST(ExceptionTest, InheritedConstructorsCaptureTheCallerNotTheConstructor) {
  const DerivedError error("derived");
  ASSERT_TRUE(error.StackTrace().has_value());
  // TestBody is the member function that the TEST macro generates around this block. Finding it
  // shows that the inherited constructor recorded its caller.
  EXPECT_NE(error.StackTrace()->find("TestBody"), std::string::npos) << *error.StackTrace();
}

TEST(ExceptionTest, UnknownLocationGivesNoStackTrace) {
  // The location passed explicitly takes the place of the one otherwise recorded for the caller.
  const Exception error("made, not raised", nullptr, SourceLocation::Unknown());
  EXPECT_FALSE(error.StackTrace().has_value());
}

TEST(ExceptionTest, ArgumentErrorsKeepParameterNameAndMessage) {
  const ArgumentNullException null("buffer");
  EXPECT_EQ(null.ParamName(), "buffer");
  EXPECT_FALSE(null.Message().empty());
  const ArgumentOutOfRangeException range("startIndex", "Start index must not be negative.");
  EXPECT_EQ(range.ParamName(), "startIndex");
  EXPECT_EQ(range.Message(), "Start index must not be negative.");
  // The name is read through the base type as well, since a handler for ArgumentException sees
  // just that.
  const ArgumentException& asBase = range;
  EXPECT_EQ(asBase.ParamName(), "startIndex");
}

}  // namespace ExceptionTests

namespace ExceptionTests {

TEST(ExceptionTest, CaptureCurrentSharesTheCaughtExceptionWithItsTypeAndSite) {
  std::shared_ptr<const Exception> captured;
  const Exception* thrownAddress = nullptr;
  try {
    throw DerivedError("caught");
  } catch (const Exception& error) {
    thrownAddress = &error;
    // The capture has to happen inside the handler, while the exception is the current one. The
    // shared pointer then keeps the object alive after the handler ends, which the checks below
    // rely on.
    captured = Exception::CaptureCurrent();
  }
  ASSERT_NE(captured, nullptr);
  EXPECT_EQ(captured.get(), thrownAddress);
  // A copy made as the base type would have lost DerivedError, and this cast would give null.
  EXPECT_NE(dynamic_cast<const DerivedError*>(captured.get()), nullptr);
  EXPECT_EQ(captured->Message(), "caught");
  EXPECT_NE(captured->StackTrace()->find("TestBody"), std::string::npos) << *captured->StackTrace();
}

TEST(ExceptionTest, CaptureCurrentIsNullOutsideAHandlerAndForOtherExceptions) {
  EXPECT_EQ(Exception::CaptureCurrent(), nullptr);
  try {
    throw std::runtime_error("not ours");
  } catch (...) {
    // There is a current exception here, but std::runtime_error does not derive from Exception, so
    // the answer is the same as outside a handler.
    EXPECT_EQ(Exception::CaptureCurrent(), nullptr);
  }
}

// Share records the line of the caller that made the inner exception,
// where std::make_shared<E>(...) records one inside the standard library;
// the dynamic type, message and inner chain come along.
TEST(ExceptionTest, ShareKeepsTheCallersRaisingSiteTypeAndChain) {
  // The next line must stay directly below and in one piece: both exceptions are made on it, and
  // both traces are compared with this number.
  const int line = __LINE__ + 1;
  const auto inner = Exception::Share(DerivedError("no order given", Exception::Share(FormatException("root"))));
  const Exception outer("outer", inner);
  const auto* kept = dynamic_cast<const DerivedError*>(outer.InnerException().get());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Message(), "no order given");
  ASSERT_TRUE(kept->StackTrace().has_value());
  EXPECT_TRUE(kept->StackTrace()->ends_with(" in tests/platform/Exception_test.cpp:line " + std::to_string(line)))
      << *kept->StackTrace();
  // stl_construct is part of a libstdc++ header name and would show up if the site had been
  // recorded where the library constructs the object.
  EXPECT_EQ(kept->StackTrace()->find("stl_construct"), std::string::npos);
  ASSERT_NE(dynamic_cast<const FormatException*>(kept->InnerException().get()), nullptr);
  EXPECT_TRUE(kept->InnerException()->StackTrace()->ends_with(":line " + std::to_string(line)))
      << *kept->InnerException()->StackTrace();
}

// An lvalue would be copied as its static type, losing what a derived
// object adds: Share takes only the object the caller has just made.
template <class T>
concept Shareable = requires(T&& error) { Exception::Share(std::forward<T>(error)); };
static_assert(Shareable<DerivedError>);
// With T as DerivedError&, the parameter T&& collapses to an lvalue reference and std::forward
// yields an lvalue, which Share must not accept.
static_assert(!Shareable<DerivedError&>);
static_assert(!Shareable<const Exception&>);
static_assert(!Shareable<std::runtime_error>);

// Destroying a long inner chain runs in a loop: a chain of 100,000
// exceptions released at once needs no call stack of that depth. A copy
// shares the chain; it outlives the original whole.
TEST(ExceptionTest, AVeryLongInnerChainIsCopiedAndDestroyedWithoutRecursion) {
  TestSupport::OnSmallStack([] {
    constexpr int kLength = 100000;
    std::shared_ptr<const Exception> chain;
    // The chain is built from the inside out: level 100000 comes first with no inner exception,
    // and level 1 ends up outermost.
    for (int level = kLength; level >= 1; --level) {
      chain = std::make_shared<FormatException>("level " + std::to_string(level), std::move(chain));
    }
    // Ownership moves step by step: resetting chain leaves outer as the owner, and resetting outer
    // leaves copy. The whole chain is then released when copy goes out of scope at the end of the
    // lambda.
    auto outer = std::make_unique<Exception>("outer", chain);
    chain.reset();
    const Exception copy = *outer;
    outer.reset();
    int length = 0;
    const Exception* innermost = nullptr;
    for (const Exception* link = copy.InnerException().get(); link != nullptr; link = link->InnerException().get()) {
      ++length;
      innermost = link;
    }
    EXPECT_EQ(length, kLength);
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->Message(), "level 100000");
  });
}

// A chain whose links are also held elsewhere loses only the links no one
// else holds.
TEST(ExceptionTest, ReleasingAChainKeepsTheLinksHeldElsewhere) {
  auto innermost = std::make_shared<FormatException>("innermost");
  auto middle = std::make_shared<Exception>("middle", innermost);
  { Exception outer("outer", middle); }
  // Destroying outer must not detach the inner exception of middle, which this test still holds.
  ASSERT_EQ(middle->InnerException(), innermost);
  // This was the last holder of middle, so its link goes too and the count of innermost falls from
  // 2 to 1.
  middle.reset();
  EXPECT_EQ(innermost.use_count(), 1);
  EXPECT_EQ(innermost->Message(), "innermost");
}

}  // namespace ExceptionTests
