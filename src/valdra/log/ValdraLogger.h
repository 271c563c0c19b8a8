// ValdraLogger: the one entry through which the product family writes log
// records, over Apache log4cxx.
//
// A record has a logger name, a message, an optional exception and a
// LogLevel. Nine WriteLog overloads cover the combinations; the four without
// a logger name name the logger after the calling class:
//
//   WriteLog(logMsg)                          calling class, Info
//   WriteLog(logMsg, level)                   calling class, level
//   WriteLog(logger, logMsg)                  logger,        Info
//   WriteLog(logger, logMsg, level)           logger,        level
//   WriteLog(logMsg, ex)                      calling class, Info,  ex
//   WriteLog(logMsg, ex, level)               calling class, level, ex
//   WriteLog(logger, logMsg, ex)              logger,        Info,  ex
//   WriteLog(logger, logMsg, ex, level)       logger,        level, ex
//   WriteLog(logger, logMsg, ex, int32 level) the same, level as a number
//
// The calling class. Each overload without a logger name takes the caller's
// SourceLocation as a defaulted last argument and names the logger after
// what declares the calling function, in dots: a member function (or a
// lambda inside one) of class C in namespace A::B logs to "A.B.C"; template
// arguments are dropped ("A.B.Box" for A::B::Box<int>); a free function logs
// to its namespace ("A.B"). A function outside any namespace and class, or a
// compiler that gives only the bare function name (clang 14), falls back to
// the overload's fixed default name below. The name is worked out once per
// call site and cached.
//
// Levels follow LogLevel: OFF and any value outside 0..6 write nothing (the
// logger is still obtained), All writes at fatal.
//
// An attached exception is written into the record after the message, on
// the following lines: its type, message and stack-trace text, then each
// inner exception the same way, each introduced by " ---> ". Any
// std::exception may be attached; for a Platform::Exception the stack trace
// and InnerException() chain are written, for others their what() and any
// std::nested_exception chain.
//
// Texts are UTF-8 and reach the back end unchanged. Every WriteLog also hands
// the caller's file, line and function to the back end, so layouts may show
// them (%F, %L, %M).
//
// Configuration. On first use the back end configures itself from the host
// application's configuration file, HostConfigFile(): the running
// executable's path with ".config" appended (/opt/shop/bin/shopd ->
// /opt/shop/bin/shopd.config), a log4cxx XML configuration. If that file
// exists it is watched: a change is applied within ConfigWatchDelay. If it
// does not exist at first use, log4cxx's own default configuration applies
// and the file is not looked for again. If it exists but cannot be opened
// for want of descriptors, that is reported on standard error and the file
// is tried again at later records, at most once per ConfigWatchDelay, until
// it applies. While the file is watched, the back
// end is shut down at normal exit, which flushes the appenders (log4cxx 1.0
// otherwise hangs at exit once it watches a file); records written after
// that, from static destructors, are dropped. SetConfigFile configures from
// another XML file, once.
//
// Errors of the back end (a malformed configuration file, a failing
// appender) are reported by log4cxx on standard error; the program keeps
// running.
//
// Every operation may be called from any thread at any time.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string_view>

#include "valdra/log/LogLevel.h"
#include "valdra/platform/SourceLocation.h"

namespace Valdra::Common::Toolkit::Log {

class VALDRA_TOOLKIT_EXPORT ValdraLogger {
 public:
  // Every operation is static; an instance is never needed.
  ValdraLogger() = default;

  // The fixed logger names of the four calling-class overloads, used when the
  // calling class cannot be told. They sit under
  // "Valdra.Common.Toolkit.Log.ValdraLogger", so one logger entry of the
  // configuration covers all four.
  static constexpr std::string_view MessageDefaultLogger = "Valdra.Common.Toolkit.Log.ValdraLogger.Message";
  static constexpr std::string_view MessageLevelDefaultLogger = "Valdra.Common.Toolkit.Log.ValdraLogger.MessageLevel";
  static constexpr std::string_view MessageExceptionDefaultLogger =
      "Valdra.Common.Toolkit.Log.ValdraLogger.MessageException";
  static constexpr std::string_view MessageExceptionLevelDefaultLogger =
      "Valdra.Common.Toolkit.Log.ValdraLogger.MessageExceptionLevel";

  // How often the host configuration file is checked for a change.
  static constexpr std::chrono::milliseconds ConfigWatchDelay{1000};

  // WriteLog (calling class, Info): writes logMsg at Info to the logger of
  // the calling class, or MessageDefaultLogger.
  // Cost: after the first call from a call site, one hash lookup and the
  // back end's level check; an enabled record adds the appenders' work and
  // one copy of the message.
  static void WriteLog(std::string_view logMsg,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (calling class, level): writes logMsg at level to the logger of
  // the calling class, or MessageLevelDefaultLogger. Cost as above.
  static void WriteLog(std::string_view logMsg, LogLevel level,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (named, Info): writes logMsg at Info to the logger `logger`.
  // Cost: after the first call for a name (per thread), one hash of the name
  // and the back end's level check, plus an enabled record's work.
  static void WriteLog(std::string_view logger, std::string_view logMsg,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (named, level): writes logMsg at level to the logger `logger`.
  // Cost as above.
  static void WriteLog(std::string_view logger, std::string_view logMsg, LogLevel level,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (calling class, exception, Info): writes logMsg and ex (may be
  // null) at Info to the logger of the calling class, or
  // MessageExceptionDefaultLogger. Cost as the calling-class overloads, plus
  // the exception's text when the record is enabled.
  static void WriteLog(std::string_view logMsg, const std::exception* ex,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (calling class, exception, level): writes logMsg and ex (may be
  // null) at level to the logger of the calling class, or
  // MessageExceptionLevelDefaultLogger. Cost as above.
  static void WriteLog(std::string_view logMsg, const std::exception* ex, LogLevel level,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (named, exception, Info): writes logMsg and ex (may be null) at
  // Info to the logger `logger`. Cost as the named overloads, plus the
  // exception's text when the record is enabled.
  static void WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (named, exception, level): the overload all others reach.
  // Obtains the logger `logger` (also for OFF) and writes logMsg and ex (may
  // be null) at level's severity; OFF and values outside 0..6 write nothing.
  // Cost as above.
  static void WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex, LogLevel level,
                       Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // WriteLog (named, exception, numeric level): as the overload above, with
  // level as its LogLevel number; a number outside 0..6 writes nothing.
  static void WriteLog(std::string_view logger, std::string_view logMsg, const std::exception* ex,
                       std::int32_t level, Platform::SourceLocation caller = Platform::SourceLocation::Current());

  // SetConfigFile: if a regular file exists at configFile, configures the
  // back end from it as a log4cxx XML configuration, once (it is not
  // watched). Otherwise does nothing and reports nothing.
  //
  // The file is applied on top of what is configured: loggers it names get
  // its appenders and levels, others keep theirs. The host configuration
  // file's first-use configuration always comes first, so a later first
  // record never undoes this call; a change of the watched host file is
  // applied on top again.
  // Cost: one file-system check; parsing the file when it exists.
  static void SetConfigFile(const std::filesystem::path& configFile);

  // HostConfigFile: the host application's configuration file, the running
  // executable's path with ".config" appended; empty when the executable's
  // path cannot be read. Cost: one readlink.
  static std::filesystem::path HostConfigFile();
};

}  // namespace Valdra::Common::Toolkit::Log
