// Fault promotion on the Shop service: which exceptions become which typed
// faults, which leave the reply untouched, and which failures reach the
// caller.
#include "valdra/wcf/WCFErrorHandlerHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "wcf/support/Shop.h"

namespace Valdra::Common::Toolkit::WCF::internal {
// The tests' way to the helper's private steps.
struct WCFErrorHandlerHelperAccess {
  // A static forwarder, so the name cases at the end of the file can check how an operation name
  // is cut from a stack trace without needing a service type, a message version or a fault.
  static std::string GetOperationName(const Platform::Exception& error) {
    return WCFErrorHandlerHelper::GetOperationName(error);
  }
};
}  // namespace Valdra::Common::Toolkit::WCF::internal

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::Exception;
using Platform::Reflection::Type;
using Platform::Serialization::ExceptionDataContract;
using Platform::ServiceModel::Channels::Message;
using Platform::ServiceModel::Channels::MessageFault;
using Platform::ServiceModel::Channels::MessageVersion;
using WCF::WCFErrorHandlerHelper;
using Access = WCF::internal::WCFErrorHandlerHelperAccess;

// Runs `call` and promotes what it throws for the Shop service.
std::optional<Message> PromoteThrown(const std::function<void()>& call,
                                     const MessageVersion& version = MessageVersion::Soap12WSAddressing10) {
  // The exception is caught by const reference, so PromoteException sees the object as it was
  // thrown, with its run-time type, inner chain and stack trace. The optional starts empty on each
  // run, so an empty result means the helper wrote nothing. Something thrown that is not a
  // Platform exception passes through and fails the test.
  try {
    call();
  } catch (const Exception& error) {
    std::optional<Message> fault;
    WCFErrorHandlerHelper::PromoteException(Type::Of<Shop::ShopService>(), error, version, fault);
    return fault;
  }
  // Reached only when the call returns normally. ADD_FAILURE records the failure and goes on,
  // which a function with a return value needs; FAIL would expand to a plain return and not
  // compile here.
  ADD_FAILURE() << "the call did not throw";
  return std::nullopt;
}

// Shared at namespace scope so the lambdas in the tables can use it without a capture. They call
// it when a test runs, not while the tables are being built.
Shop::ShopService service;

struct PromotedCase {
  const char* name;
  std::function<void()> call;
  const char* detailRoot;  // the detail's root element, or null for untouched
  // Compared only when detailRoot is set, so rows that expect an untouched fault leave it null.
  const char* reason;
};

// The instantiation below registers this suite under the prefix Shop, so the plain
// TEST(PromotionTest, ...) cases further down form a suite of their own with the ordinary fixture
// and no parameter.
class PromotionTest : public testing::TestWithParam<PromotedCase> {};

TEST_P(PromotionTest, PromotesToTheDeclaredDetailOrLeavesTheFaultUntouched) {
  const PromotedCase& c = GetParam();
  const std::optional<Message> fault = PromoteThrown(c.call);
  if (c.detailRoot == nullptr) {
    // The streamed text is evaluated only if the check fails, that is, when the optional does hold
    // a message, so the dereference does not run on an empty one.
    EXPECT_FALSE(fault.has_value()) << fault->ToXml();
    return;
  }
  // ASSERT rather than EXPECT: the lines below dereference the optional and read it as a fault,
  // which makes no sense once either check has failed.
  ASSERT_TRUE(fault.has_value());
  ASSERT_TRUE(fault->IsFault());
  const MessageFault read = MessageFault::CreateFault(*fault);
  EXPECT_TRUE(read.Code().IsSenderFault());
  EXPECT_EQ(read.Reason().ToString(), c.reason);
  ASSERT_TRUE(read.HasDetail());
  EXPECT_EQ(read.Detail()->LocalName(), c.detailRoot);
  // Holds because PromoteThrown uses Soap12WSAddressing10 unless told otherwise. For SOAP 1.1 the
  // text is expected to hold no Action at all, as TheDeclaredExceptionDetailCarriesOnlyTheMessage
  // checks.
  EXPECT_EQ(fault->Headers().Action(), "http://www.w3.org/2005/08/addressing/soap/fault");
}

