// MessageEncoder: how a binding's messages travel as bytes: their media
// type and the writing and reading of a Message, so that messages, faults
// and the dispatch never learn which encoding carried them.
//
//   const MessageEncoder& encoder = binding.Encoder();
//   std::string body;
//   encoder.WriteMessage(reply, body);
//   Message request = encoder.ReadMessage(httpBody, binding.ReaderQuotas());
//
// Two encodings:
//   Text    XML text: text/xml for SOAP 1.1, application/soap+xml for SOAP
//           1.2, always with charset=utf-8; what Message::ToXml writes and
//           Message::ReadFrom reads, byte for byte;
//   Binary  .NET Binary XML with the static dictionary and no session
//           (application/soap+msbin1): each message stands alone, as over
//           HTTP. The reader keeps the text reader's document size and depth
//           and adds the binary quotas at .NET's defaults (see
//           XmlDictionaryReaderQuotas).
// An encoder is immutable and may be used by any number of threads at once.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

enum class MessageEncoding { Text, Binary };

class VALDRA_TOOLKIT_EXPORT MessageEncoder {
 public:
  virtual ~MessageEncoder();

  // Create: the encoder of `encoding` for messages of `version`.
  static std::shared_ptr<const MessageEncoder> Create(MessageEncoding encoding, const Channels::MessageVersion& version);

  virtual MessageEncoding Encoding() const noexcept = 0;
  const Channels::MessageVersion& MessageVersion() const noexcept { return version_; }
  // MediaType: "text/xml", "application/soap+xml" or "application/soap+msbin1".
  virtual std::string_view MediaType() const noexcept = 0;
  // ContentType: the Content-Type header of a message ("...; charset=utf-8"
  // for text).
  virtual std::string ContentType() const = 0;
  // IsContentTypeSupported: whether a received Content-Type header is this
  // encoder's (media type without regard to case; a charset other than
  // UTF-8 is refused for text, any charset for binary).
  virtual bool IsContentTypeSupported(std::string_view contentType) const = 0;

  // WriteMessage: appends the encoded message to `out`. Cost O(n).
  virtual void WriteMessage(const Message& message, std::string& out) const = 0;
  // ReadMessage: the message of an encoded body; throws what
  // Message::ReadFrom throws (all CommunicationExceptions). Cost O(n).
  virtual Message ReadMessage(std::string_view body, const Serialization::XmlReaderQuotas& quotas) const = 0;

 protected:
  explicit MessageEncoder(const Channels::MessageVersion& version) : version_(version) {}

  // For the encoders: a message of parts read from the wire.
  static Message MakeMessage(const Channels::MessageVersion& version, MessageHeaders headers,
                             std::optional<MessageFault> fault, std::optional<Serialization::DataContractElement> body);

 private:
  Channels::MessageVersion version_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
