// PropertyComparisonExclusionTypeAction: which objects an exclusion covers.
#pragma once

#include <cstdint>

namespace Valdra::Common::Toolkit::UnitTest {

enum class PropertyComparisonExclusionTypeAction : std::int32_t {
  // Objects whose run-time type is exactly the exclusion's TargetType.
  MatchExactType = 0,
  // Objects of TargetType and of every type derived from it.
  MatchTypeAndDerivedTypes = 1,
};

}  // namespace Valdra::Common::Toolkit::UnitTest