// Five rows expect a detail and six expect an untouched fault. Neighbouring rows differ in one
// respect: Get(1, 0) must give AuditFault while Get(1, 1) must give nothing, and a NotFoundError
// thrown in the lambda here is ignored although Get(2) has its error promoted, since the raising
// function counts as well as the type. Row names become test names, so they must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Shop, PromotionTest,
    testing::Values(
        PromotedCase{"MappedDetailClass", [] { service.Get(2); }, "NotFoundFault", "Order 2 & <x> not found"},
        PromotedCase{"DeclaredExceptionType", [] { service.Get(3); }, "OtherError", "other 3"},
        PromotedCase{"ThrownInALambdaOfTheOperation", [] { service.Get(8); }, "NotFoundFault", "from a lambda"},
        PromotedCase{"OverloadWithOtherParameters", [] { service.Get(std::string("x")); }, "LockedFault", "locked x"},
        PromotedCase{"OverloadInASecondInterface", [] { service.Get(1, 0); }, "AuditFault", "audit 1"},
        PromotedCase{"UndeclaredException", [] { service.Get(7); }, nullptr, nullptr},
        PromotedCase{"TypedFaultPassesThrough", [] { service.Get(5); }, nullptr, nullptr},
        PromotedCase{"SubclassOfTheMappedException", [] { service.Get(4); }, nullptr, nullptr},
        PromotedCase{"DetailMappedToTheBaseClassOnly", [] { service.Put(1); }, nullptr, nullptr},
        PromotedCase{"DeclaredOnlyOnALaterOverload", [] { service.Get(1, 1); }, nullptr, nullptr},
        PromotedCase{"NotRaisedInAnOperation", [] { throw Shop::NotFoundError("outside"); }, nullptr, nullptr}),
    [](const testing::TestParamInfo<PromotedCase>& info) { return std::string(info.param.name); });

TEST(PromotionTest, TheMappedDetailCarriesTheExceptionAndItsInnerChain) {
  const std::optional<Message> fault = PromoteThrown([] { service.Get(2); });
  ASSERT_TRUE(fault.has_value());
  // Goes through the XML text and back instead of reading the message in memory. The reason holds
  // '&' and '<x>', so the comparison below passes only if writing escapes them and reading
  // restores them.
  const Message back = Message::ReadFrom(fault->ToXml());
  const auto detail = MessageFault::CreateFault(back).GetDetail<Shop::NotFoundFault>();
  EXPECT_EQ(detail.Message(), "Order 2 & <x> not found");
  EXPECT_EQ(detail.Type(), "Shop.NotFoundError");
  EXPECT_EQ(detail.ItemKey(), "2");
  // The match stops after " in " because the source path and line that follow depend on the build.
  // A missing trace becomes an empty text, which fails the match instead of throwing.
  EXPECT_THAT(detail.StackTrace().value_or(""), testing::StartsWith("   at Shop.ShopService::Get(int) in "));
  // Each link is asserted before it is followed. The expected chain is two records deep,
  // Shop.IoError and then "device busy", and the null after it shows that nothing was added at the
  // end.
  ASSERT_NE(detail.InnerException(), nullptr);
  EXPECT_EQ(detail.InnerException()->Type(), "Shop.IoError");
  ASSERT_NE(detail.InnerException()->InnerException(), nullptr);
  EXPECT_EQ(detail.InnerException()->InnerException()->Message(), "device busy");
  EXPECT_EQ(detail.InnerException()->InnerException()->InnerException(), nullptr);
}

TEST(PromotionTest, TheDeclaredExceptionDetailCarriesOnlyTheMessage) {
  const std::optional<Message> fault = PromoteThrown([] { service.Get(3); }, MessageVersion::Soap11);
  ASSERT_TRUE(fault.has_value());
  const auto detail = MessageFault::CreateFault(*fault).GetDetail<ExceptionDataContract>();
  EXPECT_EQ(detail.ClassName(), "Shop.OtherError");
  EXPECT_EQ(detail.Message(), "other 3");
  // Unlike the mapped detail above, which carries the stack trace of the thrown exception, this
  // one has to leave it null: the client learns the class name and the message, not where the
  // service failed.
  EXPECT_EQ(detail.StackTraceString(), std::nullopt);
  const std::string xml = fault->ToXml();
  EXPECT_THAT(xml, testing::HasSubstr("<faultcode>s:Client</faultcode>"));
  EXPECT_THAT(xml, testing::Not(testing::HasSubstr("Action")));
}

