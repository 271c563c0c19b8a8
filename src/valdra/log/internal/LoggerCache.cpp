#include "valdra/log/internal/LoggerCache.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "valdra/log/internal/BackEndConfiguration.h"
#include "valdra/platform/FunctionSignature.h"

namespace Valdra::Common::Toolkit::Log::internal {
namespace {

// Lets the tables be searched with a string_view, without building a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

template <typename Value>
using NameTable = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// The one handle per name that every thread's table points into. It is never
// destroyed, so that handles stay valid for code that logs during exit.
struct Keeper {
  std::mutex mutex;
  NameTable<log4cxx::LoggerPtr> loggers;
};

Keeper& TheKeeper() {
  static Keeper* const keeper = new Keeper;
  return *keeper;
}

const log4cxx::LoggerPtr& Obtain(std::string_view name) {
  Keeper& keeper = TheKeeper();
  {
    std::lock_guard lock(keeper.mutex);
    if (const auto found = keeper.loggers.find(name); found != keeper.loggers.end()) return found->second;
  }
  BackEndConfiguration::EnsureConfigured();
  std::string key(name);
  // The LogString form passes the UTF-8 name unchanged (the char form would
  // re-encode it from the C locale).
  log4cxx::LoggerPtr logger = log4cxx::Logger::getLoggerLS(key);
  std::lock_guard lock(keeper.mutex);
  return keeper.loggers.try_emplace(std::move(key), std::move(logger)).first->second;
}

// A call site is told by its function's name text, which the compiler emits
// once per function, and by the overload's default name.
struct CallSite {
  const char* function;
  const char* defaultName;
  bool operator==(const CallSite&) const = default;
};

struct CallSiteHash {
  std::size_t operator()(const CallSite& site) const noexcept {
    const std::size_t h = std::hash<const void*>{}(site.function);
    return h ^ (std::hash<const void*>{}(site.defaultName) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

thread_local NameTable<const log4cxx::LoggerPtr*> byName;
thread_local std::unordered_map<CallSite, const log4cxx::LoggerPtr*, CallSiteHash> byCallSite;

}  // namespace

const log4cxx::LoggerPtr& LoggerCache::ForName(std::string_view name) {
  if (const auto found = byName.find(name); found != byName.end()) return *found->second;
  const log4cxx::LoggerPtr& logger = Obtain(name);
  byName.try_emplace(std::string(name), &logger);
  return logger;
}

const log4cxx::LoggerPtr& LoggerCache::ForCaller(const Platform::SourceLocation& caller, std::string_view defaultName) {
  const CallSite site{caller.FunctionName(), defaultName.data()};
  if (const auto found = byCallSite.find(site); found != byCallSite.end()) return *found->second;
  const log4cxx::LoggerPtr& logger = ForName(CallerLoggerName(caller, defaultName));
  byCallSite.try_emplace(site, &logger);
  return logger;
}

std::string LoggerCache::CallerLoggerName(const Platform::SourceLocation& caller, std::string_view defaultName) {
  std::string name;
  try {
    name = Platform::FunctionSignature::Parse(caller.FunctionName()).DottedScope();
  } catch (...) {
    name.clear();  // the default name stands in, whatever went wrong
  }
  if (name.empty()) name = defaultName;
  return name;
}

}  // namespace Valdra::Common::Toolkit::Log::internal
