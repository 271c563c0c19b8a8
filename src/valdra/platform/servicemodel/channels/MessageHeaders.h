// MessageHeaders: the addressing headers of a message.
//
// With WS-Addressing 1.0 (MessageVersion::Soap12WSAddressing10) they are
// written in this order, each only when set:
//   <a:Action s:mustUnderstand="1">ACTION</a:Action>
//   <s:NotUnderstood qname="h:NAME" xmlns:h="NAMESPACE"/>   (each of NotUnderstood())
//   <a:MessageID>ID</a:MessageID>
//   <a:ReplyTo><a:Address>REPLY-TO</a:Address></a:ReplyTo>
//   <a:RelatesTo>ID OF THE REQUEST</a:RelatesTo>
//   <a:To s:mustUnderstand="1">TO</a:To>
// SOAP 1.1 carries no addressing headers: the action travels in the HTTP
// SOAPAction header, so it is kept here but not written, and the others
// are neither written nor read.
//
// Reading ignores every other header unless it must be understood: a
// header with s:mustUnderstand "1" or "true" (either SOAP version), meant
// for this node (no s:actor or s:role, or the next node or the ultimate
// receiver), is listed in MandatoryNotUnderstood(). The headers read above
// are understood: those of WS-Addressing 1.0 in SOAP 1.2, the Action alone
// in SOAP 1.1 (also in Mono's namespace), and the s:NotUnderstood headers
// of a fault. A mustUnderstand that is no boolean is a ProtocolException.
//
// What becomes of a message with such a header:
//   - a service (ChannelDispatcher::DispatchMessage) runs no operation and
//     answers with the MustUnderstand fault, as WCF does: in SOAP 1.1
//     faultcode s:MustUnderstand; in SOAP 1.2 the code s:MustUnderstand and
//     an s:NotUnderstood header for each (NotUnderstood() below);
//   - a client (DataContractOperationFormatter::DeserializeReply, which
//     ChannelFactory's proxies call) takes no result or fault from such a
//     reply: it raises ProtocolException naming the header, as .NET does.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <vector>

#include "valdra/platform/serialization/XmlQualifiedName.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT MessageHeaders {
 public:
  // The anonymous address, the default reply address of a request.
  static constexpr const char* AnonymousAddress = "http://www.w3.org/2005/08/addressing/anonymous";

  MessageHeaders() = default;
  explicit MessageHeaders(std::string action) : action_(std::move(action)) {}

  // Action: the message's action URI; empty when it has none.
  const std::string& Action() const noexcept { return action_; }
  void SetAction(std::string action) { action_ = std::move(action); }
  // MessageId: a:MessageID, the request's identifier ("urn:uuid:..."); empty
  // when none.
  const std::string& MessageId() const noexcept { return messageId_; }
  void SetMessageId(std::string id) { messageId_ = std::move(id); }
  // RelatesTo: a:RelatesTo, on a reply the MessageId of its request.
  const std::string& RelatesTo() const noexcept { return relatesTo_; }
  void SetRelatesTo(std::string id) { relatesTo_ = std::move(id); }
  // To: a:To, the address the message is sent to.
  const std::string& To() const noexcept { return to_; }
  void SetTo(std::string to) { to_ = std::move(to); }
  // ReplyTo: the a:Address of a:ReplyTo; empty when none (which means
  // anonymous: the reply goes back on the request's connection).
  const std::string& ReplyTo() const noexcept { return replyTo_; }
  void SetReplyTo(std::string address) { replyTo_ = std::move(address); }

  // MandatoryNotUnderstood: the headers of a read message that must be
  // understood and that nothing here processes, in document order (see
  // above); empty for a message made here.
  const std::vector<Serialization::XmlQualifiedName>& MandatoryNotUnderstood() const noexcept {
    return mandatoryNotUnderstood_;
  }
  void SetMandatoryNotUnderstood(std::vector<Serialization::XmlQualifiedName> headers) {
    mandatoryNotUnderstood_ = std::move(headers);
  }
  // NotUnderstood: on a MustUnderstand fault, the headers its receiver did
  // not understand, one s:NotUnderstood header each. Written with
  // WS-Addressing 1.0 (SOAP 1.2) only, and read back from SOAP 1.2.
  const std::vector<Serialization::XmlQualifiedName>& NotUnderstood() const noexcept { return notUnderstood_; }
  void SetNotUnderstood(std::vector<Serialization::XmlQualifiedName> headers) { notUnderstood_ = std::move(headers); }

  // NewMessageId: a fresh "urn:uuid:" identifier (a random version 4 UUID).
  // Thread-safe; cost O(1).
  static std::string NewMessageId();

  friend bool operator==(const MessageHeaders&, const MessageHeaders&) = default;

 private:
  std::string action_;
  std::string messageId_;
  std::string relatesTo_;
  std::string to_;
  std::string replyTo_;
  std::vector<Serialization::XmlQualifiedName> mandatoryNotUnderstood_;
  std::vector<Serialization::XmlQualifiedName> notUnderstood_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
