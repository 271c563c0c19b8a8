// ITransportEventSink: where a transport reports what befalls its
// connections: a connection refused or failed, a handler that threw, a
// setting that leaves the peer unchecked.
//
// The HTTP listener and client channel name no logger; they hand each event
// to the sink they were given (none: the event is dropped). ServiceHostBase
// and ChannelFactory give theirs a LoggingTransportEventSink, which writes
// the event to the log under the transport class's dotted name, unless the
// application sets a sink of its own:
//
//   struct CountingSink : Channels::ITransportEventSink {
//     void Report(Channels::TransportEventLevel, std::string_view, const std::string&,
//                 const std::exception*) override { ++events; }
//     std::atomic<int> events{0};
//   };
//   host.SetTransportEventSink(std::make_shared<CountingSink>());   // before Open
#pragma once

#include "valdra/ToolkitExport.h"

#include <exception>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

// How grave an event is; the logging sink writes them at Info, Warn and Error.
enum class TransportEventLevel { Information, Warning, Error };

class VALDRA_TOOLKIT_EXPORT ITransportEventSink {
 public:
  virtual ~ITransportEventSink() = default;

  // Report: one event of `source`, the dotted name of the class reporting
  // ("Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpListener"),
  // with `error`, the exception behind it, or null. Called on the
  // transport's threads, from several at once: it must be thread-safe. An
  // exception it throws is dropped, so a failing sink cannot fail a call.
  virtual void Report(TransportEventLevel level, std::string_view source, const std::string& message,
                      const std::exception* error) = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
