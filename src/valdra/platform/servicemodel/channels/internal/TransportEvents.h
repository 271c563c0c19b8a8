// TransportEvents: a transport's handle on the sink it reports to. The sink
// may be replaced while connections run, so each report takes its own
// reference under a lock; reports are rare (failures, refusals), so the
// lock costs nothing on the path of a call.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TransportEvents {
 public:
  explicit TransportEvents(std::string_view source) : source_(source) {}

  void SetSink(std::shared_ptr<ITransportEventSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
  }

  // Report: hands the event to the sink, if any; what the sink throws is
  // dropped (see ITransportEventSink::Report).
  void Report(TransportEventLevel level, const std::string& message,
              const std::exception* error = nullptr) const noexcept {
    std::shared_ptr<ITransportEventSink> sink;
    {
      std::lock_guard lock(mutex_);
      sink = sink_;
    }
    if (!sink) return;
    try {
      sink->Report(level, source_, message, error);
    } catch (...) {
    }
  }

 private:
  const std::string_view source_;
  mutable std::mutex mutex_;
  std::shared_ptr<ITransportEventSink> sink_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
