#include "valdra/sundry/StringHelper.h"

#include <charconv>
#include <cstdint>

namespace Valdra::Common::Toolkit::Sundry {

namespace {

constexpr bool IsAsciiWhiteSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The value of `text` by the rules of the header, or none.
std::optional<std::int32_t> ParseInt32(std::string_view text) noexcept {
  while (!text.empty() && IsAsciiWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiWhiteSpace(text.back())) text.remove_suffix(1);
  // from_chars takes '-' but not '+', and would take a sign after a '+':
  // check the form here and hand it only a '-' or digits.
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!IsAsciiDigit(c)) return std::nullopt;
  }
  if (text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool StringHelper::IsInteger(std::optional<std::string_view> text) noexcept {
  return text.has_value() && ParseInt32(*text).has_value();
}

bool StringHelper::IsInteger(const char* text) noexcept {
  return text != nullptr && IsInteger(std::string_view(text));
}

bool StringHelper::IsPositiveInteger(std::optional<std::string_view> text) noexcept {
  if (!text.has_value()) return false;
  const std::optional<std::int32_t> value = ParseInt32(*text);
  return value.has_value() && *value > 0;
}

bool StringHelper::IsPositiveInteger(const char* text) noexcept {
  return text != nullptr && IsPositiveInteger(std::string_view(text));
}

}  // namespace Valdra::Common::Toolkit::Sundry
