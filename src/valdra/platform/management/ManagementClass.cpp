/*
 * Resolves a class name to a provider and lets that provider read the instances from the scope.
 * The constructors only store their arguments, so an unknown name goes unnoticed until
 * GetInstances looks it up.
 */
#include "valdra/platform/management/ManagementClass.h"

#include "valdra/platform/management/ManagementException.h"
#include "valdra/platform/management/internal/ManagementProviders.h"

namespace Valdra::Common::Toolkit::Platform::Management {

ManagementClass::ManagementClass(std::string className)
    : scope_(ManagementScope::LocalMachine()), className_(std::move(className)) {}

ManagementClass::ManagementClass(ManagementScope scope, std::string className)
    : scope_(std::move(scope)), className_(std::move(className)) {}

ManagementObjectCollection ManagementClass::GetInstances() const {
  const internal::ManagementProvider* provider = internal::FindProvider(className_);
  if (provider == nullptr) {
    throw ManagementException("Not found: there is no management class named '" + className_ + "'.");
  }
  // The collection takes over the list the provider built and shares it with its copies and
  // enumerators, so later queries do not alter it.
  return ManagementObjectCollection(provider->enumerate(scope_));
}

std::vector<std::string> ManagementClass::GetClassNames() {
  std::vector<std::string> names;
  for (const internal::ManagementProvider& provider : internal::Providers()) names.emplace_back(provider.className);
  return names;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management
