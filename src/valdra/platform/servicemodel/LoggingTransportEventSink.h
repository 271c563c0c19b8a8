// LoggingTransportEventSink: the transport's events written to the toolkit's
// log (Log::ValdraLogger), each to the logger named after the class that
// reported it, at Info, Warn or Error, with its exception. The sink that
// ServiceHostBase and ChannelFactory give their transports by default.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>

#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT LoggingTransportEventSink final : public Channels::ITransportEventSink {
 public:
  // Instance: the one sink every host and factory shares by default.
  static std::shared_ptr<LoggingTransportEventSink> Instance();

  void Report(Channels::TransportEventLevel level, std::string_view source, const std::string& message,
              const std::exception* error) override;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
