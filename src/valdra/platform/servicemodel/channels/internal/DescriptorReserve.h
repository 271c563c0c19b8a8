// DescriptorReserve: how a listener lives within the process's descriptor
// limit (RLIMIT_NOFILE), where every connection costs one descriptor.
//
//   - FitConnectionLimit, when the listener opens: the binding's
//     MaxConnections lowered, when need be, to what the soft limit leaves
//     after the descriptors already open and KeptForProcess more for the
//     rest of the process (log files, client connections, other files).
//     Without it, 1,024 idle connections exhaust the common soft limit of
//     1,024 before the listener can answer a 1,025th with 503.
//   - An instance: one descriptor held open, given up when accepting fails
//     for want of descriptors (several listeners, or other parts of the
//     process, share the limit), so that the waiting connection can still
//     be accepted and refused rather than left hanging in the backlog.
#pragma once

#include <cstddef>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class DescriptorReserve {
 public:
  static constexpr std::size_t KeptForProcess = 32;

  struct Fit {
    std::size_t connections;  // the effective limit
    std::size_t softLimit;    // RLIMIT_NOFILE's soft limit; 0: unlimited or unknown
    std::size_t open;         // descriptors open when it was worked out
  };
  // FitConnectionLimit: min(maxConnections, softLimit - open - KeptForProcess),
  // at least 1.
  static Fit FitConnectionLimit(std::size_t maxConnections);

  // Holds the reserve descriptor when one is free.
  DescriptorReserve() noexcept;
  ~DescriptorReserve();
  DescriptorReserve(const DescriptorReserve&) = delete;
  DescriptorReserve& operator=(const DescriptorReserve&) = delete;

  // Release: gives the descriptor up; false when none was held.
  bool Release() noexcept;
  // Hold: takes a descriptor again, when none is held and one is free.
  void Hold() noexcept;

 private:
  int descriptor_ = -1;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
