/*
 * Builds messages and converts them to and from SOAP text. Both CreateMessage overloads and
 * ReadFrom end in the private constructor, which moves the parts into place, while reading and
 * writing the envelope itself is left to internal::SoapEnvelope. ToXml is WriteMessage into a
 * fresh string, so the two give the same text.
 */
#include "valdra/platform/servicemodel/channels/Message.h"

#include "valdra/platform/servicemodel/channels/internal/SoapEnvelope.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

using Serialization::DataContractElement;
using Serialization::XmlReaderQuotas;

// Stores the parts unchecked: a caller must not pass both a fault and a body. Each CreateMessage
// keeps this by passing nullopt for the other one.
Message::Message(const MessageVersion& version, MessageHeaders headers, std::optional<MessageFault> fault,
                 std::optional<Serialization::DataContractElement> body)
    : version_(version), headers_(std::move(headers)), fault_(std::move(fault)), body_(std::move(body)) {}

Message Message::CreateMessage(const MessageVersion& version, MessageFault fault, std::string action) {
  if (action.empty()) action = std::string(version.DefaultFaultAction());
  return Message(version, MessageHeaders(std::move(action)), std::move(fault), std::nullopt);
}

Message Message::CreateMessage(const MessageVersion& version, std::string action,
                               std::optional<Serialization::DataContractElement> body) {
  return Message(version, MessageHeaders(std::move(action)), std::nullopt, std::move(body));
}

Message Message::ReadFrom(std::string_view xml, const Serialization::XmlReaderQuotas& quotas) {
  internal::SoapEnvelope::Content content = internal::SoapEnvelope::Read(xml, quotas);
  return Message(content.Version, std::move(content.Headers), std::move(content.Fault), std::move(content.Body));
}

std::string Message::ToXml() const {
  std::string out;
  WriteMessage(out);
  return out;
}

void Message::WriteMessage(std::string& out) const {
  // A null pointer marks a part as absent; with both null, the body is empty.
  internal::SoapEnvelope::Write(version_, headers_, fault_ ? &*fault_ : nullptr, body_ ? &*body_ : nullptr, out);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
