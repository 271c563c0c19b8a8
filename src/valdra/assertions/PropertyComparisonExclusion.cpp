/*
 * Builds exclusions, with the two-argument constructor delegating to the three-argument one so
 * that the members are set in one place.
 */
#include "valdra/assertions/PropertyComparisonExclusion.h"

namespace Valdra::Common::Toolkit::UnitTest {

PropertyComparisonExclusion::PropertyComparisonExclusion(const Platform::Reflection::Type& type,
                                                         std::string propertyName)
    : PropertyComparisonExclusion(type, std::move(propertyName),
                                  PropertyComparisonExclusionTypeAction::MatchExactType) {}

// Only the address of the type is kept, so the Type object must outlive the exclusion and its
// copies.
PropertyComparisonExclusion::PropertyComparisonExclusion(const Platform::Reflection::Type& type,
                                                         std::string propertyName,
                                                         PropertyComparisonExclusionTypeAction typeAction)
    : ignorePropertyName_(std::move(propertyName)), targetType_(&type), typeAction_(typeAction) {}

}  // namespace Valdra::Common::Toolkit::UnitTest
