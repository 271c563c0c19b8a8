#include "valdra/log/internal/BackEndConfiguration.h"

#include <fcntl.h>
#include <unistd.h>

#include <log4cxx/helpers/loglog.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/xml/domconfigurator.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "valdra/log/ValdraLogger.h"

namespace Valdra::Common::Toolkit::Log::internal {
namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// OpenError: 0 when `path` can be opened for reading now, else the errno.
int OpenError(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// The pending retry of the host file; guarded by its mutex.
struct PendingHost {
  std::mutex mutex;
  std::filesystem::path file;
  bool watched = false;  // configureAndWatch ran (its watchdog exists)
  std::chrono::steady_clock::time_point nextTry;
};

PendingHost& Pending() {
  static PendingHost* const pending = new PendingHost;  // used by code that logs during exit
  return *pending;
}

}  // namespace

std::atomic<bool> BackEndConfiguration::shutDown_{false};
std::atomic<bool> BackEndConfiguration::retryPending_{false};

void BackEndConfiguration::EnsureConfigured() {
  static std::once_flag once;
  std::call_once(once, [] {
    // log4cxx builds its own static state on first use. Doing that here, once,
    // orders it before every other thread's first logger instead of leaving
    // it to log4cxx's lazy statics, which ThreadSanitizer cannot see into
    // (the library is not instrumented) when server threads log at once.
    (void)log4cxx::Logger::getRootLogger();
    const std::filesystem::path hostFile = HostConfigFile();
    // A missing host file leaves log4cxx to its own default configuration
    // rather than having its watchdog report the missing file on standard
    // error at every start.
    if (!IsRegularFile(hostFile)) return;
    ConfigureHost(hostFile);
  });
}

// ConfigureHost: configures from the existing host file and watches it; when
// it cannot be opened for want of descriptors, leaves a retry pending.
void BackEndConfiguration::ConfigureHost(const std::filesystem::path& hostFile) {
  PendingHost& pending = Pending();
  std::lock_guard lock(pending.mutex);
  int error = OpenError(hostFile);
  if (!OutOfDescriptors(error)) {
    if (!pending.watched) {
      pending.watched = true;
      const auto status =
          log4cxx::xml::DOMConfigurator::configureAndWatch(hostFile.string(), ValdraLogger::ConfigWatchDelay.count());
      // log4cxx 1.0 stops its watchdog thread only from the destructor of
      // its own static state, and the thread, on its way out, uses
      // log4cxx's internal logging, which by then is no longer usable: the
      // process hangs at exit. Shutting the back end down from an exit
      // handler, registered after log4cxx's static state exists and so run
      // before it goes, stops the watchdog in time and flushes the
      // appenders.
      std::atexit(ShutDownAtExit);
      if (status == log4cxx::spi::ConfigurationStatus::Configured) return;
    } else if (log4cxx::xml::DOMConfigurator::configure(hostFile.string()) ==
               log4cxx::spi::ConfigurationStatus::Configured) {
      return;
    }
    // Not applied: a malformed file (reported by log4cxx; the watch applies
    // it once mended), or descriptors ran out between the two opens.
    error = OpenError(hostFile);
    if (!OutOfDescriptors(error)) return;
  }
  if (!retryPending_.load(std::memory_order_relaxed)) {
    log4cxx::helpers::LogLog::warn(LOG4CXX_STR("The host configuration file [") + hostFile.string() +
                                   LOG4CXX_STR("] cannot be opened now (") + std::strerror(error) +
                                   LOG4CXX_STR("): it is tried again at later records until it applies."));
  }
  pending.file = hostFile;
  pending.nextTry = std::chrono::steady_clock::now() + ValdraLogger::ConfigWatchDelay;
  retryPending_.store(true, std::memory_order_relaxed);
}

void BackEndConfiguration::Retry() noexcept {
  PendingHost& pending = Pending();
  std::filesystem::path file;
  {
    // One thread tries; records of others meanwhile go on as they are.
    std::unique_lock lock(pending.mutex, std::try_to_lock);
    if (!lock || !retryPending_.load(std::memory_order_relaxed) || IsShutDown()) return;
    if (std::chrono::steady_clock::now() < pending.nextTry) return;
    retryPending_.store(false, std::memory_order_relaxed);
    file = pending.file;
  }
  try {
    ConfigureHost(file);
    if (!retryPending_.load(std::memory_order_relaxed)) {
      log4cxx::helpers::LogLog::warn(LOG4CXX_STR("The host configuration file [") + file.string() +
                                     LOG4CXX_STR("] is applied now."));
    }
  } catch (...) {
    // A record must not fail for the back end's configuration.
  }
}

void BackEndConfiguration::ShutDownAtExit() noexcept {
  // log4cxx cannot serve loggers after its shutdown, so the facade drops
  // what later exit code (static destructors) still writes.
  shutDown_.store(true, std::memory_order_relaxed);
  try {
    log4cxx::LogManager::shutdown();
  } catch (...) {
    // Nothing can be reported or recovered this late in the process.
  }
}

void BackEndConfiguration::ConfigureOnce(const std::filesystem::path& path) {
  if (IsShutDown() || !IsRegularFile(path)) return;
  EnsureConfigured();
  log4cxx::xml::DOMConfigurator::configure(path.string());
}

std::filesystem::path BackEndConfiguration::HostConfigFile() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return {};
  executable += ".config";
  return executable;
}

}  // namespace Valdra::Common::Toolkit::Log::internal
