// ChannelDispatcher: dispatches the calls that reach one endpoint to the
// object behind it, and answers an operation's escaped exception with a
// fault through its ErrorHandlers.
//
// A ServiceHostBase makes one per service endpoint when it opens, and a
// DuplexClientEndpoint one for its callbacks. Dispatch(operationName, args)
// invokes the operation of that name on the instance (the first method of
// the contract interface, or of an interface it inherits, with that name and
// number of parameters) and returns the reply message. When the operation
// throws:
//   1. ProvideFault of every error handler, in order; each sees the fault
//      message its predecessors provided and may replace it;
//   2. HandleError of the handlers in order, until one returns true;
//   3. the reply is the fault message provided; when none was, the fault of
//      a FaultException the operation threw (its CreateMessageFault and
//      Action), else a generic receiver fault ("InternalServiceFault") that
//      tells the client nothing about the exception.
// An exception that is no Platform::Exception reaches the handlers as an
// Exception with its what() as message. An exception thrown by a handler's
// ProvideFault is handed to HandleError after the operation's own; an
// exception thrown by HandleError is dropped, so one failing handler never
// keeps the others from running or the client from its reply.
//
// The handlers are not owned (behaviours installed by a host are owned by
// its description) and must outlive the dispatcher. Dispatch may run on any
// number of threads once the dispatcher is set up; ErrorHandlers must not be
// changed meanwhile.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/EndpointDispatcher.h"
#include "valdra/platform/servicemodel/IErrorHandler.h"
#include "valdra/platform/servicemodel/OperationDescription.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"
#include "valdra/platform/servicemodel/internal/TextKeyed.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class ContractDescription;

class VALDRA_TOOLKIT_EXPORT ChannelDispatcher {
 public:
  // The namespace of the generic fault's subcode and action.
  static constexpr std::string_view InternalServiceFaultNamespace =
      "http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher";
  // The namespace of contracts that declare none ("tempuri"); see
  // ServiceContractAttribute.
  static constexpr std::string_view DefaultContractNamespace = "http://tempuri.org/";

  // A dispatcher for `contractType` (a declared interface) at `listenUri`,
  // writing messages in `version`.
  ChannelDispatcher(const Reflection::Type& contractType, std::string listenUri, Channels::MessageVersion version);
  // A dispatcher of the operations `description` describes (the callback
  // contract of a duplex client: ContractDescription::GetCallbackContract).
  ChannelDispatcher(const ContractDescription& description, std::string listenUri, Channels::MessageVersion version);
  ChannelDispatcher(const ChannelDispatcher&) = delete;
  ChannelDispatcher& operator=(const ChannelDispatcher&) = delete;

  const Reflection::Type& ContractType() const noexcept { return *contractType_; }
  // Description: the wire's description of the operations dispatched.
  const ContractDescription& Description() const;
  const std::string& ListenUri() const noexcept { return listenUri_; }
  const Channels::MessageVersion& Version() const noexcept { return version_; }
  ServiceModel::EndpointDispatcher& EndpointDispatcher() noexcept { return endpoint_; }

  // ErrorHandlers: in the order they are called; adding one registers it.
  std::vector<IErrorHandler*>& ErrorHandlers() noexcept { return errorHandlers_; }
  const std::vector<IErrorHandler*>& ErrorHandlers() const noexcept { return errorHandlers_; }

  // Instance: the object the operations are invoked on (an object of a
  // class implementing the contract); null until set.
  const Reflection::Object& Instance() const noexcept { return instance_; }
  void SetInstance(Reflection::Object instance) { instance_ = std::move(instance); }

  // Dispatch: invokes the operation and returns the reply, or the fault
  // message described above. The reply of an operation Op of contract C is
  // <OpResponse xmlns="NS"><OpResult>value</OpResult></OpResponse>
  // (no OpResult for void) with the action "NS" + "C/OpResponse", NS being
  // the contract's namespace ("http://tempuri.org/" by default; a '/' is
  // put between NS and C unless NS ends with one), and a declared typed
  // fault has its fault contract's action: the actions DispatchMessage
  // writes (OperationDescription).
  // ArgumentException when the contract has no such operation or the
  // arguments do not fit it, InvalidOperationException without an instance;
  // these are the caller's errors and reach no error handler.
  // Runtime cost: the operation's, plus O(methods) to find it.
  Channels::Message Dispatch(std::string_view operationName, std::span<const Reflection::Object> arguments) const;
  Channels::Message Dispatch(std::string_view operationName,
                             std::initializer_list<Reflection::Object> arguments = {}) const;

