// The table of management classes: each class name with the function that
// reads its instances from a scope.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"
#include "valdra/platform/management/ManagementScope.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

struct ManagementProvider {
  std::string_view className;
  std::vector<ManagementObject> (*enumerate)(const ManagementScope& scope);
};

std::span<const ManagementProvider> Providers() noexcept;
// FindProvider: the provider of `className` (ASCII case ignored), or null.
const ManagementProvider* FindProvider(std::string_view className) noexcept;

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
