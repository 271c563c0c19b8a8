// LogLevel: the seven levels of the product family's logging.
//
// ValdraLogger maps each level onto a severity of the logging back end:
//
//   OFF      0   nothing is written
//   Fatal    1   fatal
//   Error    2   error
//   Warning  3   warn
//   Info     4   info
//   Debug    5   debug
//   All      6   fatal (the most severe, so that the record is never filtered)
//
// Any other value, which the 32-bit underlying type can hold, writes nothing.
#pragma once

#include <cstdint>

namespace Valdra::Common::Toolkit::Log {

enum class LogLevel : std::int32_t {
  OFF = 0,
  Fatal = 1,
  Error = 2,
  Warning = 3,
  Info = 4,
  Debug = 5,
  All = 6,
};

}  // namespace Valdra::Common::Toolkit::Log
