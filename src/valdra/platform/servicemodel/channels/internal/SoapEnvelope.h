// SoapEnvelope: writes and reads the SOAP 1.1 and SOAP 1.2 envelopes of
// Message, with the fault forms of each version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/serialization/internal/XmlNode.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/MessageHeaders.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class SoapEnvelope {
 public:
  SoapEnvelope() = delete;

  struct Content {
    MessageVersion Version = MessageVersion::Soap12WSAddressing10;
    MessageHeaders Headers;
    std::optional<MessageFault> Fault;
    std::optional<Serialization::DataContractElement> Body;
  };

  // Write: appends the envelope of a message with `fault` or `body` (either
  // may be null) to `out`. Cost O(n).
  static void Write(const MessageVersion& version, const MessageHeaders& headers, const MessageFault* fault,
                    const Serialization::DataContractElement* body, std::string& out);
  // Read: the parts of an envelope; see Message::ReadFrom for what it
  // throws. Cost O(n).
  static Content Read(std::string_view xml, const Serialization::XmlReaderQuotas& quotas);
  // FromNode: the parts of an envelope another reader has read (read with
  // its SOAP payloads as data contracts, as Read reads them).
  static Content FromNode(const Serialization::internal::XmlNode& envelope);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
