// InstanceContext: the object that serves a duplex client's callbacks, as
// .NET's new InstanceContext(callbackObject):
//
//   auto subscriber = std::make_shared<Plant::AlarmSubscriber>();   // implements IAlarmCallback
//   DuplexChannelFactory<Plant::IPlantService> plant(InstanceContext(Object::FromShared(subscriber)),
//                                                    NetTcpBinding(SecurityMode::None), address);
#pragma once

#include "valdra/ToolkitExport.h"

#include <utility>

#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT InstanceContext {
 public:
  explicit InstanceContext(Reflection::Object callbackInstance) : callbackInstance_(std::move(callbackInstance)) {}

  const Reflection::Object& CallbackInstance() const noexcept { return callbackInstance_; }

 private:
  Reflection::Object callbackInstance_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
