/*
 * Runs the operations of a service contract on one service instance and answers with a Message,
 * turning an exception from the operation into a fault. Dispatch takes an operation name with
 * ready arguments and finds the method by reflection; DispatchMessage takes a whole request,
 * checks version, action and mandatory headers, and leaves decoding and the call to Invoke. Both
 * need instance_ set first, and both send failures through HandleException, where the error
 * handlers may supply the fault before FallbackFault builds one. The operation index and the
 * contract description are made on first use and then kept. A thread-local pointer marks a request
 * error while the handlers look at it.
 */
#include "valdra/platform/servicemodel/ChannelDispatcher.h"

#include <exception>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/channels/internal/SoapNames.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::AddressingVersion;
using Channels::Message;
using Channels::MessageFault;
using Channels::MessageVersion;
using Reflection::MethodInfo;
using Reflection::Object;
using Reflection::Type;
using Serialization::DataContractElement;
using Serialization::DataContractSerializer;
using Serialization::SerializationException;

namespace {

// Stands in for the text of a thrown object that has none to offer, such as the int of `throw 42`.
constexpr const char* NotAnExceptionMessage = "An operation threw an object that is not an exception.";

// Runs `handle` with the escaped exception as a Platform::Exception; call
// it only inside a catch block. (The operation paths catch by type
// themselves: this rethrows, a second unwind that a fault need not pay.)
template <class Handle>
auto WithCurrentException(Handle handle) {
  try {
    // Rethrows the active exception so that the clauses below can sort it by type. With no active
    // exception a bare throw ends in std::terminate.
    throw;
  } catch (const Exception& error) {
    return handle(error);
  } catch (const std::exception& error) {
    // The wrapper is a temporary that lives only until `handle` returns, so `handle` must not keep
    // a reference to it.
    return handle(Exception(error.what(), nullptr, SourceLocation::Unknown()));
  } catch (...) {
    return handle(Exception(NotAnExceptionMessage, nullptr, SourceLocation::Unknown()));
  }
}

// Needs no more arguments than the method has parameters, since parameters[i] is read unchecked;
// Dispatch ensures this by looking the method up by argument count first. An empty list fits.
bool Fits(const MethodInfo& method, std::span<const Object> arguments) {
  const auto parameters = method.GetParameters();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!Reflection::internal::ArgumentFits(parameters[i], arguments[i])) return false;
  }
  return true;
}

// The faults .NET's dispatcher answers request errors with.
FaultException<> DispatchFault(const MessageVersion& version, std::string subCode, std::string subCodeNamespace,
                               std::string reason, std::string action) {
  (void)version;
  // Builds the fault and returns it; the caller does the throwing. The code is a sender fault,
  // which blames the request and not the service.
  return FaultException<>(FaultReason(std::move(reason)),
                          FaultCode::CreateSenderFaultCode(std::move(subCode), std::move(subCodeNamespace)),
                          std::move(action));
}

std::string AddressingFaultNamespace(const MessageVersion& version) {
  return std::string(version.Addressing() == AddressingVersion::WSAddressing10
                         ? Channels::internal::SoapNames::Addressing10Namespace
                         : Channels::internal::SoapNames::AddressingNoneNamespace);
}

std::string AddressingFaultAction(const MessageVersion& version) {
  if (version.Addressing() == AddressingVersion::WSAddressing10) return "http://www.w3.org/2005/08/addressing/fault";
  return std::string(ChannelDispatcher::InternalServiceFaultNamespace) + "/fault";
}

// The request error being handed to the error handlers on this thread, for
// IsRequestError.
thread_local const Exception* handlingRequestError = nullptr;

