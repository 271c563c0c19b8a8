// PropertyData: one named property of a management object and its value.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <utility>

#include "valdra/platform/management/ManagementValue.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT PropertyData {
 public:
  PropertyData(std::string name, ManagementValue value) : name_(std::move(name)), value_(std::move(value)) {}

  const std::string& Name() const noexcept { return name_; }
  const ManagementValue& Value() const noexcept { return value_; }

 private:
  std::string name_;
  ManagementValue value_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
