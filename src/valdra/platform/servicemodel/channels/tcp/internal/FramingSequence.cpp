/*
 * Checks that decoded records arrive in an order the framing allows, for either end of a session.
 * Accept refuses anything after the end or a fault, then hands the record to the rules of its
 * role. Both roles move stage_ from Preamble to Messages to Ended; the initiator can also reach
 * Faulted. On the way the receiver keeps what the preamble said (mode, via, encoding), and its
 * mode decides which records may follow.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSequence.h"

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// Never returns, so the callers below need no else or return after it: the code behind such a
// check runs only for a record that fits.
[[noreturn]] void OutOfOrder(const FramingRecord& record, const char* expected, std::uint64_t offset) {
  throw FramingException(FramingFault::InvalidRecordSequence,
                         "A framing " + FramingRecordTypeName(static_cast<std::uint8_t>(record.type)) +
                             " record came where " + expected + " was expected",
                         offset);
}

}  // namespace

void FramingSequence::Accept(const FramingRecord& record, std::uint64_t offset) {
  if (stage_ == Stage::Ended || stage_ == Stage::Faulted) OutOfOrder(record, "nothing more", offset);
  if (role_ == Role::Receiver) {
    AcceptAsReceiver(record, offset);
  } else {
    AcceptAsInitiator(record, offset);
  }
}

void FramingSequence::AcceptAsReceiver(const FramingRecord& record, std::uint64_t offset) {
  using Type = FramingRecordType;
  if (stage_ == Stage::Preamble) {
    // Steps 0 to 3 take exactly one record each, in the order Version, Mode, Via, encoding. From
    // step 4 on the default branch handles upgrades and the preamble's end.
    switch (preambleStep_) {
      case 0:
        if (record.type != Type::Version) OutOfOrder(record, "a Version record", offset);
        break;
      case 1:
        if (record.type != Type::Mode) OutOfOrder(record, "a Mode record", offset);
        mode_ = static_cast<FramingMode>(record.value);
        break;
      case 2:
        if (record.type != Type::Via) OutOfOrder(record, "a Via record", offset);
        via_ = record.payload;
        break;
      case 3:
        if (record.type == Type::KnownEncoding) {
          knownEncoding_ = static_cast<FramingKnownEncoding>(record.value);
        } else if (record.type == Type::ExtensibleEncoding) {
          contentType_ = record.payload;
        } else {
          OutOfOrder(record, "an encoding record", offset);
        }
        // Singleton-Sized has no preamble end: its message follows as it is.
        if (mode_ == FramingMode::SingletonSized) stage_ = Stage::Messages;
        break;
      default:
        // Returns without changing the stage or step, so further Upgrade Requests or the Preamble
        // End may follow. In Simplex mode the request falls through to the next check and is
        // refused.
        if (record.type == Type::UpgradeRequest && mode_ != FramingMode::Simplex) return;
        if (record.type != Type::PreambleEnd) OutOfOrder(record, "an Upgrade Request or Preamble End record", offset);
        stage_ = Stage::Messages;
        return;
    }
    // Reached only from steps 0 to 3, since the default branch returns, so preambleStep_ stops at
    // 4.
    ++preambleStep_;
    return;
  }
  // Messages.
  if (record.type == Type::End) {
    // Accepted in every mode and also before any envelope, so a session may end without a message.
    stage_ = Stage::Ended;
    return;
  }
  if (mode_ == FramingMode::SingletonUnsized) {
    // Singleton-Unsized carries a single message: a second envelope is refused even when its type
    // is right, and envelopes_ picks which expectation the error names.
    if (record.type != Type::UnsizedEnvelope || envelopes_ == 1) {
      OutOfOrder(record, envelopes_ == 0 ? "an Unsized Envelope record" : "an End record", offset);
    }
  } else if (record.type != Type::SizedEnvelope) {
    OutOfOrder(record, "a Sized Envelope or End record", offset);
  }
  ++envelopes_;
}

// Judges what the service sends back. Unlike the receiver's rules it does not look at mode_, so
// both envelope types pass.
void FramingSequence::AcceptAsInitiator(const FramingRecord& record, std::uint64_t offset) {
  using Type = FramingRecordType;
  // Tested before the stage, because the service may answer with a fault during the preamble as
  // well as between messages. The URI is kept in fault_ and nothing is thrown here; the next
  // record would be refused by Accept.
  if (record.type == Type::Fault) {
    fault_ = record.payload;
    stage_ = Stage::Faulted;
    return;
  }
  if (stage_ == Stage::Preamble) {
    // Leaves the stage as it is: the Preamble Ack is still due after an upgrade.
    if (record.type == Type::UpgradeResponse) return;
    if (record.type != Type::PreambleAck) OutOfOrder(record, "an Upgrade Response or Preamble Ack record", offset);
    stage_ = Stage::Messages;
    return;
  }
  if (record.type == Type::End) {
    stage_ = Stage::Ended;
    return;
  }
  if (record.type != Type::SizedEnvelope && record.type != Type::UnsizedEnvelope) {
    OutOfOrder(record, "an envelope, End or Fault record", offset);
  }
  ++envelopes_;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