TEST(PromotionTest, AnUntouchedFaultKeepsWhatItHeld) {
  // A receiver fault with a reason that no service call produces, so a replaced value could not be
  // mistaken for it. The try block is written out here because PromoteThrown starts from an empty
  // optional.
  const Message earlier = Message::CreateMessage(
      MessageVersion::Soap11,
      MessageFault::CreateFault(Platform::ServiceModel::FaultCode::CreateReceiverFaultCode(),
                                Platform::ServiceModel::FaultReason("earlier")),
      "");
  try {
    service.Get(7);
    ADD_FAILURE() << "the call did not throw";
  } catch (const Exception& error) {
    // Promotion works on a copy, which keeps `earlier` unchanged for the comparison. An optional
    // that had been emptied would also compare unequal to the message.
    std::optional<Message> fault = earlier;
    WCFErrorHandlerHelper::PromoteException(Type::Of<Shop::ShopService>(), error, MessageVersion::Soap11, fault);
    EXPECT_EQ(fault, earlier);
  }
}

TEST(PromotionTest, FailuresToConstructTheDetailReachTheCaller) {
  // BrokenFault is mapped to NoTextError but has no constructor from it.
  try {
    service.Break(1);
    ADD_FAILURE() << "the call did not throw";
  } catch (const Exception& error) {
    std::optional<Message> fault;
    // The exception has to come out of PromoteException itself. The check on the optional
    // afterwards shows that the failed attempt left no partly built message behind.
    EXPECT_THROW(WCFErrorHandlerHelper::PromoteException(Type::Of<Shop::ShopService>(), error,
                                                         MessageVersion::Soap11, fault),
                 Platform::MissingMethodException);
    EXPECT_FALSE(fault.has_value());
  }
}

TEST(PromotionTest, FailuresToSearchReachTheCaller) {
  // A type with no declaration and so no contracts to search. Get(2) raises an error that is
  // promoted for ShopService, so the service type is the one thing that can make this call fail.
  // Compare a service whose contracts simply have no match, where the fault stays empty and
  // nothing is thrown.
  struct Undeclared {};
  try {
    service.Get(2);
    ADD_FAILURE() << "the call did not throw";
  } catch (const Exception& error) {
    std::optional<Message> fault;
    EXPECT_THROW(WCFErrorHandlerHelper::PromoteException(Type::Of<Undeclared>(), error, MessageVersion::Soap11, fault),
                 Platform::InvalidOperationException);
  }
}

}  // namespace

// A contract whose declared exception type has no typed fault in the
// program: the fault message cannot be built, which is swallowed.
namespace LocalShop {
// Despite the name, the class does have a type declaration, further down with its base. What it
// lacks is a typed fault that could carry it.
class UnregisteredError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};
class ILocal {
 public:
  virtual ~ILocal() = default;
  virtual void Do() = 0;
};
class LocalService : public ILocal {
 public:
  void Do() override { throw UnregisteredError("unregistered"); }
  // Promotes with the calling class as the service type.
  std::optional<Valdra::Common::Toolkit::Platform::ServiceModel::Channels::Message> Promote(
      const Valdra::Common::Toolkit::Platform::Exception& error) {
    std::optional<Valdra::Common::Toolkit::Platform::ServiceModel::Channels::Message> fault;
    // The overload without a service type takes the class from its caller, so this call has to
    // stay directly in a member function. Moved to a free function it would throw
    // InvalidOperationException, as the end of TheShortOverloadSearchesTheCallingClass shows.
    Valdra::Common::Toolkit::WCF::WCFErrorHandlerHelper::PromoteException(
        error, Valdra::Common::Toolkit::Platform::ServiceModel::Channels::MessageVersion::Soap11, fault);
    return fault;
  }
};
// A service class that inherits the Shop contracts and promotes the same way.
class PromotingShop : public Shop::ShopService {
 public:
  std::optional<Valdra::Common::Toolkit::Platform::ServiceModel::Channels::Message> Promote(
      const Valdra::Common::Toolkit::Platform::Exception& error) {
    std::optional<Valdra::Common::Toolkit::Platform::ServiceModel::Channels::Message> fault;
    // Here the calling class is PromotingShop, which declares no operation itself. Its type
    // declaration names Shop::ShopService as base, and the search must reach the contracts through
    // that.
    Valdra::Common::Toolkit::WCF::WCFErrorHandlerHelper::PromoteException(
        error, Valdra::Common::Toolkit::Platform::ServiceModel::Channels::MessageVersion::Soap11, fault);
    return fault;
  }
};
// A contract that declares an exception type without a constructor from one
// text, and maps no detail class to it: the declared-fault path must build
// that exception and cannot.
class IRefusing {
 public:
  virtual ~IRefusing() = default;
  virtual void Refuse(int code) = 0;
};
class RefusingService : public IRefusing {
 public:
  // The exception is made from a number, while promotion has only its message text to build
  // another one from.
  void Refuse(int code) override { throw Shop::NoTextError(code); }
};
}  // namespace LocalShop

