#include "valdra/platform/Exception.h"

#include <tuple>
#include <unordered_map>

#include "valdra/platform/FunctionSignature.h"
#include "valdra/platform/internal/ActivationScope.h"
#include "valdra/platform/internal/LinkRelease.h"

namespace Valdra::Common::Toolkit::Platform {

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException, SourceLocation raisedAt)
    : message_(std::move(message)),
      stackTrace_(internal::ActivationScope::Active() ? std::nullopt : FormatStackTrace(raisedAt)),
      innerException_(std::move(innerException)) {}

// An inner chain of any length is destroyed in a loop, not by recursion.
Exception::~Exception() { internal::LinkRelease<Exception>::Release(innerException_); }

const char* Exception::what() const noexcept { return message_.c_str(); }

std::shared_ptr<const Exception> Exception::CaptureCurrent() {
  auto current = std::make_shared<std::exception_ptr>(std::current_exception());
  if (!*current) return nullptr;
  try {
    std::rethrow_exception(*current);
  } catch (const Exception& error) {
    // The rethrown object is the one the exception_ptr holds; the aliasing
    // pointer keeps that holder alive.
    return std::shared_ptr<const Exception>(current, &error);
  } catch (...) {
  }
  return nullptr;
}

namespace {

// The text of one raising site: "   at Scope::Name(parameters) in file:line N".
std::string FormatSite(const SourceLocation& location) {
  const FunctionSignature signature = FunctionSignature::Parse(location.FunctionName());
  std::string text = "   at ";
  const std::string scope = signature.DottedScope();
  if (!scope.empty()) text += scope + "::";
  text += signature.Name();
  text += "(" + signature.Parameters() + ")";
  text += " in ";
  text += location.FileName();
  text += ":line " + std::to_string(location.Line());
  return text;
}

// The stack-trace texts of the sites this thread raised at, so that a site
// that raises again (a service's fault, call after call) does not parse its
// function's signature again. Keyed by the location's pointers; the names
// are kept and compared as well, as a pointer may be reused by another
// text once a shared library is unloaded. Bounded: a thread that raises at
// very many sites starts over.
class RaisingSiteTexts {
 public:
  const std::string* Find(const SourceLocation& location) const {
    const auto found = texts_.find(Key(location));
    if (found == texts_.end()) return nullptr;
    const Entry& entry = found->second;
    if (entry.function != location.FunctionName() || entry.file != location.FileName()) return nullptr;
    return &entry.text;
  }

  void Add(const SourceLocation& location, const std::string& text) {
    if (texts_.size() >= MaxSites) texts_.clear();
    texts_.insert_or_assign(Key(location), Entry{location.FunctionName(), location.FileName(), text});
  }

 private:
  static constexpr std::size_t MaxSites = 1024;
  using SiteKey = std::tuple<const char*, const char*, std::uint_least32_t>;
  struct KeyHash {
    std::size_t operator()(const SiteKey& key) const noexcept {
      const std::size_t a = std::hash<const void*>()(std::get<0>(key));
      const std::size_t b = std::hash<const void*>()(std::get<1>(key));
      return a ^ (b * 31) ^ (static_cast<std::size_t>(std::get<2>(key)) << 1);
    }
  };
  struct Entry {
    std::string function;
    std::string file;
    std::string text;
  };
  static SiteKey Key(const SourceLocation& location) noexcept {
    return {location.FunctionName(), location.FileName(), location.Line()};
  }
  std::unordered_map<SiteKey, Entry, KeyHash> texts_;
};

}  // namespace

std::optional<std::string> Exception::FormatStackTrace(const SourceLocation& location) {
  if (!location.IsKnown()) return std::nullopt;
  thread_local RaisingSiteTexts known;
  if (const std::string* text = known.Find(location)) return *text;
  std::string text = FormatSite(location);
  known.Add(location, text);
  return text;
}


}  // namespace Valdra::Common::Toolkit::Platform
