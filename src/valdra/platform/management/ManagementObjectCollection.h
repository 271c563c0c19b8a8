// ManagementObjectCollection: the instances of a management class that
// ManagementClass::GetInstances found, with their count.
//
// The instances are read once, when GetInstances runs, and do not change
// afterwards. Copies of a collection share them.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"
#include "valdra/platform/management/ManagementObjectEnumerator.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementObjectCollection {
 public:
  explicit ManagementObjectCollection(std::vector<ManagementObject> instances)
      : instances_(std::make_shared<const std::vector<ManagementObject>>(std::move(instances))) {}

  // Count: the number of instances. Cost: O(1).
  std::size_t Count() const noexcept { return instances_->size(); }

  // GetEnumerator: an enumerator standing before the first instance.
  // Cost: O(1).
  ManagementObjectEnumerator GetEnumerator() const noexcept { return ManagementObjectEnumerator(instances_); }

  // Range-for over the instances, in class order.
  auto begin() const noexcept { return instances_->begin(); }
  auto end() const noexcept { return instances_->end(); }

 private:
  std::shared_ptr<const std::vector<ManagementObject>> instances_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
