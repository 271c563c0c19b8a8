/*
 * Translates between an operation's arguments or result and SOAP messages, for both ends of a
 * call. The calling end uses SerializeRequest and DeserializeReply, the serving end
 * DeserializeRequest and SerializeReply. Both ends take element names and namespaces from the
 * OperationDescription, so a change to what one writes must be matched in what the other looks up.
 * Arguments that do not fit raise ArgumentException, an unusable reply ProtocolException and an
 * unreadable request SerializationException.
 */
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"

#include <string>

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/channels/internal/SoapNames.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::AddressingVersion;
using Channels::Message;
using Channels::MessageFault;
using Channels::MessageHeaders;
using Channels::MessageVersion;
using Reflection::Object;
using Serialization::DataContractElement;
using Serialization::DataContractSerializer;
using Serialization::SerializationException;

namespace {

constexpr std::string_view LoggerName = "Valdra.Common.Toolkit.Platform.ServiceModel.DataContractOperationFormatter";

// Describes what was found, for error texts; null stands for a message without a body.
std::string Where(const DataContractElement* element) {
  if (element == nullptr) return "an empty body";
  return "element '" + element->LocalName() + "' from namespace '" + element->Namespace() + "'";
}

}  // namespace

Message DataContractOperationFormatter::SerializeRequest(const MessageVersion& version,
                                                         const OperationDescription& operation,
                                                         std::span<const Object> arguments) {
  const auto& parts = operation.Parameters();
  // Must come before the loop, which indexes the arguments by the parts' positions.
  if (arguments.size() != parts.size()) {
    throw ArgumentException("The operation '" + operation.Name() + "' takes " + std::to_string(parts.size()) +
                                " argument(s), not " + std::to_string(arguments.size()) + ".",
                            "arguments");
  }
  // The parts were made from this same list in the same order, so index i means one parameter in
  // both.
  const auto parameters = operation.Method().GetParameters();
  std::vector<DataContractElement> members;
  members.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Checked before the value is written, so that the error names the argument and the type it
    // should have had.
    if (!Platform::Reflection::internal::ArgumentFits(parameters[i], arguments[i])) {
      throw ArgumentException("The argument '" + parts[i].Name + "' does not fit the parameter of type '" +
                                  parts[i].PartType->FullName() + "' of the operation '" + operation.Name() + "'.",
                              "arguments");
    }
    // Each argument becomes an element named after its parameter in the operation's namespace, the
    // pair DeserializeRequest searches for.
    members.push_back(DataContractSerializer::WriteValue(parts[i].Name, operation.Namespace(), arguments[i],
                                                         *parts[i].PartType));
  }
  Message request = Message::CreateMessage(
      version, operation.Action(),
      DataContractElement::WithChildren(operation.Name(), operation.Namespace(), std::move(members)));
  // Only WS-Addressing 1.0 requests get these headers. They are set for one-way operations as
  // well; ContractCaller clears them before sending those.
  if (version.Addressing() == AddressingVersion::WSAddressing10) {
    request.Headers().SetMessageId(MessageHeaders::NewMessageId());
    request.Headers().SetReplyTo(MessageHeaders::AnonymousAddress);
  }
  return request;
}

Message DataContractOperationFormatter::SerializeRequest(const MessageVersion& version,
                                                         const OperationDescription& operation,
                                                         std::initializer_list<Object> arguments) {
  return SerializeRequest(version, operation, std::span<const Object>(arguments.begin(), arguments.size()));
}