VALDRA_TYPE_DECLARATION(LocalShop::IRefusing, type) {
  using Valdra::Common::Toolkit::Platform::ServiceModel::FaultContractAttribute;
  // The exception class is declared as the fault directly, with no detail class beside it. That
  // sets this case apart from BrokenFault, where a mapped detail class is what cannot be
  // constructed.
  type.Interface().Method("Refuse", &LocalShop::IRefusing::Refuse, FaultContractAttribute::Of<Shop::NoTextError>());
}
// The list of bases links the service to its contract. The search starts from the service type and
// needs this link to find the fault declared on Refuse; the same goes for LocalService and ILocal
// below.
VALDRA_TYPE(LocalShop::RefusingService, (LocalShop::IRefusing))

VALDRA_TYPE(LocalShop::UnregisteredError, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE_DECLARATION(LocalShop::ILocal, type) {
  using Valdra::Common::Toolkit::Platform::Reflection::Type;
  using Valdra::Common::Toolkit::Platform::ServiceModel::FaultContractAttribute;
  // The attribute is given a type descriptor, not made with Of<T>() as for Refuse, so it receives
  // no class from which a typed fault could be made. The test of the swallowed failure depends on
  // this.
  type.Interface().Method("Do", &LocalShop::ILocal::Do, FaultContractAttribute(Type::Of<LocalShop::UnregisteredError>()));
}
VALDRA_TYPE(LocalShop::LocalService, (LocalShop::ILocal))
VALDRA_TYPE(LocalShop::PromotingShop, (Shop::ShopService))

namespace {

TEST(PromotionTest, AFaultMessageThatCannotBeBuiltLeavesTheFaultUntouched) {
  LocalShop::LocalService local;
  try {
    local.Do();
    ADD_FAILURE() << "the call did not throw";
  } catch (const Exception& error) {
    std::optional<Message> fault;
    // Must return normally: an exception leaving this handler would fail the test. The two
    // failures are treated differently on purpose of the contract: a message that cannot be built
    // is dropped here, an exception that cannot be constructed reaches the caller in the next
    // test.
    WCFErrorHandlerHelper::PromoteException(Type::Of<LocalShop::LocalService>(), error, MessageVersion::Soap11, fault);
    EXPECT_FALSE(fault.has_value());
  }
}

TEST(PromotionTest, ADeclaredExceptionWithoutATextConstructorReachesTheCaller) {
  const Message earlier = Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10,
      MessageFault::CreateFault(Platform::ServiceModel::FaultCode::CreateReceiverFaultCode(),
                                Platform::ServiceModel::FaultReason("earlier")),
      "");
  LocalShop::RefusingService refusing;
  try {
    refusing.Refuse(9);
    FAIL() << "Refuse did not throw";
  } catch (const Shop::NoTextError& error) {
    std::optional<Message> fault = earlier;
    // A nested try instead of EXPECT_THROW, because the message is examined too: it has to name
    // the class that could not be constructed.
    try {
      WCFErrorHandlerHelper::PromoteException(Type::Of<LocalShop::RefusingService>(), error,
                                              MessageVersion::Soap12WSAddressing10, fault);
      ADD_FAILURE() << "the construction failure was swallowed";
    } catch (const Platform::MissingMethodException& missing) {
      EXPECT_THAT(missing.Message(), testing::HasSubstr("Shop.NoTextError"));
    }
    // Checked after the failure was caught, to show that the message held before the call survives
    // an attempt that throws.
    EXPECT_EQ(fault, earlier);
  }
}

TEST(PromotionTest, TheShortOverloadSearchesTheCallingClass) {
  // The NotFoundError of Get is promoted from a member of a class with the
  // Shop contracts, and not from one whose contract has no Get: the calling
  // class is what is searched.
  LocalShop::PromotingShop shop;
  LocalShop::LocalService local;
  try {
    service.Get(2);
    ADD_FAILURE() << "the call did not throw";
  } catch (const Exception& error) {
    // One exception is promoted three times with different callers. It was raised by `service`,
    // not by `shop`, which does not matter: the operation name comes from the exception and the
    // contracts from the caller's class.
    const std::optional<Message> promoted = shop.Promote(error);
    ASSERT_TRUE(promoted.has_value());
    EXPECT_EQ(MessageFault::CreateFault(*promoted).Detail()->LocalName(), "NotFoundFault");
    EXPECT_FALSE(local.Promote(error).has_value());
    std::optional<Message> fault;
    EXPECT_THROW(WCFErrorHandlerHelper::PromoteException(error, MessageVersion::Soap11, fault),
                 Platform::InvalidOperationException);  // a free function (the test body) has no class
  }
}

// GetOperationName on stack-trace texts of the existing format.
struct NameCase {
  const char* name;
  // Returns the exception without throwing it. That is enough, since the raising site is recorded
  // when the exception is constructed.
  std::function<Exception()> make;
  const char* operation;
};

namespace raising {
struct Repository {
  // Both Find rows instantiate this template, once with int and once with std::string. The
  // parameter text in the trace differs, the operation name must not.
  template <class T>
  Exception Find(T) {
    return Exception("template");
  }
  Exception operator()(int) { return Exception("call operator"); }
  Exception Lambda() {
    // The lambda is called at once, so it is the function that constructs the exception, yet the
    // expected name is that of the member around it.
    return [] { return Exception("lambda"); }();
  }
};
Exception Free(int) { return Exception("free"); }
}  // namespace raising

}  // namespace

