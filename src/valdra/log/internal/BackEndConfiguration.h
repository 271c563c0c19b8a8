// BackEndConfiguration: when and from which file log4cxx is configured.
//
// The first logger the facade obtains triggers EnsureConfigured, which
// configures log4cxx from the host application's configuration file and
// keeps watching it. A host file that exists but cannot be opened then (no
// descriptor free, as in a server flooded with connections) is reported on
// standard error and tried again by RetryIfDue at later records, at most
// once per ConfigWatchDelay, until it applies: log4cxx's watch would only
// look at it again once it changes. Everything here is thread-safe.
#pragma once

#include <atomic>
#include <filesystem>

namespace Valdra::Common::Toolkit::Log::internal {

class BackEndConfiguration {
 public:
  BackEndConfiguration() = delete;

  // EnsureConfigured: runs the first-use configuration once per process;
  // later calls cost one atomic load.
  static void EnsureConfigured();

  // ConfigureOnce: if a regular file exists at path, configures log4cxx
  // from it as XML, after the first-use configuration, without watching it;
  // otherwise, or once the back end has been shut down, does nothing.
  static void ConfigureOnce(const std::filesystem::path& path);

  // HostConfigFile: the running executable's path with ".config" appended,
  // or empty when /proc/self/exe cannot be read.
  static std::filesystem::path HostConfigFile();

  // RetryIfDue: applies a host file that could not be opened at first use,
  // when one is pending and ConfigWatchDelay has passed since the last try.
  // Cost when none is pending: one relaxed atomic load.
  static void RetryIfDue() noexcept {
    if (retryPending_.load(std::memory_order_relaxed)) Retry();
  }

  // IsShutDown: true once the back end has been shut down at exit; records
  // are dropped from then on. Cost: one relaxed atomic load.
  static bool IsShutDown() noexcept { return shutDown_.load(std::memory_order_relaxed); }

 private:
  static void ShutDownAtExit() noexcept;
  static void ConfigureHost(const std::filesystem::path& hostFile);
  static void Retry() noexcept;

  static std::atomic<bool> shutDown_;
  static std::atomic<bool> retryPending_;
};

}  // namespace Valdra::Common::Toolkit::Log::internal
