/*
 * Looks a property up by a linear, case-insensitive search; operator[] builds on Find and turns
 * its null result into an exception.
 */
#include "valdra/platform/management/PropertyDataCollection.h"

#include <string>

#include "valdra/platform/management/ManagementException.h"
#include "valdra/platform/management/internal/Names.h"

namespace Valdra::Common::Toolkit::Platform::Management {

const PropertyData& PropertyDataCollection::operator[](std::string_view name) const {
  if (const PropertyData* property = Find(name)) return *property;
  throw ManagementException("Not found: there is no property named '" + std::string(name) + "'.");
}

// The first match wins. The pointer refers into properties_, so it must not outlive this
// collection.
const PropertyData* PropertyDataCollection::Find(std::string_view name) const noexcept {
  for (const PropertyData& property : properties_) {
    if (internal::NamesEqual(property.Name(), name)) return &property;
  }
  return nullptr;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management