  // DispatchMessage: the call a request message asks for, as a transport
  // receives it: the reply or fault message to send back (IsFault() for a
  // fault, which HTTP answers with status 500). Never throws for anything
  // in the request; every failure is a fault in Version():
  //   - the operation is the contract's operation whose Action() equals the
  //     request's action (Headers().Action(): for SOAP 1.1 the transport
  //     sets it from the SOAPAction HTTP header; surrounding quotes are
  //     ignored);
  //   - its arguments are read by DataContractOperationFormatter, the
  //     operation invoked on Instance() and its result written as the reply;
  //   - an exception of the operation (or of writing its result) is handled
  //     exactly as Dispatch handles it (error handlers, typed faults); a
  //     typed fault declared by the operation gets its fault action;
  //   - the request errors .NET answers with a fault are raised as
  //     FaultException<> and go through the same handlers (which may log
  //     them; when none provides a fault, that fault is sent), see
  //     docs/wire.md: a request of another SOAP version (VersionMismatch),
  //     no action with WS-Addressing (MessageAddressingHeaderRequired), an
  //     action the contract does not have (ActionNotSupported), a header
  //     that must be understood and is not (MustUnderstand, see
  //     MessageHeaders; the reply carries its NotUnderstood headers), a
  //     body the formatter cannot read or a missing required parameter
  //     (DeserializationFailed). No operation runs for any of them.
  // With WS-Addressing the reply's RelatesTo is the request's MessageId.
  // InvalidOperationException without an instance (a set-up error).
  // Runtime cost: the operation's plus O(size of the messages).
  Channels::Message DispatchMessage(const Channels::Message& request) const;

  // IsRequestError: whether `error`, handed to an error handler, is one of
  // the request errors DispatchMessage raises itself: the caller's error,
  // not the operation's (WCFErrorHandlerBehaviorAttribute logs it at Warn).
  // True only inside the ProvideFault and HandleError calls for that
  // request, on its thread. Cost: one thread-local read.
  static bool IsRequestError(const Exception& error) noexcept;

  // HandleException: steps 1 to 3 above for `error`: the fault message that
  // goes back in place of the reply.
  Channels::Message HandleException(const Exception& error) const;

  // HasOperation: whether Dispatch finds an operation of that name taking
  // that many arguments. O(overloads of the name).
  bool HasOperation(std::string_view operationName, std::size_t argumentCount) const;

 private:
  const Reflection::MethodInfo& FindOperation(std::string_view operationName, std::size_t argumentCount) const;
  // The operation Dispatch takes, or null. O(overloads of the name).
  const Reflection::MethodInfo* FindOperationOrNull(std::string_view operationName, std::size_t argumentCount) const;
  Channels::Message Reply(const Reflection::MethodInfo& operation, const Reflection::Object& result) const;
  Channels::Message Invoke(const OperationDescription& operation, const Channels::Message& request) const;
  Channels::Message FallbackFault(const Exception& error) const;
  void CallHandleError(const Exception& error) const;

  const Reflection::Type* contractType_;
  const ContractDescription* description_ = nullptr;  // null: the contract type's own
  // The contract type's own description once looked up: the shared table
  // of descriptions is behind a lock that every call would take.
  mutable std::atomic<const ContractDescription*> ownDescription_{nullptr};
  std::string listenUri_;
  Channels::MessageVersion version_;
  ServiceModel::EndpointDispatcher endpoint_;
  std::vector<IErrorHandler*> errorHandlers_;
  Reflection::Object instance_;
  // The invocable methods of the contract and the interfaces it inherits
  // by name, in the order they are searched; made on the first dispatch
  // (a contract may be declared late), once for all threads.
  mutable std::once_flag operationsIndexed_;
  mutable internal::TextKeyed<std::vector<const Reflection::MethodInfo*>> operationsByName_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
