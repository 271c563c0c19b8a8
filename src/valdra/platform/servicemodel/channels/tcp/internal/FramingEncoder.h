// FramingEncoder: writes framing records (see FramingRecord) after a
// buffer, for the initiator's preamble and messages and the receiver's
// answers. Each is O(size of the record).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingRecord.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class FramingEncoder {
 public:
  FramingEncoder() = delete;

  // Preamble: Version 1.0, Mode, Via and a Known Encoding record, as an
  // initiator opens a session. ArgumentException for an empty via.
  static void Preamble(std::string& out, FramingMode mode, std::string_view via, FramingKnownEncoding encoding);
  // ExtensibleEncoding: an encoding named by its content type instead.
  static void ExtensibleEncoding(std::string& out, std::string_view contentType);
  // UpgradeRequest: asks to switch the stream to `protocol`
  // (kFramingUpgradeTls).
  static void UpgradeRequest(std::string& out, std::string_view protocol);
  // SizedEnvelope: one message. ArgumentException for an empty one or one
  // over FramingSize::Max octets.
  static void SizedEnvelope(std::string& out, std::string_view message);
  // UnsizedEnvelope: one message in chunks of at most `chunkSize` octets.
  static void UnsizedEnvelope(std::string& out, std::string_view message, std::size_t chunkSize);
  // Fault: the fault `name` of FramingFault, as its URI.
  static void Fault(std::string& out, std::string_view name);
  // The records without data: UpgradeResponse, PreambleEnd, PreambleAck, End.
  static void Single(std::string& out, FramingRecordType type);

 private:
  static void Sized(std::string& out, FramingRecordType type, std::string_view payload);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
