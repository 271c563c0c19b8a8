/*
 * Forwards transport events to the toolkit's log through one shared sink that keeps no state of
 * its own.
 */
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"

#include "valdra/log/ValdraLogger.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

std::shared_ptr<LoggingTransportEventSink> LoggingTransportEventSink::Instance() {
  // Created on the first call; C++ makes this initialisation run once even when threads race.
  static const auto instance = std::make_shared<LoggingTransportEventSink>();
  return instance;
}

void LoggingTransportEventSink::Report(Channels::TransportEventLevel level, std::string_view source,
                                       const std::string& message, const std::exception* error) {
  // Info is the default, so a level other than Warning or Error is logged as Info.
  Log::LogLevel logLevel = Log::LogLevel::Info;
  if (level == Channels::TransportEventLevel::Warning) logLevel = Log::LogLevel::Warning;
  if (level == Channels::TransportEventLevel::Error) logLevel = Log::LogLevel::Error;
  Log::ValdraLogger::WriteLog(source, message, error, logLevel);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
