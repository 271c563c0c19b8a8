/*
 * Converts a property value to text by visiting the variant, and builds the error that As raises
 * when the held type is not the requested one.
 */
#include "valdra/platform/management/ManagementValue.h"

#include "valdra/platform/management/ManagementException.h"

namespace Valdra::Common::Toolkit::Platform::Management {

std::optional<std::string> ManagementValue::ToText() const {
  struct Visitor {
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(bool value) const { return value ? "True" : "False"; }
    std::optional<std::string> operator()(std::uint64_t value) const { return std::to_string(value); }
    std::optional<std::string> operator()(const std::string& value) const { return value; }
    std::optional<std::string> operator()(const StringArray& values) const {
      std::string text;
      for (const std::string& value : values) {
        if (!text.empty()) text += ',';
        text += value;
      }
      // An empty list gives an empty text, not nullopt, so it stays distinct from a null value.
      return text;
    }
  };
  return std::visit(Visitor{}, value_);
}

void ManagementValue::ThrowTypeMismatch() const {
  // Indexed by the variant's index(), so the order must follow the alternatives of value_; a new
  // alternative needs an entry here.
  static constexpr const char* kTypeNames[] = {"null", "a boolean", "a number", "a text", "a list of texts"};
  throw ManagementException(std::string("Type mismatch: the property value is ") + kTypeNames[value_.index()] + ".");
}

}  // namespace Valdra::Common::Toolkit::Platform::Management
