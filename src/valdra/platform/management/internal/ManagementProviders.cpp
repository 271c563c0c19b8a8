/*
 * Maps each management class name to the function that enumerates its instances, through one
 * constant table that both lookups read.
 */
#include "valdra/platform/management/internal/ManagementProviders.h"

#include "valdra/platform/management/internal/DiskDriveProvider.h"
#include "valdra/platform/management/internal/Names.h"
#include "valdra/platform/management/internal/NetworkAdapterProvider.h"
#include "valdra/platform/management/internal/ProcessorProvider.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

// A new class takes one row here. Names must differ by more than ASCII case, because FindProvider
// returns the first match.
constexpr ManagementProvider kProviders[] = {
    {NetworkAdapterProvider::kClassName, &NetworkAdapterProvider::Enumerate},
    {DiskDriveProvider::kClassName, &DiskDriveProvider::Enumerate},
    {ProcessorProvider::kClassName, &ProcessorProvider::Enumerate},
};

}  // namespace

std::span<const ManagementProvider> Providers() noexcept { return kProviders; }

// The result points into the static table, so it stays valid and the caller must not free it.
const ManagementProvider* FindProvider(std::string_view className) noexcept {
  for (const ManagementProvider& provider : kProviders) {
    if (NamesEqual(provider.className, className)) return &provider;
  }
  return nullptr;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
