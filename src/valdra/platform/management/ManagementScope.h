// ManagementScope: the machine whose management data a query reads.
//
// Linux has no management service, so the management classes read the
// facts from the kernel's files and a few system calls. A scope says where:
//
//   - ManagementScope::LocalMachine(): the running machine. The classes
//     read /sys and /proc, ask the kernel for the interface addresses
//     (getifaddrs) and run the processor's CPUID instruction.
//   - ManagementScope(root): a machine described by files only, a
//     directory laid out like the root of a Linux file system
//     (root/sys/class/net, root/sys/block, root/proc/cpuinfo, ...). Nothing
//     of the running machine is consulted, which is what tests with a
//     fixture tree and diagnostics of a saved tree need.
//
// docs/sundry.md lists which files each class reads.
#pragma once

#include "valdra/ToolkitExport.h"

#include <filesystem>

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementScope {
 public:
  // LocalMachine: the running machine. Cost: O(1).
  static ManagementScope LocalMachine();

  // ManagementScope: a machine described by the files under `root`. Throws
  // ArgumentException (parameter "root") when `root` is not an existing
  // directory. Cost: one file-system lookup.
  explicit ManagementScope(std::filesystem::path root);

  // Root: the directory that stands for "/".
  const std::filesystem::path& Root() const noexcept { return root_; }
  // IsLocalMachine: whether queries may also use the running machine's
  // system calls and processor (true only for LocalMachine()).
  bool IsLocalMachine() const noexcept { return localMachine_; }

 private:
  ManagementScope(std::filesystem::path root, bool localMachine) noexcept
      : root_(std::move(root)), localMachine_(localMachine) {}

  std::filesystem::path root_;
  bool localMachine_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
