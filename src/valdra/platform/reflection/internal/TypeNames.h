// TypeNames: dotted type names from compiler type names.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

namespace Valdra::Common::Toolkit::Platform::Reflection::internal {

class VALDRA_TOOLKIT_EXPORT TypeNames {
 public:
  TypeNames() = delete;

  // Demangle: the source-like name of a type ("std::vector<int, ...>").
  static std::string Demangle(const std::type_info& typeInfo);
  // Dotted: a source-like name with the standard library's inline
  // namespaces and default string arguments removed and "::" written as "."
  // ("std::__cxx11::basic_string<char, ...>" becomes "std.string").
  static std::string Dotted(std::string_view sourceName);
  // FromTypeInfo: Dotted(Demangle(typeInfo)).
  static std::string FromTypeInfo(const std::type_info& typeInfo);
  // GenericDefinition: "std.vector" out of the demangled name of a tag
  // template instantiated over the class template.
  static std::string GenericDefinition(const std::type_info& tagTypeInfo);
  // IsDefaultArgument: a standard allocator, comparator, hasher or traits
  // argument, left out of a generic instance's name.
  static bool IsDefaultArgument(std::string_view fullName);
  // LastComponent / Namespace: split at the last '.' outside angle brackets.
  static std::string LastComponent(std::string_view fullName);
  static std::string Namespace(std::string_view fullName);

  // Text of values, for ToString.
  static std::string FormatSystemTime(std::int64_t seconds, std::int64_t nanoseconds);
  static std::string FormatDuration(std::int64_t count, std::intmax_t num, std::intmax_t den);
  static std::string FormatDouble(double value);
  static std::string FormatFloat(float value);
  static std::string FormatLongDouble(long double value);
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
