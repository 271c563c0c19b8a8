// Type.h and WCFErrorHandlerHelper.h are meant to be cheap to include: code
// that only reads descriptors or promotes faults does not parse the
// descriptor builder. This file includes nothing else of the library, so
// the builder's templates must still be incomplete here.
#include "valdra/platform/reflection/Type.h"
#include "valdra/wcf/WCFErrorHandlerHelper.h"

#include <gtest/gtest.h>

namespace {

namespace Reflection = Valdra::Common::Toolkit::Platform::Reflection;

template <class T>
concept Complete = requires { sizeof(T); };

static_assert(!Complete<Reflection::internal::TypeOf<int>>, "Type.h parses the descriptor builder");
static_assert(!Complete<Reflection::internal::RunTimeTypeOf<int>>, "Type.h parses the descriptor builder");

TEST(LightHeadersTest, DescriptorsCanBeReadWithoutTheBuilder) {
  const Valdra::Common::Toolkit::Platform::Exception error("boom");
  const Reflection::Type& type = error.GetType();
  EXPECT_EQ(type.FullName(), "Valdra.Common.Toolkit.Platform.Exception");
  EXPECT_TRUE(type.IsClass());
  EXPECT_FALSE(type.IsValueType());
  EXPECT_EQ(Reflection::Type::GetType(type.FullName()), &type);
}

}  // namespace
