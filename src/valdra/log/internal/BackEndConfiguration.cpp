#include "valdra/log/internal/BackEndConfiguration.h"

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/xml/domconfigurator.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "valdra/log/ValdraLogger.h"

namespace Valdra::Common::Toolkit::Log::internal {
namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::atomic<bool> BackEndConfiguration::shutDown_{false};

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
    log4cxx::xml::DOMConfigurator::configureAndWatch(hostFile.string(), ValdraLogger::ConfigWatchDelay.count());
    // log4cxx 1.0 stops its watchdog thread only from the destructor of its
    // own static state, and the thread, on its way out, uses log4cxx's
    // internal logging, which by then is no longer usable: the process
    // hangs at exit. Shutting the back end down from an exit handler,
    // registered after log4cxx's static state exists and so run before it
    // goes, stops the watchdog in time and flushes the appenders.
    std::atexit(ShutDownAtExit);
  });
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
