#include "valdra/log/internal/LoggerCache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

std::size_t Mix(const void* first, const void* second) noexcept {
  constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;
  const std::uint64_t x = (reinterpret_cast<std::uintptr_t>(first) ^ (reinterpret_cast<std::uintptr_t>(second) * kGolden)) * kGolden;
  return static_cast<std::size_t>(x ^ (x >> 29));
}

struct CallSiteHash {
  std::size_t operator()(const CallSite& site) const noexcept { return Mix(site.function, site.defaultName); }
};

thread_local NameTable<const log4cxx::LoggerPtr*> byName;
thread_local std::unordered_map<CallSite, const log4cxx::LoggerPtr*, CallSiteHash> byCallSite;

// In front of the two tables, each thread keeps a small direct-mapped memo
// keyed by addresses: the text of a name (a literal keeps its address) and
// a call site. A hit costs a multiply, a load and a compare, instead of
// hashing the name and dividing by the table's size; a collision merely
// refills the slot from the tables. The slots are plain data, so they need
// no per-thread construction or destruction.
constexpr std::size_t kMemoSlots = 64;  // a power of two
constexpr int kMemoShift = 58;          // 64 - log2(kMemoSlots)

std::size_t MemoSlot(const void* first, const void* second) noexcept {
  return static_cast<std::size_t>(
      ((reinterpret_cast<std::uintptr_t>(first) ^ (reinterpret_cast<std::uintptr_t>(second) << 1)) *
       0x9e3779b97f4a7c15ULL) >>
      kMemoShift);
}

struct NameMemo {
  const char* text;
  std::size_t size;
  const std::string* name;  // the table's key, checked so that a reused address is not mistaken
  const log4cxx::LoggerPtr* logger;
};

struct CallSiteMemo {
  CallSite site;
  const log4cxx::LoggerPtr* logger;
};

thread_local NameMemo nameMemo[kMemoSlots];
thread_local CallSiteMemo callSiteMemo[kMemoSlots];

}  // namespace

const log4cxx::LoggerPtr& LoggerCache::ForName(std::string_view name) {
  NameMemo& memo = nameMemo[MemoSlot(name.data(), nullptr)];
  if (memo.logger != nullptr && memo.text == name.data() && memo.size == name.size() &&
      std::memcmp(memo.name->data(), name.data(), name.size()) == 0) {
    return *memo.logger;
  }
  auto found = byName.find(name);
  if (found == byName.end()) found = byName.try_emplace(std::string(name), &Obtain(name)).first;
  memo = NameMemo{name.data(), name.size(), &found->first, found->second};
  return *found->second;
}

const log4cxx::LoggerPtr& LoggerCache::ForCaller(const Platform::SourceLocation& caller, std::string_view defaultName) {
  const CallSite site{caller.FunctionName(), defaultName.data()};
  CallSiteMemo& memo = callSiteMemo[MemoSlot(site.function, site.defaultName)];
  if (memo.logger != nullptr && memo.site == site) return *memo.logger;
  auto found = byCallSite.find(site);
  if (found == byCallSite.end()) found = byCallSite.try_emplace(site, &ForName(CallerLoggerName(caller, defaultName))).first;
  memo = CallSiteMemo{site, found->second};
  return *found->second;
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
