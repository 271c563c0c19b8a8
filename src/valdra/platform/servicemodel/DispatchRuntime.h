// DispatchRuntime: the run-time side of one dispatching endpoint; here, the
// way to its ChannelDispatcher (a service endpoint's, or the one that serves
// a duplex client's callbacks).
#pragma once

#include "valdra/ToolkitExport.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class ChannelDispatcher;

class VALDRA_TOOLKIT_EXPORT DispatchRuntime {
 public:
  explicit DispatchRuntime(ServiceModel::ChannelDispatcher& channelDispatcher) noexcept
      : channelDispatcher_(&channelDispatcher) {}

  // ChannelDispatcher: the dispatcher whose error handlers serve this
  // endpoint.
  ServiceModel::ChannelDispatcher& ChannelDispatcher() const noexcept { return *channelDispatcher_; }

 private:
  ServiceModel::ChannelDispatcher* channelDispatcher_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
