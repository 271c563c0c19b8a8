#include "valdra/platform/management/ManagementScope.h"

#include <system_error>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::Management {

// Takes the private constructor, which skips the directory check.
ManagementScope ManagementScope::LocalMachine() { return ManagementScope(std::filesystem::path("/"), true); }

ManagementScope::ManagementScope(std::filesystem::path root) : root_(std::move(root)), localMachine_(false) {
  std::error_code error;
  // With the error_code overload a root that cannot be examined counts as no directory, so the
  // caller gets ArgumentException instead of a filesystem_error.
  if (root_.empty() || !std::filesystem::is_directory(root_, error)) {
    throw ArgumentException("The root of a management scope must be an existing directory.", "root");
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::Management
