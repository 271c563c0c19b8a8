/*
 * Turns the public logging overloads into log4cxx records. Each overload only fills in what its
 * signature leaves out (Info as the level, a null exception, a fallback logger name) and passes on
 * to one of two helpers, one for a given logger name and one for a name worked out from the
 * caller. Both helpers drop the record after shutdown, give a pending configuration retry its
 * chance, fetch the logger from the cache and end in the same write step, which filters by level
 * before it builds the text.
 */
#include "valdra/log/ValdraLogger.h"

#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/location/locationinfo.h>

#include <type_traits>

#include "valdra/log/internal/BackEndConfiguration.h"
#include "valdra/log/internal/LoggerCache.h"
#include "valdra/log/internal/RecordText.h"

namespace Valdra::Common::Toolkit::Log {
namespace {

using internal::BackEndConfiguration;
using internal::LoggerCache;
using Platform::SourceLocation;

// Records go to log4cxx through its LogString interface, which in this build
// is UTF-8 std::string, so texts pass unchanged.
static_assert(std::is_same_v<log4cxx::LogString, std::string>, "log4cxx must be built with UTF-8 LogString");

// An unknown caller becomes log4cxx's own "location unavailable" value, so the name and line
// accessors are read only for a known one.
log4cxx::spi::LocationInfo Location(const SourceLocation& caller) {
  if (!caller.IsKnown()) return log4cxx::spi::LocationInfo::getLocationUnavailable();
  return log4cxx::spi::LocationInfo(caller.FileName(), log4cxx::spi::LocationInfo::calcShortFileName(caller.FileName()),
                                    caller.FunctionName(), static_cast<int>(caller.Line()));
}

// The enabled check comes before Compose and Location, so a record that is filtered out costs no
// text building. Each severity must be tested here, because forcedLogLS writes without checking
// the level again.
void Write(const log4cxx::LoggerPtr& logger, std::string_view logMsg, const std::exception* ex, LogLevel level,
           const SourceLocation& caller) {
  log4cxx::LevelPtr severity;
  switch (level) {
    case LogLevel::Fatal:
    // All shares the fatal branch: level 6 is tested and written exactly as level 1.
    case LogLevel::All:
      if (!log4cxx::Logger::isFatalEnabledFor(logger)) return;
      severity = log4cxx::Level::getFatal();
      break;
    case LogLevel::Error:
      if (!log4cxx::Logger::isErrorEnabledFor(logger)) return;
      severity = log4cxx::Level::getError();
      break;
    case LogLevel::Warning:
      if (!log4cxx::Logger::isWarnEnabledFor(logger)) return;
      severity = log4cxx::Level::getWarn();
      break;
    case LogLevel::Info:
      if (!log4cxx::Logger::isInfoEnabledFor(logger)) return;
      severity = log4cxx::Level::getInfo();
      break;
    case LogLevel::Debug:
      if (!log4cxx::Logger::isDebugEnabledFor(logger)) return;
      severity = log4cxx::Level::getDebug();
      break;
    default:
      return;  // OFF, and any value outside the seven levels
  }
  logger->forcedLogLS(severity, internal::RecordText::Compose(logMsg, ex), Location(caller));
}

// The logger is fetched as an argument of Write, before the level is looked at, so even an OFF
// record obtains its logger.
void WriteNamed(std::string_view logger, std::string_view logMsg, const std::exception* ex, LogLevel level,
                const SourceLocation& caller) {
  if (BackEndConfiguration::IsShutDown()) return;
  // The retry runs before the logger's level is tested, so a configuration applied here already
  // governs this record.
  BackEndConfiguration::RetryIfDue();
  Write(LoggerCache::ForName(logger), logMsg, ex, level, caller);
}

// The same order of steps as WriteNamed; defaultLogger matters only when the cache cannot derive a
// name from caller.
void WriteForCaller(std::string_view defaultLogger, std::string_view logMsg, const std::exception* ex, LogLevel level,
                    const SourceLocation& caller) {
  if (BackEndConfiguration::IsShutDown()) return;
  BackEndConfiguration::RetryIfDue();
  Write(LoggerCache::ForCaller(caller, defaultLogger), logMsg, ex, level, caller);
}

}  // namespace

// caller has to be handed down as received: its default is evaluated at the call site, while a
// Current() taken in here would describe this function instead.
void ValdraLogger::WriteLog(std::string_view logMsg, SourceLocation caller) {
  WriteForCaller(MessageDefaultLogger, logMsg, nullptr, LogLevel::Info, caller);
}

void ValdraLogger::WriteLog(std::string_view logMsg, LogLevel level, SourceLocation caller) {
  WriteForCaller(MessageLevelDefaultLogger, logMsg, nullptr, level, caller);
}

void ValdraLogger::WriteLog(std::string_view logger, std::string_view logMsg, SourceLocation caller) {
  WriteNamed(logger, logMsg, nullptr, LogLevel::Info, caller);
}

void ValdraLogger::WriteLog(std::string_view logger, std::string_view logMsg, LogLevel level, SourceLocation caller) {
  WriteNamed(logger, logMsg, nullptr, level, caller);
}

void ValdraLogger::WriteLog(std::string_view logMsg, const std::exception* ex, SourceLocation caller) {
  WriteForCaller(MessageExceptionDefaultLogger, logMsg, ex, LogLevel::Info, caller);
}

void ValdraLogger::WriteLog(std::string_view logMsg, const std::exception* ex, LogLevel level, SourceLocation caller) {
  WriteForCaller(MessageExceptionLevelDefaultLogger, logMsg, ex, level, caller);
}

void ValdraLogger::WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex,
                            SourceLocation caller) {
  WriteNamed(logger, logMsg, ex, LogLevel::Info, caller);
}

void ValdraLogger::WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex, LogLevel level,
                            SourceLocation caller) {
  WriteNamed(logger, logMsg, ex, level, caller);
}

void ValdraLogger::WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex,
                            std::int32_t level, SourceLocation caller) {
  // An enumeration with a fixed underlying type holds every value of it, so
  // an out-of-range number stays out of range and writes nothing.
  WriteNamed(logger, logMsg, ex, static_cast<LogLevel>(level), caller);
}

// The path is passed on unchecked; whether the file exists and whether it was already configured
// is settled in ConfigureOnce.
void ValdraLogger::SetConfigFile(const std::filesystem::path& configFile) {
  BackEndConfiguration::ConfigureOnce(configFile);
}

std::filesystem::path ValdraLogger::HostConfigFile() { return BackEndConfiguration::HostConfigFile(); }

}  // namespace Valdra::Common::Toolkit::Log