// A declared typed fault travels with its fault contract's action, as .NET
// sends it.
void SetFaultAction(const MessageVersion& version, const OperationDescription& operation, Message& fault) {
  // Only an empty or default action may be replaced. One that an error handler or the thrown fault
  // chose itself stays as it is.
  const bool defaultAction =
      fault.Headers().Action().empty() || fault.Headers().Action() == version.DefaultFaultAction();
  // An error handler may have supplied a message that is no fault, so IsFault is tested before
  // Fault() is dereferenced below.
  if (!fault.IsFault() || !defaultAction || operation.Faults().empty()) return;
  const std::optional<Serialization::DataContractElement>& detail = fault.Fault()->Detail();
  if (!detail) return;
  for (const FaultDescription& declared : operation.Faults()) {
    // The detail element's name and namespace must both match. The first declared match wins, and
    // with no match the fault keeps its action.
    if (detail->LocalName() == declared.DetailName.Name() && detail->Namespace() == declared.DetailName.Namespace()) {
      fault.Headers().SetAction(declared.Action);
      return;
    }
  }
}

// The wire's description of `method`, when it is the operation of its name
// (an overload of the same name is not).
const OperationDescription* Described(const ContractDescription& contract, const MethodInfo& method) {
  const OperationDescription* described = contract.FindOperation(method.Name());
  // Compares addresses, not names: with two overloads of one name, only the MethodInfo that the
  // description itself holds counts as described.
  return described != nullptr && &described->Method() == &method ? described : nullptr;
}

// Strips one pair of surrounding quotes, the way SOAP 1.1 writes SOAPAction over HTTP: a
// 7-character "urn:a" with its quotes becomes the 5 characters urn:a. The size test keeps a lone
// quote from counting as both ends. The result points into the caller's text and is valid no
// longer than that text.
std::string_view Unquoted(std::string_view action) {
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"') return action.substr(1, action.size() - 2);
  return action;
}

}  // namespace

// Keeps only the address of the contract type, which must outlive the dispatcher. endpoint_ is
// given the member listenUri_, because the parameter has been moved from; listenUri_ must
// therefore stay declared before endpoint_ in the class.
ChannelDispatcher::ChannelDispatcher(const Type& contractType, std::string listenUri, MessageVersion version)
    : contractType_(&contractType), listenUri_(std::move(listenUri)), version_(version), endpoint_(listenUri_, *this) {}

// Uses the given description instead of looking one up. Only its address is kept, so it must
// outlive the dispatcher.
ChannelDispatcher::ChannelDispatcher(const ContractDescription& description, std::string listenUri,
                                     MessageVersion version)
    : contractType_(&description.ContractType()),
      description_(&description),
      listenUri_(std::move(listenUri)),
      version_(version),
      endpoint_(listenUri_, *this) {}

const ContractDescription& ChannelDispatcher::Description() const {
  if (description_ != nullptr) return *description_;
  // Acquire here pairs with the release store below, so a thread that sees the pointer also sees
  // the description behind it. Threads racing on the first call may each do the lookup; no lock is
  // held.
  const ContractDescription* own = ownDescription_.load(std::memory_order_acquire);
  if (own == nullptr) {
    own = &ContractDescription::GetContract(*contractType_);
    ownDescription_.store(own, std::memory_order_release);
  }
  return *own;
}

const MethodInfo* ChannelDispatcher::FindOperationOrNull(std::string_view operationName,
                                                        std::size_t argumentCount) const {
  // Builds the name index once, even when several threads ask at the same time; later calls only
  // read the map and need no lock.
  std::call_once(operationsIndexed_, [this] {
    // The contract's own methods are indexed before those of its interfaces, so its own operation
    // is found first when name and parameter count are equal.
    std::vector<const Type*> contracts{contractType_};
    for (const Type* inherited : contractType_->GetInterfaces()) contracts.push_back(inherited);
    for (const Type* contract : contracts) {
      for (const MethodInfo* method : contract->GetMethods()) {
        if (method->CanInvoke()) operationsByName_[method->Name()].push_back(method);
      }
    }
  });
  const auto found = operationsByName_.find(operationName);
  if (found == operationsByName_.end()) return nullptr;
  for (const MethodInfo* method : found->second) {
    // Overloads are told apart by parameter count alone, and the first one indexed wins. Argument
    // types play no part here; Dispatch checks them afterwards with Fits.
    if (method->GetParameters().size() == argumentCount) return method;
  }
  return nullptr;
}

