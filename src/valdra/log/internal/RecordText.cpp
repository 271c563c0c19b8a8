#include "valdra/log/internal/RecordText.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Type.h"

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
