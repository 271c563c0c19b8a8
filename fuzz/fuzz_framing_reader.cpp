// Drives the net.tcp framing reader with arbitrary bytes, as a receiver
// reads a client's stream.
//
// Every input must either decode into records that the receiver's grammar
// takes in order, or stop at a FramingException (a record that breaks the
// format, a quota or the order); a stream that ends early just asks for
// more. Each record decoded must encode back to the octets it came from
// when written by the encoder in its one form. Anything else (another
// exception, a crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSequence.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;

// The octets the encoder writes for `record`; empty where a record has more
// than one form (an unsized envelope's chunks) and is not compared.
std::string Encode(const FramingRecord& record) {
  std::string out;
  switch (record.type) {
    case FramingRecordType::Version:
      out = {'\x00', static_cast<char>(record.value), static_cast<char>(record.minor)};
      break;
    case FramingRecordType::Mode:
    case FramingRecordType::KnownEncoding:
      out = {static_cast<char>(record.type), static_cast<char>(record.value)};
      break;
    case FramingRecordType::Via:
    case FramingRecordType::Fault:
    case FramingRecordType::SizedEnvelope:
      FramingEncoder::SizedEnvelope(out, record.payload);
      out[0] = static_cast<char>(record.type);
      break;
    case FramingRecordType::ExtensibleEncoding:
      FramingEncoder::ExtensibleEncoding(out, record.payload);
      break;
    case FramingRecordType::UpgradeRequest:
      FramingEncoder::UpgradeRequest(out, record.payload);
      break;
    case FramingRecordType::UnsizedEnvelope:
      break;
    default:
      FramingEncoder::Single(out, record.type);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  FramingLimits limits;
  limits.MaxEnvelopeSize = 4096;  // small enough for inputs to reach it
  FramingDecoder decoder(limits);
  FramingSequence sequence(FramingSequence::Role::Receiver);
  try {
    while (!input.empty()) {
      const FramingDecoder::Result next = decoder.Decode(input);
      if (!next.record) {
        if (next.needed == 0) std::abort();  // incomplete must ask for more
        break;
      }
      if (next.consumed == 0 || next.consumed > input.size()) std::abort();
      const std::string again = Encode(*next.record);
      if (!again.empty() && again != input.substr(0, next.consumed)) std::abort();
      sequence.Accept(*next.record, decoder.Offset() - next.consumed);
      input.remove_prefix(next.consumed);
    }
  } catch (const FramingException&) {
    // A refused stream: the receiver answers with the fault and closes.
  }
  return 0;
}