bool ChannelDispatcher::HasOperation(std::string_view operationName, std::size_t argumentCount) const {
  return FindOperationOrNull(operationName, argumentCount) != nullptr;
}

const MethodInfo& ChannelDispatcher::FindOperation(std::string_view operationName, std::size_t argumentCount) const {
  if (const MethodInfo* method = FindOperationOrNull(operationName, argumentCount)) return *method;
  throw ArgumentException("The contract '" + contractType_->FullName() + "' has no operation '" +
                              std::string(operationName) + "' taking " + std::to_string(argumentCount) + " argument(s).",
                          "operationName");
}

// Mistakes of the caller (unknown operation, no instance, arguments that do not fit) are thrown.
// Only what the operation itself throws becomes a fault message.
Message ChannelDispatcher::Dispatch(std::string_view operationName, std::span<const Object> arguments) const {
  const MethodInfo& operation = FindOperation(operationName, arguments.size());
  if (instance_.IsNull()) {
    throw InvalidOperationException("The dispatcher at '" + listenUri_ + "' has no service instance.");
  }
  if (!Fits(operation, arguments)) {
    throw ArgumentException("The arguments do not fit the operation '" + operation.Name() + "' of '" +
                                contractType_->FullName() + "'.",
                            "arguments");
  }
  // Declared outside the try so that Reply runs after it: an exception while writing the reply
  // reaches the caller and does not pass through the error handlers. Invoke differs, as it writes
  // its reply inside the try.
  Object result;
  const auto fault = [&](const Exception& error) {
    Message message = HandleException(error);
    // An operation without a description of its own, such as a second overload, has no declared
    // faults to match, so its fault keeps the action it has.
    if (const OperationDescription* described = Described(Description(), operation)) {
      SetFaultAction(version_, *described, message);
    }
    return message;
  };
  try {
    result = operation.Invoke(instance_, arguments);
  } catch (const Exception& error) {
    return fault(error);
  } catch (const std::exception& error) {
    return fault(Exception(error.what(), nullptr, SourceLocation::Unknown()));
  } catch (...) {
    return fault(Exception(NotAnExceptionMessage, nullptr, SourceLocation::Unknown()));
  }
  return Reply(operation, result);
}

Message ChannelDispatcher::Dispatch(std::string_view operationName, std::initializer_list<Object> arguments) const {
  // The span points into the list's own array, which lives until this call returns; nothing is
  // copied here.
  return Dispatch(operationName, std::span<const Object>(arguments.begin(), arguments.size()));
}

Message ChannelDispatcher::Reply(const MethodInfo& operation, const Object& result) const {
  // The reply the HTTP path writes, with its action.
  if (const OperationDescription* described = Described(Description(), operation)) {
    return DataContractOperationFormatter::SerializeReply(version_, *described, result);
  }
  // Without a description the reply is put together from the method itself. Names come from the
  // type that declares it, so an inherited operation answers under its own interface and not under
  // contractType_.
  const Type& contract = operation.DeclaringType();
  const std::string ns = ContractDescription::ContractNamespace(contract);
  std::vector<DataContractElement> members;
  // A null return type means a void operation: the response element is then written with no
  // children.
  if (operation.ReturnType() != nullptr) {
    members.push_back(DataContractSerializer::WriteValue(operation.Name() + "Result", ns, result, *operation.ReturnType()));
  }
  DataContractElement body = DataContractElement::WithChildren(operation.Name() + "Response", ns, std::move(members));
  // The slash is added only when the namespace lacks one: urn:plant, IPump and Start give
  // urn:plant/IPump/StartResponse, and urn:plant/ gives the same.
  return Message::CreateMessage(version_,
                                ns + (ns.ends_with('/') ? "" : "/") + ContractDescription::ContractName(contract) +
                                    "/" + operation.Name() + "Response",
                                std::move(body));
}