Object DataContractOperationFormatter::DeserializeReply(const OperationDescription& operation, const Message& reply) {
  // A reply carrying a header the client must understand and does not: its
  // result (or fault) cannot be taken without what that header says.
  if (const auto& notUnderstood = reply.Headers().MandatoryNotUnderstood(); !notUnderstood.empty()) {
    throw ProtocolException(Channels::internal::SoapNames::HeaderNotUnderstood(notUnderstood.front().Name(),
                                                                               notUnderstood.front().Namespace()));
  }
  // Tested before the body is compared with the expected response element, so that a fault is
  // raised as the service's error and not reported as a malformed reply.
  if (reply.IsFault()) {
    const MessageFault fault = MessageFault::CreateFault(reply);
    const std::string& action = reply.Headers().Action();
    if (fault.HasDetail()) {
      for (const FaultDescription& declared : operation.Faults()) {
        // Faults are matched by the name of the detail element, in the order declared; one without
        // a typed thrower is passed over and ends as the untyped fault below.
        if (declared.ThrowTyped == nullptr || !(fault.Detail()->Name() == declared.DetailName)) continue;
        try {
          // Leaves by throwing the typed fault, which the handler lets through because it catches
          // only SerializationException. After a failed read the loop goes on to the remaining
          // declared faults.
          declared.ThrowTyped(fault, action);
        } catch (const SerializationException& error) {
          // A declared detail that does not read as its type: the untyped
          // fault below still gives the caller code and reason, and the log
          // says which member failed, which the caller cannot see.
          Log::ValdraLogger::WriteLog(LoggerName,
                                      "The detail of a fault of the operation '" + operation.Name() +
                                          "' could not be read as '" + declared.DetailType->FullName() +
                                          "'; the call throws FaultException<> instead: " + error.Message(),
                                      Log::LogLevel::Warning);
        }
      }
    }
    // Reached when the fault has no detail, when no declared fault matches it, or when a matching
    // detail could not be read.
    throw FaultException<>(fault.Reason(), fault.Code(), action);
  }
  const std::optional<DataContractElement>& body = reply.Body();
  const std::string response = operation.ResponseName();
  // The test for a missing body comes first because the others dereference it. SerializeReply
  // names the element with the same ResponseName.
  if (!body || body->LocalName() != response || body->Namespace() != operation.Namespace()) {
    throw ProtocolException("Error in deserializing body of reply message for operation '" + operation.Name() +
                            "': expected element '" + response + "' from namespace '" + operation.Namespace() +
                            "', found " + Where(body ? &*body : nullptr) + ".");
  }
  // For a void operation the response element alone is enough; its children are not looked at.
  if (operation.ReturnType() == nullptr) return Object();
  const DataContractElement* result = body->FindChild(operation.ResultName(), operation.Namespace());
  // SerializeReply writes this element whenever the operation has a return type, even for a null
  // result, so its absence is an error and is not read as null.
  if (result == nullptr) {
    throw ProtocolException("Error in deserializing body of reply message for operation '" + operation.Name() +
                            "': the reply has no element '" + operation.ResultName() + "'.");
  }
  try {
    return DataContractSerializer::ReadValue(*result, *operation.ReturnType());
  } catch (const SerializationException& error) {
    // Rethrown as ProtocolException, so that a result that cannot be read reaches the caller as
    // the same type as the other malformed replies.
    throw ProtocolException("Error in deserializing body of reply message for operation '" + operation.Name() +
                            "': " + error.Message());
  }
}

std::vector<Object> DataContractOperationFormatter::DeserializeRequest(const OperationDescription& operation,
                                                                       const Message& request) {
  const std::optional<DataContractElement>& body = request.Body();
  // Also guards the dereferences of body below: past this point it is present and carries the
  // operation's name and namespace.
  if (request.IsFault() || !body || body->LocalName() != operation.Name() ||
      body->Namespace() != operation.Namespace()) {
    throw SerializationException("Expecting element '" + operation.Name() + "' from namespace '" +
                                 operation.Namespace() + "'. Encountered " +
                                 (request.IsFault() ? std::string("a fault") : Where(body ? &*body : nullptr)) + ".");
  }
  // Without this check a nil element would pass as a valid call of an operation that takes no
  // parameters.
  if (body->Kind() == DataContractElement::ContentKind::Nil) {
    throw SerializationException("The element '" + operation.Name() + "' is nil; its parameters are missing.");
  }
  std::vector<Object> arguments;
  arguments.reserve(operation.Parameters().size());
  // Follows the description's order, not the message's: children are found by name, so they may
  // arrive in another order, and extra ones are ignored. The result has one entry per parameter.
  for (const MessagePartDescription& part : operation.Parameters()) {
    // Made for an error only: a parameter that reads has no use for it.
    const auto where = [&] {
      return "There was an error while trying to deserialize parameter " + operation.Namespace() + ":" + part.Name +
             ". ";
    };
    const DataContractElement* element = body->FindChild(part.Name, operation.Namespace());
    if (element == nullptr) {
      if (part.AcceptsNull) {
        // A null object holds the place of the absent parameter, so that later arguments keep
        // their positions.
        arguments.emplace_back();
        continue;
      }
      throw SerializationException(where() + "The required parameter is missing from the request.");
    }
    try {
      Object value = DataContractSerializer::ReadValue(*element, *part.PartType);
      // An element can be present and still read as null. Thrown inside the try, this error gets
      // the parameter's name from the handler below, as a failed read does.
      if (value.IsNull() && !part.AcceptsNull) {
        throw SerializationException("The parameter of type '" + part.PartType->FullName() + "' cannot be null.");
      }
      arguments.push_back(std::move(value));
    } catch (const SerializationException& error) {
      throw SerializationException(where() + error.Message());
    }
  }
  return arguments;
}

Message DataContractOperationFormatter::SerializeReply(const MessageVersion& version,
                                                       const OperationDescription& operation, const Object& result) {
  std::vector<DataContractElement> members;
  // A void operation is answered with a response element that has no children, which
  // DeserializeReply accepts as the null object.
  if (operation.ReturnType() != nullptr) {
    members.push_back(DataContractSerializer::WriteValue(operation.ResultName(), operation.Namespace(), result,
                                                         *operation.ReturnType()));
  }
  return Message::CreateMessage(
      version, operation.ReplyAction(),
      DataContractElement::WithChildren(operation.ResponseName(), operation.Namespace(), std::move(members)));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
