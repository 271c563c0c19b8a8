/*
 * Turns messages into bytes and back in one of two encodings, behind the MessageEncoder interface.
 * The text encoder hands both directions to Message. The binary one writes by recoding the
 * finished text envelope, but reads straight into an XML tree that SoapEnvelope interprets.
 * Neither changes its own fields after construction, and Create hands them out as pointers to
 * const.
 */
#include "valdra/platform/servicemodel/channels/MessageEncoder.h"

#include "valdra/platform/serialization/binary/internal/TextRecoder.h"
#include "valdra/platform/serialization/binary/XmlDictionaryReaderQuotas.h"
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"
#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"
#include "valdra/platform/servicemodel/channels/internal/SoapEnvelope.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace {

using Serialization::XmlReaderQuotas;

class TextMessageEncoder final : public MessageEncoder {
 public:
  // The media type follows the envelope version, and the content type is built from it: Soap11
  // gives "text/xml; charset=utf-8".
  explicit TextMessageEncoder(const Channels::MessageVersion& version)
      : MessageEncoder(version),
        mediaType_(version.Envelope() == EnvelopeVersion::Soap11 ? "text/xml" : "application/soap+xml"),
        contentType_(std::string(mediaType_) + "; charset=utf-8") {}

  MessageEncoding Encoding() const noexcept override { return MessageEncoding::Text; }
  std::string_view MediaType() const noexcept override { return mediaType_; }
  std::string ContentType() const override { return contentType_; }

  bool IsContentTypeSupported(std::string_view contentType) const override {
    // The form this encoder writes, as clients send it call after call,
    // needs no parse.
    if (contentType == contentType_) return true;
    // Other spellings are parsed: "text/xml; charset=UTF-8" misses the exact comparison above but
    // passes here for SOAP 1.1. A missing charset is accepted, any charset but utf-8 is refused.
    const internal::MediaType media = internal::MediaType::Parse(contentType);
    const auto charset = media.Parameter("charset");
    return media.Is(mediaType_) && (!charset || internal::MediaType::EqualsIgnoringCase(*charset, "utf-8"));
  }

  void WriteMessage(const Message& message, std::string& out) const override { message.WriteMessage(out); }

  // The message takes its version from the envelope; it is not compared with the version this
  // encoder was created for.
  Message ReadMessage(std::string_view body, const XmlReaderQuotas& quotas) const override {
    return Message::ReadFrom(body, quotas);
  }

 private:
  // Must stay declared before contentType_: members are initialized in declaration order, and
  // contentType_ is built from this one. The view is safe to keep because it points at a string
  // literal.
  std::string_view mediaType_;
  std::string contentType_;
};

class BinaryMessageEncoder final : public MessageEncoder {
 public:
  explicit BinaryMessageEncoder(const Channels::MessageVersion& version) : MessageEncoder(version) {}

  MessageEncoding Encoding() const noexcept override { return MessageEncoding::Binary; }
  std::string_view MediaType() const noexcept override { return "application/soap+msbin1"; }
  std::string ContentType() const override { return "application/soap+msbin1"; }

  // Only the media type counts here; parameters such as a charset are not looked at.
  bool IsContentTypeSupported(std::string_view contentType) const override {
    return internal::MediaType::Parse(contentType).Is(MediaType());
  }

  // The text envelope, recoded record by record: the writer keeps its
  // prefixes and order and picks the records .NET's writer picks.
  void WriteMessage(const Message& message, std::string& out) const override {
    // The text goes to a string of its own because Recode needs the envelope alone, while `out`
    // may already hold other bytes. If writing the text or recoding it throws, `out` is still
    // unchanged.
    std::string text;
    message.WriteMessage(text);
    out += Serialization::Binary::internal::TextRecoder::Recode(text, nullptr);
  }

  Message ReadMessage(std::string_view body, const XmlReaderQuotas& quotas) const override {
    using Serialization::Binary::internal::BinaryXmlReader;
    // The caller's text quotas are converted to the binary reader's kind, so one setting governs
    // both encodings.
    const Serialization::internal::XmlNode envelope =
        BinaryXmlReader::Read(body, Serialization::Binary::XmlDictionaryReaderQuotas::FromText(quotas), nullptr,
                              BinaryXmlReader::Payloads::Soap);
    // From here on the envelope is handled as SoapEnvelope::Content, the same form
    // Message::ReadFrom gets from text.
    internal::SoapEnvelope::Content content = internal::SoapEnvelope::FromNode(envelope);
    return MakeMessage(content.Version, std::move(content.Headers), std::move(content.Fault), std::move(content.Body));
  }
};

}  // namespace

MessageEncoder::~MessageEncoder() = default;

// Any value other than Binary yields the text encoder.
std::shared_ptr<const MessageEncoder> MessageEncoder::Create(MessageEncoding encoding,
                                                             const Channels::MessageVersion& version) {
  if (encoding == MessageEncoding::Binary) return std::make_shared<const BinaryMessageEncoder>(version);
  return std::make_shared<const TextMessageEncoder>(version);
}

// Message's constructor is private and its friendship with MessageEncoder does not extend to
// derived classes, so the binary encoder builds its messages through this function. Like the
// constructor, it does not check that fault and body exclude each other.
Message MessageEncoder::MakeMessage(const Channels::MessageVersion& version, MessageHeaders headers,
                                    std::optional<MessageFault> fault,
                                    std::optional<Serialization::DataContractElement> body) {
  return Message(version, std::move(headers), std::move(fault), std::move(body));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