// Stands between two unnamed namespace blocks so that its name has no qualifier in the trace. For
// such a function the expected operation name is empty.
Exception GlobalFunction() { return Exception("global"); }

namespace {

class OperationNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(OperationNameTest, CutsTheRaisingFunctionsNameOutOfTheStackTrace) {
  // On failure the exception is made a second time just to print its trace; it comes from the same
  // site, so the text shown matches the one that was tested.
  EXPECT_EQ(Access::GetOperationName(GetParam().make()), GetParam().operation)
      << GetParam().make().StackTrace().value_or("(none)");
}

// For a trace that starts "   at Shop.ShopService::Get(int) in " the name is Get: what stands
// between the last "::" and the first '('. Where no name can be cut out, the result is an empty
// text and not an exception.
INSTANTIATE_TEST_SUITE_P(
    Texts, OperationNameTest,
    testing::Values(NameCase{"MemberFunction", [] { return raising::Repository().Find(1); }, "Find"},
                    NameCase{"TemplateMember", [] { return raising::Repository().Find(std::string()); }, "Find"},
                    NameCase{"LambdaInAMember", [] { return raising::Repository().Lambda(); }, "Lambda"},
                    // The name ends at the first '(', so an operator
                    // keeps only its keyword; operations are named
                    // functions.
                    NameCase{"CallOperator", [] { return raising::Repository()(1); }, "operator"},
                    NameCase{"FreeFunctionInANamespace", [] { return raising::Free(1); }, "Free"},
                    NameCase{"FunctionOutsideAnyNamespace", [] { return GlobalFunction(); }, ""},
                    NameCase{"NoStackTrace",
                             [] { return Exception("made", nullptr, Platform::SourceLocation::Unknown()); }, ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