// Checks run in a fixed order: version, action present, action known, mandatory headers, and only
// then the operation. The first failure is thrown as a FaultException and turned into the reply
// below, so the operation has not run when one of these checks fails.
Message ChannelDispatcher::DispatchMessage(const Message& request) const {
  if (instance_.IsNull()) {
    throw InvalidOperationException("The dispatcher at '" + listenUri_ + "' has no service instance.");
  }
  // Carries the reason out of the lambda, because the catch clause sees just a fault and cannot
  // tell which check threw it.
  bool mustUnderstandFault = false;
  // The lambda is called on the spot so that normal replies and fault replies both pass through
  // the header steps that follow it.
  Message reply = [&] {
    try {
      if (request.Version() != version_) {
        throw FaultException<>(
            FaultReason("The message is a " + std::string(request.Version().ToString()) +
                        " message; the endpoint at '" + listenUri_ + "' takes " + std::string(version_.ToString()) +
                        " messages."),
            FaultCode("VersionMismatch"), std::string(version_.DefaultFaultAction()));
      }
      const std::string_view action = Unquoted(request.Headers().Action());
      // Only WS-Addressing 1.0 insists on an action here. With other versions an empty action goes
      // on to the lookup, and is refused there if no operation matches.
      if (action.empty() && version_.Addressing() == AddressingVersion::WSAddressing10) {
        throw DispatchFault(version_, "MessageAddressingHeaderRequired", AddressingFaultNamespace(version_),
                            "A required header representing a Message Addressing Property is not present: Action.",
                            AddressingFaultAction(version_));
      }
      const OperationDescription* operation =
          Description().FindOperationByAction(action);
      if (operation == nullptr) {
        throw DispatchFault(
            version_, "ActionNotSupported", AddressingFaultNamespace(version_),
            "The message with Action '" + std::string(action) +
                "' cannot be processed at the receiver, due to a ContractFilter mismatch at the EndpointDispatcher. "
                "This may be because of either a contract mismatch (mismatched Actions between sender and receiver) "
                "or a binding/security mismatch between the sender and the receiver.  Check that sender and receiver "
                "have the same contract and the same binding (including security requirements, e.g. Message, "
                "Transport, None).",
            AddressingFaultAction(version_));
      }
      // A header the caller requires us to understand and nothing here
      // processes (wsse:Security, say): running the operation would ignore
      // what the caller relies on, so it does not run.
      if (const auto& notUnderstood = request.Headers().MandatoryNotUnderstood(); !notUnderstood.empty()) {
        mustUnderstandFault = true;
        // The reason names just the first header not understood; the full list is added to the
        // reply's headers once the fault message exists.
        throw FaultException<>(FaultReason(Channels::internal::SoapNames::HeaderNotUnderstood(
                                   notUnderstood.front().Name(), notUnderstood.front().Namespace())),
                               FaultCode("MustUnderstand"), std::string(version_.DefaultFaultAction()));
      }
      // A DeserializationFailed fault thrown by Invoke also lands in the catch below, and so
      // counts as a request error.
      return Invoke(*operation, request);
    } catch (const FaultException<>& fault) {
      // Only the request errors above get here: Invoke handles the
      // operation's own exceptions.
      const Exception* const previous = handlingRequestError;
      // Must hold the address of the very object passed to HandleException, since IsRequestError
      // compares addresses.
      handlingRequestError = &fault;
      // Puts the former pointer back even if HandleException throws. Restoring the old value, not
      // null, keeps the mark right when a handler dispatches another message on this thread.
      struct Restore {
        const Exception* previous;
        ~Restore() { handlingRequestError = previous; }
      } restore{previous};
      return HandleException(fault);
    }
  }();
  // An error handler may have replaced the fault with an ordinary message, which gets no
  // NotUnderstood headers.
  if (mustUnderstandFault && reply.IsFault()) reply.Headers().SetNotUnderstood(request.Headers().MandatoryNotUnderstood());
  // Ties the reply to its request. This applies to faults too, so a waiting client can match them;
  // a request without a MessageID gets no RelatesTo.
  if (version_.Addressing() == AddressingVersion::WSAddressing10 && !request.Headers().MessageId().empty()) {
    reply.Headers().SetRelatesTo(request.Headers().MessageId());
  }
  return reply;
}

