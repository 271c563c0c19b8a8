// LoggerCache: the back end's logger handles, kept per name and per call
// site, so that a record costs a hash lookup instead of log4cxx's locked
// repository search.
//
// log4cxx keeps every logger it hands out for the life of the process, so a
// handle obtained once stays the logger of that name. Each thread keeps its
// own lookup tables, so lookups take no lock; a miss takes one lock and, the
// first time a name is seen in the process, asks log4cxx for the logger
// (after the first-use configuration).
#pragma once

#include <log4cxx/logger.h>

#include <string>
#include <string_view>

#include "valdra/platform/SourceLocation.h"

namespace Valdra::Common::Toolkit::Log::internal {

class LoggerCache {
 public:
  LoggerCache() = delete;

  // ForName: the logger named `name`. Cost: one hash of the name once the
  // calling thread has seen it.
  static const log4cxx::LoggerPtr& ForName(std::string_view name);

  // ForCaller: the logger of the class that declares the function at
  // `caller` (CallerLoggerName). Cost: one pointer-keyed lookup once the
  // calling thread has used the call site.
  static const log4cxx::LoggerPtr& ForCaller(const Platform::SourceLocation& caller, std::string_view defaultName);

  // CallerLoggerName: the dotted name of the class (for a free function, the
  // namespace) that declares the function at `caller`; defaultName when that
  // cannot be told or telling it fails.
  static std::string CallerLoggerName(const Platform::SourceLocation& caller, std::string_view defaultName);
};

}  // namespace Valdra::Common::Toolkit::Log::internal
