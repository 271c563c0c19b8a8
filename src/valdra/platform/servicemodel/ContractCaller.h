// ContractCaller: the calls of a contract's operations over whatever
// carries them: ChannelFactory's requests to a service, and the callbacks
// a duplex service makes to its client (CallbackChannel). It finds the
// operation (ContractDescription), writes its request and reads its reply
// (DataContractOperationFormatter), and raises a fault as the typed
// FaultException<TDetail> the operation declares (FaultException<>
// otherwise). What carries the messages is its subclass's: SendRequest for
// request and reply, SendOneWay for a one-way operation, whose request goes
// without a MessageID and returns once it is written.
//
// TypedCaller<TContract, Caller> adds the typed Call to a caller class:
//
//   plant.Call(&Plant::IPlantService::Subscribe, std::string("pump 1"));
//   callback->Call(&Plant::IAlarmCallback::OnAlarm, alarm);
//
// Call names the operation by the contract's member function, so the
// compiler checks the operation, the arguments and the result type; the
// by-name Invoke is for callers that know the operation only at run time.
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
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class OperationDescription;

class VALDRA_TOOLKIT_EXPORT ContractCaller {
 public:
  virtual ~ContractCaller();
  ContractCaller(const ContractCaller&) = delete;
  ContractCaller& operator=(const ContractCaller&) = delete;

  const Reflection::Type& ContractType() const noexcept { return *contractType_; }

  // Invoke: calls `operationName` with `arguments` (in parameter order)
  // and returns its result: the null object for a void or one-way
  // operation or a nil result. Errors: see the subclass (ChannelFactory,
  // CallbackChannel). Cost: one round trip (one write for one-way).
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

  // InvokeFunction: Invoke for the operation declared with the function
  // pointer of type `functionType` at `function` (see MethodInfo::IsMethodOf);
  // what TypedCaller::Call calls. ArgumentException when it is no
  // operation of the contract.
  Reflection::Object InvokeFunction(const std::type_info& functionType, const void* function,
                                    std::span<const Reflection::Object> arguments);

 protected:
  // A caller of `contractType`, a declared interface, which the subclass
  // checks (ContractCheck).
  explicit ContractCaller(const Reflection::Type& contractType);

  // RequestVersion: the version the requests are written in.
  virtual const Channels::MessageVersion& RequestVersion() const noexcept = 0;
  // RequestTo: the a:To of the requests (with WS-Addressing); empty for none.
  virtual std::string RequestTo() const = 0;
  // SendRequest: sends `request` (with its MessageID) and returns its reply.
  virtual Channels::Message SendRequest(const Channels::Message& request) = 0;
  // SendOneWay: sends `message` (no MessageID, no ReplyTo); returns once written.
  virtual void SendOneWay(const Channels::Message& message) = 0;

 private:
  // RequireResult: InvalidOperationException when `operationName` is a void
  // operation (an unknown name is left to Invoke's ArgumentException).
  void RequireResult(std::string_view operationName) const;

  const Reflection::Type* contractType_;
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

// TypedCaller: `Caller` (a ContractCaller) with the typed Call of TContract.
template <class TContract, class Caller>
class TypedCaller : public Caller {
  static_assert(std::is_polymorphic_v<TContract>, "a contract is an interface: a class of virtual operations");
  static_assert(std::is_base_of_v<ContractCaller, Caller>, "the caller is a ContractCaller");

 public:
  using Caller::Caller;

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
          this->InvokeFunction(typeid(F), &operation, std::span<const Reflection::Object>(objects, sizeof...(P)));
      if constexpr (std::is_void_v<R>) {
        (void)result;
      } else {
        return internal::ResultAs<std::remove_cvref_t<R>>(result);
      }
    }
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
