// ChannelFactory<TContract>: the client of a service contract: calls the
// contract's operations on the service at an endpoint address, and returns
// their results or throws their faults, as .NET's ChannelFactory<TContract>
// channels do.
//
//   ChannelFactory<Shop::IShopService> shop(BasicHttpBinding(), "http://127.0.0.1:8080/shop");
//   std::string reply = shop.Call(&Shop::IShopService::Get, 7);      // "order 7"
//   try {
//     shop.Call(&Shop::IShopService::Get, 42);
//   } catch (const FaultException<Shop::NotFoundFault>& fault) {     // the declared fault
//     fault.Detail().Message();
//   }
//
// Call names the operation by the contract's member function, so the
// compiler checks the operation, the arguments and the result type; the
// by-name Invoke is for callers that know the operation only at run time.
//
// The contract is checked when the factory is made, as a host checks it
// when it opens (see ServiceHostBase): InvalidOperationException for a
// parameter, result or fault detail no call can carry, naming the
// operation, the member and the type.
//
// The operation is found on the contract (ContractDescription); its
// arguments are written and its reply read by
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
//   ArgumentException        no operation of that name (or, for Call, a
//                            member function not declared as an operation),
//                            or arguments that do not fit it (nothing is
//                            sent).
// FaultException, TimeoutException aside, all are CommunicationExceptions.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/IRequestChannel.h"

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
  // RequestChannel: the channel the calls travel on (an HttpRequestChannel
  // for an http:// or https:// address).
  Channels::IRequestChannel& RequestChannel() noexcept { return *channel_; }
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
  // a default TResult for a nil result). A TResult other than void for an
  // operation that returns nothing is InvalidOperationException, before
  // anything is sent: such a call could only ever give a made-up value.
  template <class TResult, class... TArgs>
  TResult Invoke(std::string_view operationName, TArgs&&... arguments) {
    if constexpr (!std::is_void_v<TResult>) RequireResult(operationName);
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

 protected:
  // InvokeFunction: Invoke for the operation declared with the function
  // pointer of type `functionType` at `function` (see MethodInfo::IsMethodOf).
  Reflection::Object InvokeFunction(const std::type_info& functionType, const void* function,
                                    std::span<const Reflection::Object> arguments);

 private:
  // RequireResult: InvalidOperationException when `operationName` is a void
  // operation (an unknown name is left to Invoke's ArgumentException).
  void RequireResult(std::string_view operationName) const;

  const Reflection::Type* contractType_;
  std::unique_ptr<Channels::IRequestChannel> channel_;
};

namespace internal {

// ArgumentsFit: one argument per parameter, each convertible to it.
template <class Parameters, class Arguments>
struct ArgumentsFit;
template <class... P, class... A>
struct ArgumentsFit<std::tuple<P...>, std::tuple<A...>> {
  static constexpr bool Count = sizeof...(P) == sizeof...(A);
  static constexpr bool Types() {
    if constexpr (Count) {
      return (std::is_convertible_v<A, P> && ...);
    } else {
      return true;  // the count's assertion says what is wrong
    }
  }
};

template <class T>
struct IsSharedPointer : std::false_type {};
template <class T>
struct IsSharedPointer<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsOptionalValue : std::false_type {};
template <class T>
struct IsOptionalValue<std::optional<T>> : std::true_type {};

// The result of a call as the operation's return type.
template <class R>
R ResultAs(const Reflection::Object& result) {
  if constexpr (IsSharedPointer<R>::value) {
    return result.Share<typename R::element_type>();
  } else if constexpr (IsOptionalValue<R>::value) {
    if (result.IsNull()) return std::nullopt;
    return R(result.As<typename R::value_type>());
  } else {
    if (result.IsNull()) return R{};
    return result.As<R>();
  }
}

}  // namespace internal

template <class TContract>
class ChannelFactory : public ChannelFactoryBase {
  static_assert(std::is_polymorphic_v<TContract>, "a contract is an interface: a class of virtual operations");

 public:
  ChannelFactory(const Channels::Binding& binding, std::string address)
      : ChannelFactoryBase(Reflection::Type::Of<TContract>(), binding, std::move(address)) {}

  // Call: calls the operation declared with `operation`, a member function
  // of TContract or of an interface it inherits, with `arguments`, and
  // returns its result as the operation's return type (nothing for void; a
  // default value, null pointer or empty std::optional for a nil result).
  // The compiler refuses another class's function, a wrong number of
  // arguments and arguments that do not convert to the parameters.
  //   Order order = shop.Call(&Shop::IShopService::Find, 7, std::string("tea"));
  // Errors as Invoke; ArgumentException when the function was not declared
  // as an operation (Method(...) in the contract's declaration).
  // Cost: one round trip, plus O(operations) to find the operation.
  template <class R, class C, class... P, class... A>
  std::remove_cvref_t<R> Call(R (C::*operation)(P...), A&&... arguments) {
    return CallFunction<R, C, P...>(operation, std::forward<A>(arguments)...);
  }
  template <class R, class C, class... P, class... A>
  std::remove_cvref_t<R> Call(R (C::*operation)(P...) const, A&&... arguments) {
    return CallFunction<R, C, P...>(operation, std::forward<A>(arguments)...);
  }

 private:
  template <class R, class C, class... P, class F, class... A>
  std::remove_cvref_t<R> CallFunction(F operation, A&&... arguments) {
    using Fit = internal::ArgumentsFit<std::tuple<P...>, std::tuple<A&&...>>;
    static_assert(std::is_base_of_v<C, TContract>,
                  "the operation must be a member function of the contract or of an interface it inherits");
    static_assert(Fit::Count, "the call must give one argument per parameter of the operation");
    static_assert(Fit::Types(), "each argument must convert to the type of its parameter");
    if constexpr (!std::is_base_of_v<C, TContract> || !Fit::Count || !Fit::Types()) {
      std::abort();  // never compiled to run: an assertion above has failed
    } else {
      // Each argument as its parameter's value type, as the formatter writes it.
      const Reflection::Object objects[] = {
          Reflection::Object::Own(std::remove_cvref_t<P>(std::forward<A>(arguments)))..., Reflection::Object()};
      const Reflection::Object result =
          InvokeFunction(typeid(F), &operation, std::span<const Reflection::Object>(objects, sizeof...(P)));
      if constexpr (std::is_void_v<R>) {
        (void)result;
      } else {
        return internal::ResultAs<std::remove_cvref_t<R>>(result);
      }
    }
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
