// DataContractOperationFormatter: the bodies of an operation's request and
// reply, as .NET's data-contract operation formatter writes them
// (document/literal, wrapped), in both directions.
//
// Client side:
//   Message request = DataContractOperationFormatter::SerializeRequest(version, *get, {Object(42)});
//   request.Headers().SetTo(address);                 // with WS-Addressing
//   ... send request.ToXml(), read the reply text ...
//   Object result = DataContractOperationFormatter::DeserializeReply(*get, Message::ReadFrom(replyXml));
// Service side (what ChannelDispatcher::DispatchMessage does):
//   std::vector<Object> arguments = DataContractOperationFormatter::DeserializeRequest(*get, request);
//   Message reply = DataContractOperationFormatter::SerializeReply(version, *get, result);
//
// The forms (see OperationDescription for names and actions):
//   request  <Get xmlns="NS"><id>42</id></Get>
//   reply    <GetResponse xmlns="NS"><GetResult>order 7</GetResult></GetResponse>
//            (<GetResponse xmlns="NS"/> for a void operation)
// Each parameter and the result is written by DataContractSerializer::WriteValue
// as an element in NS: text, numbers, enums by name, collections, data
// contracts (members in their own namespaces; i:type for a subclass), nil
// for null.
#pragma once

#include "valdra/ToolkitExport.h"

#include <initializer_list>
#include <span>
#include <vector>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/servicemodel/OperationDescription.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT DataContractOperationFormatter {
 public:
  DataContractOperationFormatter() = delete;

  // SerializeRequest: the request message of `operation` with `arguments`,
  // its Action set and, with WS-Addressing, a new MessageId and the
  // anonymous ReplyTo (the caller sets To). ArgumentException when the
  // count or a type of the arguments does not fit the operation;
  // SerializationException for a value that cannot be written.
  static Channels::Message SerializeRequest(const Channels::MessageVersion& version,
                                            const OperationDescription& operation,
                                            std::span<const Reflection::Object> arguments);
  static Channels::Message SerializeRequest(const Channels::MessageVersion& version,
                                            const OperationDescription& operation,
                                            std::initializer_list<Reflection::Object> arguments);

  // DeserializeReply: the result of a reply message (the null object for a
  // void operation or a nil result). A fault is thrown:
  //   FaultException<TDetail>  when the detail's root element is that of a
  //                            FaultContractAttribute::Of<TDetail>() of the
  //                            operation (detail read through
  //                            DataContractTraits<TDetail>);
  //   FaultException<>         for any other fault (code, reason, action),
  //                            also for a declared detail that cannot be
  //                            read, which is logged as a warning naming the
  //                            member that failed (logger
  //                            Valdra.Common.Toolkit.Platform.ServiceModel.
  //                            DataContractOperationFormatter).
  // ProtocolException (a CommunicationException) for a reply whose body is
  // not the operation's response or whose result cannot be read, and for a
  // reply, fault or not, with a header that must be understood and is not
  // (MessageHeaders::MandatoryNotUnderstood; the message names the first).
  static Reflection::Object DeserializeReply(const OperationDescription& operation, const Channels::Message& reply);

  // DeserializeRequest: the arguments of a request message, in parameter
  // order, found by name in the wrapper element (other elements ignored).
  // A missing parameter is null when it accepts null (pointer,
  // std::optional). SerializationException, with .NET's words ("There was
  // an error while trying to deserialize parameter NS:id. ..."), for a body
  // that is not the operation's wrapper, a missing required parameter or a
  // value that cannot be read.
  static std::vector<Reflection::Object> DeserializeRequest(const OperationDescription& operation,
                                                            const Channels::Message& request);

  // SerializeReply: the reply message of `operation` with `result` (ignored
  // for a void operation), its action ReplyAction(). SerializationException
  // for a value that cannot be written.
  static Channels::Message SerializeReply(const Channels::MessageVersion& version,
                                          const OperationDescription& operation, const Reflection::Object& result);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
