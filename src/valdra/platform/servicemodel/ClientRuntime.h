// ClientRuntime: the run-time side of a client endpoint, handed to
// IEndpointBehavior::ApplyClientBehavior. For a duplex client its
// CallbackDispatchRuntime leads to the ChannelDispatcher that serves the
// callbacks:
//
//   behavior.CallbackDispatchRuntime().ChannelDispatcher().ErrorHandlers().push_back(this);
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/DispatchRuntime.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ClientRuntime {
 public:
  explicit ClientRuntime(ServiceModel::ChannelDispatcher& callbackDispatcher) noexcept
      : callbackRuntime_(callbackDispatcher) {}

  // CallbackDispatchRuntime: the dispatch runtime of the callbacks.
  ServiceModel::DispatchRuntime& CallbackDispatchRuntime() noexcept { return callbackRuntime_; }

 private:
  ServiceModel::DispatchRuntime callbackRuntime_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
