// PropertyDataCollection: the properties of one management object, in the
// order its class defines them.
//
// Property names are matched without regard to ASCII case, as management
// names are: properties["macaddress"] finds "MACAddress".
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "valdra/platform/management/PropertyData.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT PropertyDataCollection {
 public:
  PropertyDataCollection() = default;
  explicit PropertyDataCollection(std::vector<PropertyData> properties) : properties_(std::move(properties)) {}

  // operator[]: the property called `name`. Throws ManagementException
  // ("not found") when the class has no such property. Cost: O(count).
  const PropertyData& operator[](std::string_view name) const;
  // Find: the property called `name`, or null. Cost: O(count).
  const PropertyData* Find(std::string_view name) const noexcept;

  std::size_t Count() const noexcept { return properties_.size(); }
  auto begin() const noexcept { return properties_.begin(); }
  auto end() const noexcept { return properties_.end(); }

 private:
  std::vector<PropertyData> properties_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
