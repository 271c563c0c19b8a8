// SessionMessageCodec: the messages of one net.tcp session as .NET's
// binary session encoding writes them: each envelope record's payload is
// the StringTable of the strings the message adds to the session, then the
// message in .NET Binary XML whose odd dictionary ids name session strings.
//
//   SessionMessageCodec codec;
//   std::string payload = codec.Encode(reply);                 // the writer's side
//   Message request = codec.Decode(received, binding.ReaderQuotas());  // the reader's side
//
// Each direction keeps its own dictionary, so one codec serves both sides
// of a session; Encode and Decode may run on two threads at once, but
// each must be called by one thread at a time (the session's writer and
// its reader).
#pragma once

#include <string>
#include <string_view>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriterSession.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class SessionMessageCodec {
 public:
  SessionMessageCodec() = default;
  SessionMessageCodec(const SessionMessageCodec&) = delete;
  SessionMessageCodec& operator=(const SessionMessageCodec&) = delete;

  // Encode: the payload of `message`'s envelope record. Cost O(n).
  std::string Encode(const Message& message);
  // Decode: the message of an envelope record's payload. Throws what
  // Message::ReadFrom throws (XmlReadException, QuotaExceededException for
  // a table that overflows the session or the quotas). A refused message
  // may leave its table's strings behind: the session ends with it. Cost O(n).
  Message Decode(std::string_view payload, const Serialization::XmlReaderQuotas& quotas);

 private:
  Serialization::Binary::XmlBinaryWriterSession writer_;
  Serialization::Binary::XmlBinaryReaderSession reader_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
