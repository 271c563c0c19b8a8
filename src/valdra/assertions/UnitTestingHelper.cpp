/*
 * Each overload builds a temporary PropertyWalker from a message and a pointer to the exclusions,
 * and hands it both graphs. The overloads differ only in what they supply: an omitted message
 * becomes an empty one, an omitted list a null pointer.
 */
#include "valdra/assertions/UnitTestingHelper.h"

#include "valdra/assertions/internal/PropertyWalker.h"

namespace Valdra::Common::Toolkit::UnitTest {

using Platform::Reflection::Object;

void UnitTestingHelper::AssertPublicPropertiesEqual(const Object& expected, const Object& actual) {
  internal::PropertyWalker({}, nullptr).AssertPublicPropertiesEqualCore(expected, actual, {});
}

void UnitTestingHelper::AssertPublicPropertiesEqual(const Object& expected, const Object& actual,
                                                    const std::string& message) {
  internal::PropertyWalker(message, nullptr).AssertPublicPropertiesEqualCore(expected, actual, {});
}

void UnitTestingHelper::AssertPublicPropertiesEqual(const Object& expected, const Object& actual,
                                                    const IgnoreProperties& ignoreProperties) {
  // The walker receives the list's address and is destroyed at the end of this statement, so even
  // a temporary list passed by the caller outlives it.
  internal::PropertyWalker({}, &ignoreProperties).AssertPublicPropertiesEqualCore(expected, actual, {});
}

void UnitTestingHelper::AssertPublicPropertiesEqual(const Object& expected, const Object& actual,
                                                    const IgnoreProperties& ignoreProperties,
                                                    const std::string& message) {
  internal::PropertyWalker(message, &ignoreProperties).AssertPublicPropertiesEqualCore(expected, actual, {});
}

}  // namespace Valdra::Common::Toolkit::UnitTest
