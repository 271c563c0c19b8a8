// ManagementValue: the value of one property of a management object.
//
// A value is null (the property has no value on this instance) or one of a
// boolean, an unsigned 64-bit number, a text or a list of texts.
//
//   const ManagementValue& up = adapter["IsUp"];
//   if (up.Is<bool>() && up.As<bool>()) ...
//   std::optional<std::string> text = disk["SerialNumber"].ToText();
#pragma once

#include "valdra/ToolkitExport.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Management {

class VALDRA_TOOLKIT_EXPORT ManagementValue {
 public:
  using StringArray = std::vector<std::string>;

  // A null value.
  ManagementValue() noexcept = default;
  template <std::same_as<bool> B>
  explicit ManagementValue(B value) noexcept : value_(static_cast<bool>(value)) {}
  explicit ManagementValue(std::uint64_t value) noexcept : value_(value) {}
  explicit ManagementValue(std::string value) noexcept : value_(std::move(value)) {}
  // A null pointer gives a null value.
  explicit ManagementValue(const char* value) {
    if (value != nullptr) value_ = std::string(value);
  }
  explicit ManagementValue(StringArray value) noexcept : value_(std::move(value)) {}

  // FromOptional: the value held by `value`, or null when it is empty.
  template <class T>
  static ManagementValue FromOptional(const std::optional<T>& value) {
    return value ? ManagementValue(*value) : ManagementValue();
  }

  bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(value_); }

  // Is: whether the value is a T, one of bool, std::uint64_t, std::string
  // and StringArray. Cost: O(1).
  template <class T>
  bool Is() const noexcept {
    return std::holds_alternative<T>(value_);
  }

  // As: the value as a T. Throws ManagementException ("type mismatch") when
  // it is null or of another type. Cost: O(1).
  template <class T>
  const T& As() const {
    if (const T* held = std::get_if<T>(&value_)) return *held;
    ThrowTypeMismatch();
  }

  // ToText: the text form of the value, none when null: "True" or "False",
  // a number in decimal, a text as it is, a list's items joined by ",".
  // Cost: O(length of the text).
  std::optional<std::string> ToText() const;

  friend bool operator==(const ManagementValue&, const ManagementValue&) = default;

 private:
  [[noreturn]] void ThrowTypeMismatch() const;

  std::variant<std::monostate, bool, std::uint64_t, std::string, StringArray> value_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management
