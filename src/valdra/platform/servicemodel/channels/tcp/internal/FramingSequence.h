// FramingSequence: the order framing records must come in, for one side of
// a session. A receiver reads the initiator's stream:
//
//   Version Mode Via Encoding UpgradeRequest* PreambleEnd   (the preamble)
//   SizedEnvelope* End                         (Duplex, Simplex)
//   UnsizedEnvelope End                        (Singleton-Unsized)
//
// (Singleton-Sized sends raw octets after the encoding; a receiver that
// supports it takes over from there.) An initiator reads the receiver's:
//
//   UpgradeResponse* PreambleAck envelopes* End,   or a Fault at any point.
//
// Accept checks each decoded record against the side's place in that
// grammar, and keeps what the preamble said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingRecord.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class FramingSequence {
 public:
  enum class Role { Receiver, Initiator };
  enum class Stage {
    Preamble,  // before PreambleEnd (receiver) or PreambleAck (initiator)
    Messages,  // envelopes may come
    Ended,     // the End record came: nothing more may
    Faulted,   // the peer sent a Fault record (initiator only)
  };

  explicit FramingSequence(Role role) : role_(role) {}

  // Accept: takes `record` as the next of the stream, or throws
  // FramingException (InvalidRecordSequence, at `offset`) when it may not
  // come now. Upgrade requests are counted: the caller performs each one.
  void Accept(const FramingRecord& record, std::uint64_t offset);

  Stage CurrentStage() const noexcept { return stage_; }
  // What the receiver read in the preamble.
  std::optional<FramingMode> Mode() const noexcept { return mode_; }
  const std::string& Via() const noexcept { return via_; }
  // The known encoding, or nothing for an extensible one (ContentType).
  std::optional<FramingKnownEncoding> KnownEncoding() const noexcept { return knownEncoding_; }
  const std::string& ContentType() const noexcept { return contentType_; }
  // The fault URI the receiver sent (initiator, Faulted).
  const std::string& Fault() const noexcept { return fault_; }

 private:
  void AcceptAsReceiver(const FramingRecord& record, std::uint64_t offset);
  void AcceptAsInitiator(const FramingRecord& record, std::uint64_t offset);

  Role role_;
  Stage stage_ = Stage::Preamble;
  // The receiver's next preamble record: 0 Version, 1 Mode, 2 Via,
  // 3 Encoding, 4 upgrades or PreambleEnd.
  int preambleStep_ = 0;
  int envelopes_ = 0;
  std::optional<FramingMode> mode_;
  std::string via_;
  std::optional<FramingKnownEncoding> knownEncoding_;
  std::string contentType_;
  std::string fault_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