// True only on the thread handling the error, while the handlers run, and for the same object: a
// copy of the exception gives false.
bool ChannelDispatcher::IsRequestError(const Exception& error) noexcept { return &error == handlingRequestError; }

// Splits failures in two. Arguments that cannot be decoded are the sender's fault and are thrown
// to DispatchMessage, which marks them as a request error; whatever the operation throws is
// answered here, unmarked.
Message ChannelDispatcher::Invoke(const OperationDescription& operation, const Message& request) const {
  std::vector<Object> arguments;
  try {
    arguments = DataContractOperationFormatter::DeserializeRequest(operation, request);
  } catch (const SerializationException& error) {
    throw DispatchFault(version_, "DeserializationFailed", std::string(InternalServiceFaultNamespace),
                        "The formatter threw an exception while trying to deserialize the message: " + error.Message(),
                        std::string(InternalServiceFaultNamespace) + "/fault");
  }
  const auto fault = [&](const Exception& error) {
    Message message = HandleException(error);
    SetFaultAction(version_, operation, message);
    return message;
  };
  try {
    const Object result = operation.Method().Invoke(instance_, arguments);
    // Writing the reply is inside the try, so a result that cannot be serialized is answered with
    // a fault, although the operation has already run.
    return DataContractOperationFormatter::SerializeReply(version_, operation, result);
  } catch (const Exception& error) {
    return fault(error);
  } catch (const std::exception& error) {
    return fault(Exception(error.what(), nullptr, SourceLocation::Unknown()));
  } catch (...) {
    return fault(Exception(NotAnExceptionMessage, nullptr, SourceLocation::Unknown()));
  }
}

// Works in two passes: each handler may first provide or replace the fault, then the error is
// reported through CallHandleError. The handlers share one optional, so a later one sees what an
// earlier one set.
Message ChannelDispatcher::HandleException(const Exception& error) const {
  std::optional<Message> fault;
  std::vector<std::exception_ptr> handlerFailures;
  for (IErrorHandler* handler : errorHandlers_) {
    try {
      handler->ProvideFault(error, version_, fault);
    } catch (...) {
      // Keeps the exception alive past this catch block. The loop goes on, so one failing handler
      // does not stop the others from providing a fault.
      handlerFailures.push_back(std::current_exception());
    }
  }
  CallHandleError(error);
  for (const std::exception_ptr& failure : handlerFailures) {
    try {
      // Makes the stored failure the active exception again, which WithCurrentException needs. The
      // failure goes to HandleError only and does not change the fault chosen above.
      std::rethrow_exception(failure);
    } catch (...) {
      WithCurrentException([this](const Exception& handlerError) { CallHandleError(handlerError); });
    }
  }
  if (fault) return std::move(*fault);
  return FallbackFault(error);
}

// Stops at the first handler that returns true. One that throws counts as not having handled the
// error: with handlers that return false, throw and return true, all three run.
void ChannelDispatcher::CallHandleError(const Exception& error) const {
  for (IErrorHandler* handler : errorHandlers_) {
    try {
      if (handler->HandleError(error)) return;
    } catch (...) {
      // A failing handler must not keep the next one from running.
    }
  }
}

Message ChannelDispatcher::FallbackFault(const Exception& error) const {
  // Matches a thrown FaultException<> and classes derived from it; these keep the code, reason and
  // action the service chose.
  if (const auto* thrownFault = dynamic_cast<const FaultException<>*>(&error)) {
    try {
      return Message::CreateMessage(version_, thrownFault->CreateMessageFault(), thrownFault->Action());
    } catch (const Exception&) {
      // A detail that cannot be written: the generic fault below.
    }
  }
  // Any other error gets a fixed reason, so the exception's own text does not reach the client.
  // Handlers still receive the full error through HandleException.
  const std::string ns(InternalServiceFaultNamespace);
  return Message::CreateMessage(
      version_,
      MessageFault::CreateFault(FaultCode::CreateReceiverFaultCode("InternalServiceFault", ns),
                                FaultReason("The service could not process the request because of an internal error.")),
      ns + "/fault");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
