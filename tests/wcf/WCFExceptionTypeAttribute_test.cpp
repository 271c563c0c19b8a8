// WCFExceptionTypeAttribute built at run time from a descriptor: which types
// it refuses, and what it keeps. (Declarations use Of<T>(), checked by the
// compiler; the descriptor form runs here, after start-up, when every type
// declaration has run.)
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

#include <gtest/gtest.h>

#include <string>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "wcf/support/Shop.h"

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::ArgumentException;
using Platform::Reflection::Type;
using WCF::WCFExceptionTypeAttribute;

struct RejectedCase {
  const char* name;
  const Type& (*type)();
};

class RejectedTypeTest : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedTypeTest, ThrowsArgumentExceptionNamingTheTypeAndTheParameter) {
  const Type& type = GetParam().type();
  try {
    WCFExceptionTypeAttribute mark(type);
    FAIL() << "accepted " << type.FullName();
  } catch (const ArgumentException& error) {
    EXPECT_EQ(error.ParamName(), "exType");
    EXPECT_EQ(error.Message(),
              "The type '" + type.FullName() + "' is not a subclass of Valdra.Common.Toolkit.Platform.Exception.");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, RejectedTypeTest,
    testing::Values(
        RejectedCase{"TheGeneralExceptionItself", []() -> const Type& { return Type::Of<Platform::Exception>(); }},
        // The usual slip: the detail class instead of its exception.
        RejectedCase{"TheDetailClass", []() -> const Type& { return Type::Of<Shop::NotFoundFault>(); }},
        RejectedCase{"TheFaultBase", []() -> const Type& { return Type::Of<WCF::WCFExceptionFaultBase>(); }},
        RejectedCase{"Text", []() -> const Type& { return Type::Of<std::string>(); }},
        RejectedCase{"AFundamentalType", []() -> const Type& { return Type::Of<int>(); }}),
    [](const testing::TestParamInfo<RejectedCase>& info) { return std::string(info.param.name); });

struct AcceptedCase {
  const char* name;
  const Type& (*type)();
  WCFExceptionTypeAttribute (*of)();
};

class AcceptedTypeTest : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedTypeTest, StoresTheTypeInExType) {
  const Type& type = GetParam().type();
  const WCFExceptionTypeAttribute mark(type);
  EXPECT_EQ(&mark.ExType(), &type);
  // The compile-time form marks the same descriptor.
  EXPECT_EQ(&GetParam().of().ExType(), &type);
}

INSTANTIATE_TEST_SUITE_P(
    Types, AcceptedTypeTest,
    testing::Values(
        AcceptedCase{"DirectSubclass", []() -> const Type& { return Type::Of<Shop::NotFoundError>(); },
                     [] { return WCFExceptionTypeAttribute::Of<Shop::NotFoundError>(); }},
        AcceptedCase{"SubclassOfASubclass", []() -> const Type& { return Type::Of<Shop::ArchivedNotFoundError>(); },
                     [] { return WCFExceptionTypeAttribute::Of<Shop::ArchivedNotFoundError>(); }},
        AcceptedCase{"APlatformException",
                     []() -> const Type& { return Type::Of<Platform::InvalidOperationException>(); },
                     [] { return WCFExceptionTypeAttribute::Of<Platform::InvalidOperationException>(); }},
        AcceptedCase{"AFaultException",
                     []() -> const Type& { return Type::Of<Platform::ServiceModel::FaultException<>>(); },
                     [] { return WCFExceptionTypeAttribute::Of<Platform::ServiceModel::FaultException<>>(); }}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });

TEST(WCFExceptionTypeAttributeTest, AnExceptionClassDeclaredWithoutItsBaseIsRefused) {
  // Without a declaration naming its base the registry cannot tell it from
  // any other class, so the mark is refused rather than silently unmatched.
  class Undeclared : public Platform::Exception {
   public:
    using Exception::Exception;
  };
  EXPECT_THROW(WCFExceptionTypeAttribute{Type::Of<Undeclared>()}, ArgumentException);
}

}  // namespace
