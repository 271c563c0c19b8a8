/*
 * Joins the two halves of an envelope payload, the new session strings and the binary body, over
 * dictionaries that last as long as the session. Encode and Decode mirror each other: both change
 * their dictionary, so payloads must be decoded in the order they were encoded, none left out, or
 * later ids would name the wrong strings.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"

#include <optional>
#include <utility>

#include "valdra/platform/serialization/binary/XmlDictionaryReaderQuotas.h"
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"
#include "valdra/platform/serialization/binary/internal/TextRecoder.h"
#include "valdra/platform/servicemodel/channels/internal/SoapEnvelope.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

using Serialization::Binary::XmlDictionaryReaderQuotas;
using Serialization::Binary::internal::BinaryXmlReader;
using Serialization::Binary::internal::TextRecoder;

std::string SessionMessageCodec::Encode(const Message& message) {
  std::string text;
  message.WriteMessage(text);
  // The body is written first: the strings it adds make up the table that
  // goes before it.
  const std::string body = TextRecoder::Recode(text, &writer_);
  std::string payload;
  writer_.WriteStringTable(payload);
  payload += body;
  return payload;
}

Message SessionMessageCodec::Decode(std::string_view payload, const Serialization::XmlReaderQuotas& quotas) {
  const XmlDictionaryReaderQuotas binaryQuotas = XmlDictionaryReaderQuotas::FromText(quotas);
  // The table goes into the session first, as the body may name strings it has just brought;
  // `used` is where the body begins.
  const std::size_t used = reader_.ReadStringTable(payload, binaryQuotas);
  const Serialization::internal::XmlNode envelope =
      BinaryXmlReader::Read(payload.substr(used), binaryQuotas, &reader_, BinaryXmlReader::Payloads::Soap);
  SoapEnvelope::Content content = SoapEnvelope::FromNode(envelope);
  return Message(content.Version, std::move(content.Headers), std::move(content.Fault), std::move(content.Body));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
