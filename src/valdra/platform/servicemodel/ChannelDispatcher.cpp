#include "valdra/platform/servicemodel/ChannelDispatcher.h"

#include <exception>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MethodInfo.h"
#include "valdra/platform/servicemodel/DataContractSerializer.h"
#include "valdra/platform/servicemodel/FaultException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace {

// Runs `handle` with the escaped exception as a Platform::Exception; call
// it only inside a catch block.
template <class Handle>
auto WithCurrentException(Handle handle) {
  try {
    throw;
  } catch (const Exception& error) {
    return handle(error);
  } catch (const std::exception& error) {
    return handle(Exception(error.what(), nullptr, SourceLocation::Unknown()));
  } catch (...) {
    return handle(Exception("An operation threw an object that is not an exception.", nullptr, SourceLocation::Unknown()));
  }
}

bool Fits(const MethodInfo& method, std::span<const Object> arguments) {
  const auto parameters = method.GetParameters();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!internal::ArgumentFits(parameters[i], arguments[i])) return false;
  }
  return true;
}

}  // namespace

ChannelDispatcher::ChannelDispatcher(const Type& contractType, std::string listenUri, MessageVersion version)
    : contractType_(&contractType), listenUri_(std::move(listenUri)), version_(version), endpoint_(listenUri_, *this) {}

const MethodInfo& ChannelDispatcher::FindOperation(std::string_view operationName, std::size_t argumentCount) const {
  std::vector<const Type*> contracts{contractType_};
  for (const Type* inherited : contractType_->GetInterfaces()) contracts.push_back(inherited);
  for (const Type* contract : contracts) {
    for (const MethodInfo* method : contract->GetMethods()) {
      if (method->Name() == operationName && method->CanInvoke() && method->GetParameters().size() == argumentCount) {
        return *method;
      }
    }
  }
  throw ArgumentException("The contract '" + contractType_->FullName() + "' has no operation '" +
                              std::string(operationName) + "' taking " + std::to_string(argumentCount) + " argument(s).",
                          "operationName");
}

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
  Object result;
  try {
    result = operation.Invoke(instance_, arguments);
  } catch (...) {
    return WithCurrentException([this](const Exception& error) { return HandleException(error); });
  }
  return Reply(operation, result);
}

Message ChannelDispatcher::Dispatch(std::string_view operationName, std::initializer_list<Object> arguments) const {
  return Dispatch(operationName, std::span<const Object>(arguments.begin(), arguments.size()));
}

Message ChannelDispatcher::Reply(const MethodInfo& operation, const Object& result) const {
  const std::string ns(DefaultContractNamespace);
  std::vector<DataContractElement> members;
  if (operation.ReturnType() != nullptr) {
    members.push_back(DataContractSerializer::WriteValue(operation.Name() + "Result", ns, result, *operation.ReturnType()));
  }
  DataContractElement body = DataContractElement::WithChildren(operation.Name() + "Response", ns, std::move(members));
  return Message::CreateMessage(version_, ns + contractType_->Name() + "/" + operation.Name() + "Response",
                                std::move(body));
}

Message ChannelDispatcher::HandleException(const Exception& error) const {
  std::optional<Message> fault;
  std::vector<std::exception_ptr> handlerFailures;
  for (IErrorHandler* handler : errorHandlers_) {
    try {
      handler->ProvideFault(error, version_, fault);
    } catch (...) {
      handlerFailures.push_back(std::current_exception());
    }
  }
  CallHandleError(error);
  for (const std::exception_ptr& failure : handlerFailures) {
    try {
      std::rethrow_exception(failure);
    } catch (...) {
      WithCurrentException([this](const Exception& handlerError) { CallHandleError(handlerError); });
    }
  }
  if (fault) return std::move(*fault);
  return FallbackFault(error);
}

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
  if (const auto* thrownFault = dynamic_cast<const FaultException<>*>(&error)) {
    try {
      return Message::CreateMessage(version_, thrownFault->CreateMessageFault(), thrownFault->Action());
    } catch (const Exception&) {
      // A detail that cannot be written: the generic fault below.
    }
  }
  const std::string ns(InternalServiceFaultNamespace);
  return Message::CreateMessage(
      version_,
      MessageFault::CreateFault(FaultCode::CreateReceiverFaultCode("InternalServiceFault", ns),
                                FaultReason("The service could not process the request because of an internal error.")),
      ns + "/fault");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
