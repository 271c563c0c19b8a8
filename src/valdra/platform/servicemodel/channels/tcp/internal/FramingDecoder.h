// FramingDecoder: reads framing records (FramingRecord) off the front of a
// stream's bytes, as they arrive, and checks each against the format and
// the receiver's quotas.
//
//   FramingDecoder decoder(limits);
//   FramingDecoder::Result next = decoder.Decode(buffered);
//   if (next.record) { handle(*next.record); buffered.erase(0, next.consumed); }
//   else             { read at least next.needed more octets, then decode again; }
//
// A record is checked as soon as its octets show a fault, before the rest
// of it arrives: an unknown type octet, a version other than 1.x, an
// unknown mode or known encoding, a size that is malformed, 0 or over its
// quota, text that is not UTF-8. The fault is a FramingException naming the
// framing fault to answer with and the offset of the record. Each call is
// O(size of the record's header) until the record is whole, then O(its
// size); nothing is copied before that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingRecord.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// The receiver's quotas, .NET's by default; MaxEnvelopeSize is the
// binding's MaxReceivedMessageSize.
struct FramingLimits {
  std::size_t MaxViaSize = 2048;
  std::size_t MaxContentTypeSize = 256;
  std::size_t MaxUpgradeProtocolSize = 256;
  std::size_t MaxFaultSize = 256;
  std::size_t MaxEnvelopeSize = 65536;
};

class FramingDecoder {
 public:
  struct Result {
    std::optional<FramingRecord> record;  // the next record, when whole
    std::size_t consumed = 0;             // its octets, to drop from the front
    std::size_t needed = 0;               // without a record: octets still wanted, at least
  };

  explicit FramingDecoder(FramingLimits limits = {}) : limits_(limits) {}

  // Decode: the record at the front of `input` (see above). Throws
  // FramingException for a record that breaks the format or a quota.
  Result Decode(std::string_view input);

  // Offset: the octets of the stream that whole records took so far.
  std::uint64_t Offset() const noexcept { return offset_; }
  const FramingLimits& Limits() const noexcept { return limits_; }

 private:
  Result DecodeUnsized(std::string_view input);

  FramingLimits limits_;
  std::uint64_t offset_ = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
