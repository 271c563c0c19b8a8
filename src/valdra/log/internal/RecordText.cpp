#include "valdra/log/internal/RecordText.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Log::internal {
namespace {

constexpr std::string_view kInnerMarker = "\n ---> ";

// Appends `ex` and its chain, link by link in a loop: a chain may be far
// longer than the stack is deep. The chain follows InnerException() for the
// library's exceptions and nested_ptr() for std::nested_exception.
void AppendChain(std::string& text, const std::exception& ex) {
  const std::exception* current = &ex;
  // Owners of the link being written once the walk has left the outer
  // exception's own members: a nested exception lives in its exception_ptr.
  std::shared_ptr<const Platform::Exception> innerOwner;
  std::exception_ptr nestedOwner;
  while (current != nullptr) {
    text += RecordText::TypeName(*current);
    text += ": ";
    const auto* platform = dynamic_cast<const Platform::Exception*>(current);
    if (platform != nullptr) {
      text += platform->Message();
      if (const auto& trace = platform->StackTrace(); trace.has_value()) {
        text += '\n';
        text += *trace;
      }
      if (std::shared_ptr<const Platform::Exception> inner = platform->InnerException(); inner != nullptr) {
        text += kInnerMarker;
        current = inner.get();
        innerOwner = std::move(inner);
        continue;
      }
    } else {
      text += current->what();
    }
    const auto* nested = dynamic_cast<const std::nested_exception*>(current);
    if (nested == nullptr || !nested->nested_ptr()) break;
    std::exception_ptr held = nested->nested_ptr();
    text += kInnerMarker;
    current = nullptr;
    try {
      std::rethrow_exception(held);
    } catch (const std::exception& caught) {
      // The object rethrown is the one `held` keeps alive.
      current = &caught;
    } catch (...) {
      text += "(an exception not derived from std::exception)";
    }
    nestedOwner = std::move(held);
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
  // The same name the fault details carry: the type registry's FullName.
  std::string name = Platform::Reflection::Type::FromTypeInfo(typeid(ex)).FullName();
  // std::throw_with_nested wraps the thrown type; name the type itself.
  constexpr std::string_view kNestedWrapper = "std._Nested_exception<";
  if (name.starts_with(kNestedWrapper) && name.ends_with('>')) {
    name = name.substr(kNestedWrapper.size(), name.size() - kNestedWrapper.size() - 1);
  }
  return name;
}

}  // namespace Valdra::Common::Toolkit::Log::internal
