// CallbackChannel<TCallback>: the way a duplex service calls its client
// back: the operations of the contract's callback contract, called on the
// session the current call came on, with the typed Call of ChannelFactory.
//
//   void PlantService::Subscribe(const std::string& plant) {
//     auto callback = OperationContext::Current()->GetCallbackChannel<Plant::IAlarmCallback>();
//     subscribers_.push_back(callback);        // valid while the session lives
//   }
//   ...
//   try {
//     callback->Call(&Plant::IAlarmCallback::OnAlarm, alarm);
//   } catch (const FaultException<Plant::PumpFault>& fault) {   // declared by OnAlarm
//     fault.Detail().Message();
//   }
//
// A callback is a request to the client with a MessageID and the anonymous
// ReplyTo, as .NET sends it; its reply is awaited within the binding's
// SendTimeout. A one-way callback returns once it is written.
//
// What a call throws:
//   FaultException<TDetail>  the client's callback answered with a fault its
//                            callback contract declares
//                            (FaultContractAttribute::Of<TDetail>());
//   FaultException<>         any other fault;
//   InvalidOperationException a request-reply callback made from inside a
//                            call of the same session by a service in
//                            ConcurrencyMode Single (see ConcurrencyMode);
//   TimeoutException         no reply within SendTimeout;
//   CommunicationObjectFaultedException  the session failed before the call
//                            (the client vanished);
//   CommunicationException   the session ended during the call, or was
//                            closed before it; the transport's errors.
// Thread-safe: any thread may call back, while a call runs or after.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ContractCaller.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace internal {
class CallbackSender;
}

class VALDRA_TOOLKIT_EXPORT CallbackChannelBase : public ContractCaller {
 public:
  // A channel of `callbackContract` over the callbacks of one session
  // (OperationContext::GetCallbackChannel makes it).
  CallbackChannelBase(const Reflection::Type& callbackContract, std::shared_ptr<internal::CallbackSender> sender);
  ~CallbackChannelBase() override;

 protected:
  const Channels::MessageVersion& RequestVersion() const noexcept override;
  std::string RequestTo() const override;
  Channels::Message SendRequest(const Channels::Message& request) override;
  void SendOneWay(const Channels::Message& message) override;

 private:
  std::shared_ptr<internal::CallbackSender> sender_;
};

template <class TCallback>
class CallbackChannel : public TypedCaller<TCallback, CallbackChannelBase> {
 public:
  explicit CallbackChannel(std::shared_ptr<internal::CallbackSender> sender)
      : TypedCaller<TCallback, CallbackChannelBase>(Reflection::Type::Of<TCallback>(), std::move(sender)) {}
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
