// ManagementObject: one instance of a management class, such as one network
// adapter, with its properties read when the instances were enumerated.
//
//   for (const ManagementObject& adapter : adapters.GetInstances()) {
//     std::optional<std::string> mac = adapter["MACAddress"].ToText();
//     ...
//   }
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "valdra/platform/management/PropertyDataCollection.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementObject {
 public:
  ManagementObject(std::string className, std::vector<PropertyData> properties)
      : className_(std::move(className)), properties_(std::move(properties)) {}

  // ClassName: the name of the management class this is an instance of.
  const std::string& ClassName() const noexcept { return className_; }

  // operator[]: the value of the property called `name` (ASCII case
  // ignored). Throws ManagementException ("not found") for a name the class
  // does not have. Cost: O(number of properties).
  const ManagementValue& operator[](std::string_view name) const { return properties_[name].Value(); }

  // Properties: all properties, in the order the class defines them;
  // Properties()[name].Value() is the same as (*this)[name].
  const PropertyDataCollection& Properties() const noexcept { return properties_; }

 private:
  std::string className_;
  PropertyDataCollection properties_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
