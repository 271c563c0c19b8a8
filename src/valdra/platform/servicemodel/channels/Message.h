// Message: a SOAP message: its version, its action and a body that is
// either a fault or an optional data-contract element.
//
//   Message fault = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, messageFault, "");
//   std::string xml = fault.ToXml();
//   Message back = Message::ReadFrom(xml);        // back.IsFault(), MessageFault::CreateFault(back)
//
// The text ToXml writes, on one line (DETAIL is the detail's data-contract
// XML, see DataContractElement; a fault without detail has no detail
// element):
//
// SOAP 1.1 (no Action in the envelope; see MessageVersion)
//   <s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
//   <s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang="en-US">REASON</faultstring>
//   <detail>DETAIL</detail></s:Fault></s:Body></s:Envelope>
//
// SOAP 1.2 with WS-Addressing 1.0
//   <s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" xmlns:a="http://www.w3.org/2005/08/addressing">
//   <s:Header><a:Action s:mustUnderstand="1">ACTION</a:Action></s:Header><s:Body>
//   <s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang="en-US">REASON</s:Text>
//   </s:Reason><s:Detail>DETAIL</s:Detail></s:Fault></s:Body></s:Envelope>
//
// A message that is not a fault holds its body element (or nothing) in
// s:Body; with WS-Addressing and no action it has no s:Header.
//
// ReadFrom accepts what these writers write and what other SOAP stacks
// write for the same message: any prefixes, white space between elements,
// an XML declaration, other headers (ignored, but those that must be
// understood are listed: see MessageHeaders), fault codes without a prefix
// (taken as the envelope's own), the fault's actor, node and role (ignored),
// and Mono's Action header for SOAP 1.1. A SOAP 1.2 message reads as
// Soap12WSAddressing10 and a SOAP 1.1 one as Soap11.
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/MessageHeaders.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace internal {
class SessionMessageCodec;
}

class MessageEncoder;

class VALDRA_TOOLKIT_EXPORT Message {
 public:
  // CreateMessage: a fault message. An empty `action` becomes the version's
  // DefaultFaultAction() (with WS-Addressing 1.0; SOAP 1.1 keeps it empty).
  static Message CreateMessage(const MessageVersion& version, MessageFault fault, std::string action);
  // CreateMessage: a message that is not a fault, with `body` (or an empty
  // body) and `action` as it is.
  static Message CreateMessage(const MessageVersion& version, std::string action,
                               std::optional<Serialization::DataContractElement> body = std::nullopt);

  // ReadFrom: the message of a SOAP envelope (UTF-8 text). Throws
  //   QuotaExceededException  over the quotas (1 MiB, 64 levels, 1024
  //                           namespaces by default);
  //   XmlReadException        not well-formed, DOCTYPE, entities, invalid
  //                           UTF-8, undeclared prefixes, a body or detail
  //                           a data contract cannot hold;
  //   ProtocolException       not a SOAP 1.1 or 1.2 envelope, no body or
  //                           more than one body element, a fault without
  //                           code or reason, unexpected fault elements,
  //                           a mustUnderstand that is no boolean.
  // All three are CommunicationExceptions. No entity is resolved and no file
  // or network resource is opened. Cost O(n).
  static Message ReadFrom(std::string_view xml, const Serialization::XmlReaderQuotas& quotas = {});

  const MessageVersion& Version() const noexcept { return version_; }
  const MessageHeaders& Headers() const noexcept { return headers_; }
  MessageHeaders& Headers() noexcept { return headers_; }
  bool IsFault() const noexcept { return fault_.has_value(); }
  // Body: the body element of a message that is not a fault; none for a
  // fault or an empty body. MessageFault::CreateFault gives a fault's parts.
  const std::optional<Serialization::DataContractElement>& Body() const noexcept { return body_; }
  // Fault: the fault's parts in place, none for a message that is not a
  // fault (MessageFault::CreateFault copies them).
  const std::optional<MessageFault>& Fault() const noexcept { return fault_; }

  // ToXml: the envelope as shown above. Cost O(n).
  std::string ToXml() const;
  // WriteMessage: appends ToXml() to `out`.
  void WriteMessage(std::string& out) const;

  friend bool operator==(const Message&, const Message&) = default;

 private:
  friend class MessageFault;
  friend class MessageEncoder;
  friend class internal::SessionMessageCodec;

  Message(const MessageVersion& version, MessageHeaders headers, std::optional<MessageFault> fault,
          std::optional<Serialization::DataContractElement> body);

  MessageVersion version_;
  MessageHeaders headers_;
  std::optional<MessageFault> fault_;
  std::optional<Serialization::DataContractElement> body_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
