// ChannelFactory<TContract>: the client of a service contract: calls the
// contract's operations by name on the service at an endpoint address, and
// returns their results or throws their faults, as .NET's
// ChannelFactory<TContract> channels do.
//
//   ChannelFactory<Shop::IShopService> shop(BasicHttpBinding(), "http://127.0.0.1:8080/shop");
//   std::string reply = shop.Invoke<std::string>("Get", 7);          // "order 7"
//   try {
//     shop.Invoke<std::string>("Get", 42);
//   } catch (const FaultException<Shop::NotFoundFault>& fault) {     // the declared fault
//     fault.Detail().Message();
//   }
//
// The operation is found by its declared name on the contract
// (ContractDescription); its arguments are written and its reply read by
// DataContractOperationFormatter, and the message travels on an
// HttpRequestChannel: connections kept alive and reused, any number of
// threads calling at once (each call on a connection of its own).
//
// What a call throws:
//   FaultException<TDetail>  the reply is a fault whose detail is that of a
//                            FaultContractAttribute::Of<TDetail>() of the
//                            operation (a WCFExceptionFaultBase detail with
//                            its whole inner chain);
//   FaultException<>         any other fault: code, reason and action;
//   the transport's exceptions (HttpRequestChannel): EndpointNotFoundException,
//   TimeoutException (SendTimeout, 60 s by default), SecurityNegotiationException,
//   QuotaExceededException, ProtocolException (a reply that is not SOAP, or
//   not the operation's response), CommunicationException;
//   ArgumentException        no operation of that name, or arguments that do
//                            not fit it (nothing is sent).
// FaultException, TimeoutException aside, all are CommunicationExceptions.
#pragma once

#include "valdra/ToolkitExport.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/HttpRequestChannel.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

// ChannelFactoryBase: what ChannelFactory<TContract> does, for a contract
// known by its Type.
class VALDRA_TOOLKIT_EXPORT ChannelFactoryBase {
 public:
  // A client of `contractType` (a declared interface) at `address`, over
  // `binding` (copied). ArgumentException for another type or an address
  // the binding cannot call; CommunicationException for TLS files that
  // cannot be used. No connection is made yet.
  ChannelFactoryBase(const Reflection::Type& contractType, const Channels::Binding& binding, std::string address);
  virtual ~ChannelFactoryBase();
  ChannelFactoryBase(const ChannelFactoryBase&) = delete;
  ChannelFactoryBase& operator=(const ChannelFactoryBase&) = delete;

  const Reflection::Type& ContractType() const noexcept { return *contractType_; }
  const Channels::Binding& Binding() const noexcept { return channel_->ChannelBinding(); }
  const std::string& Address() const noexcept { return channel_->Address(); }
  // RequestChannel: the channel the calls travel on.
  Channels::HttpRequestChannel& RequestChannel() noexcept { return *channel_; }
  // SetTransportEventSink: where the channel reports what it warns of (see
  // Channels::ITransportEventSink); by default a LoggingTransportEventSink,
  // which logs it under the channel's name. Null drops it.
  void SetTransportEventSink(std::shared_ptr<Channels::ITransportEventSink> sink) {
    channel_->SetEventSink(std::move(sink));
  }

  // Invoke: calls `operationName` with `arguments` (in parameter order)
  // and returns its result: the null object for a void operation or a nil
  // result. Errors: see above. Cost: one round trip.
  Reflection::Object Invoke(std::string_view operationName, std::span<const Reflection::Object> arguments);
  Reflection::Object Invoke(std::string_view operationName, std::initializer_list<Reflection::Object> arguments = {});

  // Invoke<TResult>: the same, the result as a TResult (nothing for void;
  // a default TResult for a nil result).
  template <class TResult, class... TArgs>
  TResult Invoke(std::string_view operationName, TArgs&&... arguments) {
    const Reflection::Object objects[] = {
        Reflection::Object::Own(std::decay_t<TArgs>(std::forward<TArgs>(arguments)))..., Reflection::Object()};
    Reflection::Object result = Invoke(operationName, std::span<const Reflection::Object>(objects, sizeof...(TArgs)));
    if constexpr (std::is_void_v<TResult>) {
      return;
    } else {
      if (result.IsNull()) return TResult{};
      return result.As<TResult>();
    }
  }

  // Close: closes the kept connections; later calls open new ones.
  void Close() noexcept { channel_->Close(); }

 private:
  const Reflection::Type* contractType_;
  std::unique_ptr<Channels::HttpRequestChannel> channel_;
};

template <class TContract>
class ChannelFactory : public ChannelFactoryBase {
 public:
  ChannelFactory(const Channels::Binding& binding, std::string address)
      : ChannelFactoryBase(Reflection::Type::Of<TContract>(), binding, std::move(address)) {}
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
