// EndpointDispatcher: the dispatching side of one service endpoint, handed
// to IEndpointBehavior::ApplyDispatchBehavior.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/servicemodel/DispatchRuntime.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// Keeps the address and a runtime that points to the channel dispatcher without owning it, so that
// dispatcher must outlive this object.
class VALDRA_TOOLKIT_EXPORT EndpointDispatcher {
 public:
  EndpointDispatcher(std::string address, ServiceModel::ChannelDispatcher& channelDispatcher) noexcept
      : address_(std::move(address)), runtime_(channelDispatcher) {}

  const std::string& Address() const noexcept { return address_; }
  // The ServiceModel:: prefix is needed because the accessors DispatchRuntime and
  // ChannelDispatcher hide the types of the same names inside this class.
  ServiceModel::DispatchRuntime& DispatchRuntime() noexcept { return runtime_; }
  ServiceModel::ChannelDispatcher& ChannelDispatcher() const noexcept { return runtime_.ChannelDispatcher(); }

 private:
  std::string address_;
  ServiceModel::DispatchRuntime runtime_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
