/*
 * Works out how many connections fit under the descriptor limit by counting the entries of
 * /proc/self/fd, and keeps one descriptor on /dev/null that can be closed and opened again. The
 * value -1 in descriptor_ means none is held, so a repeated Release or Hold does nothing.
 */
#include "valdra/platform/servicemodel/channels/internal/DescriptorReserve.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// OpenDescriptors: the entries of /proc/self/fd, less the one the listing
// itself holds; 0 when it cannot be read.
std::size_t OpenDescriptors() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    ++count;
  }
  return count > 0 ? count - 1 : 0;
}

}  // namespace

DescriptorReserve::Fit DescriptorReserve::FitConnectionLimit(std::size_t maxConnections) {
  Fit fit{maxConnections, 0, OpenDescriptors()};
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return fit;
  fit.softLimit = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t taken = fit.open + KeptForProcess;
  // With a soft limit of 1,024 and 40 descriptors open, taken is 72 and room 952, so 1,000
  // connections become 952. The comparison comes first because the unsigned subtraction would wrap
  // around if taken were the larger.
  const std::size_t room = fit.softLimit > taken ? fit.softLimit - taken : 1;
  if (room < fit.connections) fit.connections = room;
  return fit;
}

DescriptorReserve::DescriptorReserve() noexcept { Hold(); }

DescriptorReserve::~DescriptorReserve() { Release(); }

bool DescriptorReserve::Release() noexcept {
  if (descriptor_ < 0) return false;
  ::close(descriptor_);
  descriptor_ = -1;
  return true;
}

void DescriptorReserve::Hold() noexcept {
  if (descriptor_ < 0) descriptor_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
