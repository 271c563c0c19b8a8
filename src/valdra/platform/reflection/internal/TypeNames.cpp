/*
 * Turns the compiler's mangled type names into dotted ones, splits those names, and writes times,
 * durations and floating-point values as text. A name is demangled first, then rewritten by plain
 * text substitution in Dotted. The splitting functions and the default-argument test work on the
 * dotted result, not on a name that still has "::". No function keeps state between calls.
 */
#include "valdra/platform/reflection/internal/TypeNames.h"

#include <cxxabi.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::Reflection::internal {
namespace {

// The search resumes after the inserted text, so a replacement is not scanned again. The searched
// text must not be empty, since an empty one matches at every position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Index of the last '.' outside angle brackets, or npos.
std::size_t LastSeparator(std::string_view name) {
  // Depth keeps dots inside template arguments out of the result: "std.vector<std.string>" gives
  // 3, the dot before "vector".
  int depth = 0;
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<')
      ++depth;
    else if (name[i] == '>' && depth > 0)
      --depth;
    else if (name[i] == '.' && depth == 0)
      last = i;
  }
  return last;
}

template <class T>
std::string Shortest(T value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "?";
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer.data(), end);
}

}  // namespace

std::string TypeNames::Demangle(const std::type_info& typeInfo) {
  int status = 0;
  // The demangler allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeInfo.name(), nullptr, nullptr, &status),
                                                   std::free);
  // A name that cannot be demangled is returned in its mangled form rather than as an error.
  if (status != 0 || demangled == nullptr) return typeInfo.name();
  return demangled.get();
}

std::string TypeNames::Dotted(std::string_view sourceName) {
  std::string name(sourceName);
  // The inline namespaces go first, because the table below spells its strings without them.
  ReplaceAll(name, "std::__cxx11::", "std::");
  ReplaceAll(name, "std::chrono::_V2::", "std::chrono::");
  static constexpr std::pair<std::string_view, std::string_view> kStrings[] = {
      {"std::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"},
      {"std::basic_string<wchar_t, std::char_traits<wchar_t>, std::allocator<wchar_t> >", "std::wstring"},
      {"std::basic_string<char8_t, std::char_traits<char8_t>, std::allocator<char8_t> >", "std::u8string"},
      {"std::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t> >", "std::u16string"},
      {"std::basic_string<char32_t, std::char_traits<char32_t>, std::allocator<char32_t> >", "std::u32string"},
      {"std::basic_string_view<char, std::char_traits<char> >", "std::string_view"},
      {"std::basic_string_view<wchar_t, std::char_traits<wchar_t> >", "std::wstring_view"},
  };
  // This must run before the two replacements that follow: the table's patterns still contain "::"
  // and "> >".
  for (const auto& [from, to] : kStrings) ReplaceAll(name, from, to);
  ReplaceAll(name, "::", ".");
  ReplaceAll(name, "> >", ">>");
  return name;
}

std::string TypeNames::FromTypeInfo(const std::type_info& typeInfo) { return Dotted(Demangle(typeInfo)); }

std::string TypeNames::GenericDefinition(const std::type_info& tagTypeInfo) {
  const std::string tag = Demangle(tagTypeInfo);
  // The first '<' and the last '>' enclose the tag's whole argument, so "Tag<std::vector>" yields
  // "std::vector" and then "std.vector". A name without brackets is dotted whole.
  const std::size_t open = tag.find('<');
  const std::size_t close = tag.rfind('>');
  if (open == std::string::npos || close == std::string::npos || close <= open) return Dotted(tag);
  return Dotted(std::string_view(tag).substr(open + 1, close - open - 1));
}

bool TypeNames::IsDefaultArgument(std::string_view fullName) {
  // The trailing '<' makes each prefix match a complete template name, so
  // "std.allocator_traits<int>" is not taken for an allocator.
  static constexpr std::string_view kDefaults[] = {"std.allocator<", "std.char_traits<", "std.less<",
                                                   "std.hash<",      "std.equal_to<",    "std.default_delete<"};
  for (std::string_view prefix : kDefaults) {
    if (fullName.starts_with(prefix)) return true;
  }
  return false;
}

std::string TypeNames::LastComponent(std::string_view fullName) {
  // "std.vector<std.string>" gives "vector<std.string>"; a name without a separator comes back
  // whole.
  const std::size_t separator = LastSeparator(fullName);
  return std::string(separator == std::string_view::npos ? fullName : fullName.substr(separator + 1));
}

std::string TypeNames::Namespace(std::string_view fullName) {
  // A name without a separator has an empty namespace.
  const std::size_t separator = LastSeparator(fullName);
  return separator == std::string_view::npos ? std::string() : std::string(fullName.substr(0, separator));
}

std::string TypeNames::FormatSystemTime(std::int64_t seconds, std::int64_t nanoseconds) {
  using namespace std::chrono;
  const sys_seconds instant{std::chrono::seconds(seconds)};
  // floor rounds towards the past, which keeps the time of day non-negative before 1970: -1 second
  // becomes 1969-12-31T23:59:59Z.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{instant - day};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::string result = text;
  // Expects 0 to 999999999 nanoseconds. 500000000 is written as ".500000000" and trimmed to ".5";
  // the non-zero check guarantees a digit that stops the trimming.
  if (nanoseconds != 0) {
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(nanoseconds));
    std::string digits = fraction;
    while (digits.back() == '0') digits.pop_back();
    result += digits;
  }
  return result + "Z";
}

std::string TypeNames::FormatDuration(std::int64_t count, std::intmax_t num, std::intmax_t den) {
  static constexpr struct {
    std::intmax_t num, den;
    const char* unit;
  } kUnits[] = {{1, 1000000000, "ns"}, {1, 1000000, "us"}, {1, 1000, "ms"}, {1, 1, "s"},
                {60, 1, "min"},        {3600, 1, "h"},     {86400, 1, "d"}};
  const std::string number = std::to_string(count);
  // The ratio must be in lowest terms, as std::ratio keeps it, because both parts are compared
  // exactly. A count of 5 with 60/1 gives "5min", while 3 with 1/60 matches no unit and gives "3 x
  // 1/60s".
  for (const auto& unit : kUnits) {
    if (unit.num == num && unit.den == den) return number + unit.unit;
  }
  return number + " x " + std::to_string(num) + "/" + std::to_string(den) + "s";
}

std::string TypeNames::FormatDouble(double value) { return Shortest(value); }
// Staying in float matters: 0.1f prints as "0.1", whereas widening it to double first would print
// the extra digits.
std::string TypeNames::FormatFloat(float value) { return Shortest(value); }
std::string TypeNames::FormatLongDouble(long double value) { return Shortest(value); }

}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
