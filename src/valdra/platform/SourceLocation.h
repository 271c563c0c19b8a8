// SourceLocation: where in the source a function was called.
//
// A stand-in for std::source_location that also builds with clang 14, whose
// library support lacks it, and that has an "unknown" state for objects the
// library creates itself. With GCC the function name is the full signature
// ("void Shop::ShopService::Get(int)"); with clang 14 it is the bare name.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT SourceLocation {
 public:
  constexpr SourceLocation() noexcept = default;

#if defined(__cpp_lib_source_location)
  // Current: the location of the expression that calls it; as a default
  // argument, the location of the caller.
  static constexpr SourceLocation Current(std::source_location where = std::source_location::current()) noexcept {
    return SourceLocation(where.file_name(), where.function_name(), where.line());
  }
#else
  static constexpr SourceLocation Current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                                          std::uint_least32_t line = __builtin_LINE()) noexcept {
    return SourceLocation(file, function, line);
  }
#endif

  // Unknown: no location, for objects made by the library from a type and
  // data rather than raised by code.
  static constexpr SourceLocation Unknown() noexcept { return SourceLocation(); }

  constexpr bool IsKnown() const noexcept { return file_ != nullptr; }
  constexpr const char* FileName() const noexcept { return file_ ? file_ : ""; }
  constexpr const char* FunctionName() const noexcept { return function_ ? function_ : ""; }
  constexpr std::uint_least32_t Line() const noexcept { return line_; }

 private:
  constexpr SourceLocation(const char* file, const char* function, std::uint_least32_t line) noexcept
      : file_(file), function_(function), line_(line) {}

  const char* file_ = nullptr;
  const char* function_ = nullptr;
  std::uint_least32_t line_ = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform
