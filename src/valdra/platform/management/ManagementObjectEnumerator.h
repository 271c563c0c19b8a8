// ManagementObjectEnumerator: walks the instances of a
// ManagementObjectCollection one by one.
//
//   ManagementObjectEnumerator e = instances.GetEnumerator();
//   while (e.MoveNext()) Use(e.Current());
//   // released here, or earlier by e.Dispose()
//
// The enumerator shares the collection's instances, so it stays valid when
// the collection itself goes away; Dispose, or the destructor, lets go of
// them.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "valdra/platform/management/ManagementObject.h"

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementObjectEnumerator {
 public:
  explicit ManagementObjectEnumerator(std::shared_ptr<const std::vector<ManagementObject>> instances) noexcept
      : instances_(std::move(instances)) {}

  // MoveNext: advances to the next instance; false once past the last one,
  // and always false after Dispose. Cost: O(1).
  bool MoveNext() noexcept;

  // Current: the instance the enumerator stands on. Throws
  // ManagementException before the first MoveNext, after the last, and
  // after Dispose. The reference lives as long as the enumerator does not
  // move on or get disposed. Cost: O(1).
  const ManagementObject& Current() const;

  // Dispose: releases the enumerator's share of the instances. Calling it
  // again does nothing. Cost: O(1), or the instances' destruction when
  // nothing else shares them.
  void Dispose() noexcept;

 private:
  std::shared_ptr<const std::vector<ManagementObject>> instances_;
  std::size_t next_ = 0;  // index of Current() plus one; 0 before MoveNext
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
