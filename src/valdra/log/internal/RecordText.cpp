#include "valdra/log/internal/RecordText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Log::internal {
namespace {

constexpr std::string_view kInnerMarker = "\n ---> ";

void AppendChain(std::string& text, const std::exception& ex);

// Appends the exception held by `inner`, which need not be a std::exception.
void AppendNested(std::string& text, const std::exception_ptr& inner) {
  try {
    std::rethrow_exception(inner);
  } catch (const std::exception& nested) {
    text += kInnerMarker;
    AppendChain(text, nested);
  } catch (...) {
    text += kInnerMarker;
    text += "(an exception not derived from std::exception)";
  }
}

void AppendChain(std::string& text, const std::exception& ex) {
  text += RecordText::TypeName(ex);
  text += ": ";
  const auto* platform = dynamic_cast<const Platform::Exception*>(&ex);
  if (platform != nullptr) {
    text += platform->Message();
    if (const auto& trace = platform->StackTrace(); trace.has_value()) {
      text += '\n';
      text += *trace;
    }
    if (const auto& inner = platform->InnerException(); inner != nullptr) {
      text += kInnerMarker;
      AppendChain(text, *inner);
      return;
    }
  } else {
    text += ex.what();
  }
  if (const auto* nested = dynamic_cast<const std::nested_exception*>(&ex); nested != nullptr && nested->nested_ptr()) {
    AppendNested(text, nested->nested_ptr());
  }
}

}  // namespace

std::string RecordText::Compose(std::string_view logMsg, const std::exception* ex) {
  std::string text(logMsg);
  if (ex != nullptr) {
    text += '\n';
    AppendChain(text, *ex);
  }
  return text;
}

std::string RecordText::TypeName(const std::exception& ex) {
  const char* const mangled = typeid(ex).name();
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                              &std::free);
  std::string name = status == 0 && demangled != nullptr ? demangled.get() : mangled;

  constexpr std::string_view kNestedWrapper = "std::_Nested_exception<";
  if (name.starts_with(kNestedWrapper) && name.ends_with('>')) {
    name = name.substr(kNestedWrapper.size(), name.size() - kNestedWrapper.size() - 1);
  }

  std::string dotted;
  dotted.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted.push_back('.');
      ++i;
    } else {
      dotted.push_back(name[i]);
    }
  }
  return dotted;
}

}  // namespace Valdra::Common::Toolkit::Log::internal
