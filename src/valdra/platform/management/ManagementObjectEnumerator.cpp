/*
 * Steps a one-based position through the shared instances: zero is before the first one, size plus
 * one is past the last.
 */
#include "valdra/platform/management/ManagementObjectEnumerator.h"

#include "valdra/platform/management/ManagementException.h"

namespace Valdra::Common::Toolkit::Platform::Management {

bool ManagementObjectEnumerator::MoveNext() noexcept {
  // The position stops at size plus one; with two instances next_ goes 1, 2, 3 and stays at 3.
  if (!instances_ || next_ > instances_->size()) return false;
  ++next_;
  return next_ <= instances_->size();
}

const ManagementObject& ManagementObjectEnumerator::Current() const {
  if (!instances_) throw ManagementException("The enumerator has been disposed.");
  if (next_ == 0 || next_ > instances_->size()) {
    throw ManagementException("The enumerator does not stand on an instance.");
  }
  return (*instances_)[next_ - 1];
}

void ManagementObjectEnumerator::Dispose() noexcept { instances_.reset(); }

}  // namespace Valdra::Common::Toolkit::Platform::Management
