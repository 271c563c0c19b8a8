// DuplexChannelFactory<TContract>: the client of a duplex contract: calls
// the service as ChannelFactory does, on one session (net.tcp), and serves
// the callbacks the service makes on that session with the callback object
// of its InstanceContext, as .NET's DuplexChannelFactory<TContract>.
//
//   auto subscriber = std::make_shared<Plant::AlarmSubscriber>();   // implements IAlarmCallback
//   DuplexChannelFactory<Plant::IPlantService> plant(InstanceContext(Object::FromShared(subscriber)),
//                                                    NetTcpBinding(SecurityMode::None),
//                                                    "net.tcp://127.0.0.1:8082/plant");
//   plant.Call(&Plant::IPlantService::Subscribe, std::string("pump 1"));
//   ...  // subscriber->OnAlarm runs when the service calls back
//   plant.Close();
//
// The contract's callback contract is its ServiceContractAttribute's
// (WithCallbackContract); the callback object must implement it. The
// callbacks are served as DuplexClientEndpoint serves them: every
// IEndpointBehavior attribute of the callback object's class (such as
// WCFCallbackErrorHandlerBehaviorAttribute) is applied when the factory
// opens (Open, or the first call), so that a callback's exception goes
// back as the typed fault its callback contract declares. They run on a
// worker of the session, one after another in order, never on the thread
// that waits in a call, so a service may call back during an operation.
//
// Errors: those of ChannelFactory; at construction also ArgumentNullException
// for a null callback object and ArgumentException for a contract without
// callback contract or an object that does not implement it.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/DuplexClientEndpoint.h"
#include "valdra/platform/servicemodel/InstanceContext.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT DuplexChannelFactoryBase : public ChannelFactoryBase {
 public:
  DuplexChannelFactoryBase(const InstanceContext& callbackInstance, const Reflection::Type& contractType,
                           const Channels::Binding& binding, std::string address);
  DuplexChannelFactoryBase(const InstanceContext& callbackInstance, const Reflection::Type& contractType,
                           const Channels::Binding& binding, std::string address, SessionOpener opener);
  // Closes the session before the callback dispatcher goes.
  ~DuplexChannelFactoryBase() override;

  // ClientEndpoint: the endpoint, its behaviours and callback dispatcher.
  DuplexClientEndpoint& ClientEndpoint() noexcept { return endpoint_; }

 protected:
  void OnOpening() override;

 private:
  DuplexClientEndpoint endpoint_;
};

template <class TContract>
class DuplexChannelFactory : public TypedCaller<TContract, DuplexChannelFactoryBase> {
 public:
  DuplexChannelFactory(const InstanceContext& callbackInstance, const Channels::Binding& binding, std::string address)
      : TypedCaller<TContract, DuplexChannelFactoryBase>(callbackInstance, Reflection::Type::Of<TContract>(), binding,
                                                         std::move(address)) {}
  DuplexChannelFactory(const InstanceContext& callbackInstance, const Channels::Binding& binding, std::string address,
                       ChannelFactoryBase::SessionOpener opener)
      : TypedCaller<TContract, DuplexChannelFactoryBase>(callbackInstance, Reflection::Type::Of<TContract>(), binding,
                                                         std::move(address), std::move(opener)) {}
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
