/*
 * Turns the octets at the front of a stream buffer into one framing record, or says how many more
 * are needed. Decode switches on the type octet: records without data finish at once, fixed-size
 * ones wait for their one or two value octets, size-prefixed ones share a single branch, and
 * unsized envelopes go to DecodeUnsized. A call that returns without a record changes no state, so
 * the caller passes the same octets again with more behind them. The one thing kept between calls
 * is offset_, which moves only when a record is whole and so still marks the record's start
 * whenever a fault is thrown.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSize.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// UTF-8 as the framing grammar takes it: ASCII, or a lead octet with its
// continuation octets.
bool IsUtf8(std::string_view text) {
  // Each pass takes one character, so i always stands on a lead octet; a continuation octet found
  // there (0x80 to 0xBF) falls to the last branch and is refused.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t follow = 0;
    if (lead <= 0x7F) {
      follow = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
    } else {
      return false;
    }
    // The last continuation octet sits at i + follow and must lie inside the text. With 3 octets
    // and a three-octet lead at 0, 0 + 2 < 3 passes; the same lead at 1 gives 3 >= 3 and fails
    // before the loop could read past the end.
    if (follow > 0 && i + follow >= text.size()) return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      const auto octet = static_cast<std::uint8_t>(text[i + k]);
      if (octet < 0x80 || octet > 0xBF) return false;
    }
    i += follow + 1;
  }
  return true;
}

}  // namespace

std::string FramingRecordTypeName(std::uint8_t type) {
  static constexpr const char* names[] = {
      "Version",        "Mode",  "Via",   "Known Encoding",  "Extensible Encoding", "Unsized Envelope", "Sized Envelope",
      "End",            "Fault", "Upgrade Request", "Upgrade Response", "Preamble Ack", "Preamble End"};
  // The table is indexed by the type octet, so its order must follow the FramingRecordType values
  // from 0x00 to 0x0C; a new type needs its name at the matching place.
  if (type < sizeof names / sizeof names[0]) return names[type];
  char text[24];
  std::snprintf(text, sizeof text, "unknown (0x%02X)", type);
  return text;
}

FramingDecoder::Result FramingDecoder::Decode(std::string_view input) {
  Result result;
  if (input.empty()) {
    result.needed = 1;
    return result;
  }
  const auto typeOctet = static_cast<std::uint8_t>(input[0]);
  // Builds the exception but leaves the throw to the caller, so each throw stays visible in the
  // switch. It reads offset_ before done has moved it, which gives the record's first octet.
  const auto fail = [&](std::string_view fault, const std::string& what) -> FramingException {
    return FramingException(fault, "A framing " + FramingRecordTypeName(typeOctet) + " record: " + what, offset_);
  };
  // The one exit for a whole record in this method: consumed and offset_ grow by the same length,
  // which keeps the stream offset in step with what the caller drops from its buffer.
  const auto done = [&](FramingRecord record, std::size_t length) {
    result.record = std::move(record);
    result.consumed = length;
    offset_ += length;
    return result;
  };
  const auto type = static_cast<FramingRecordType>(typeOctet);
  FramingRecord record;
  record.type = type;

  switch (type) {
    case FramingRecordType::UpgradeResponse:
    case FramingRecordType::PreambleAck:
    case FramingRecordType::PreambleEnd:
    case FramingRecordType::End:
      return done(std::move(record), 1);

    case FramingRecordType::Version:
      if (input.size() < 3) {
        // With only the type octet buffered this asks for 2 more, with two octets for 1.
        result.needed = 3 - input.size();
        return result;
      }
      record.value = static_cast<std::uint8_t>(input[1]);
      record.minor = static_cast<std::uint8_t>(input[2]);
      // .NET reads any minor version of major version 1.
      if (record.value != 1) {
        throw fail(FramingFault::UnsupportedVersion,
                   "version " + std::to_string(record.value) + "." + std::to_string(record.minor) + " is not 1.x");
      }
      return done(std::move(record), 3);

    case FramingRecordType::Mode:
    case FramingRecordType::KnownEncoding:
      if (input.size() < 2) {
        result.needed = 1;
        return result;
      }
      record.value = static_cast<std::uint8_t>(input[1]);
      // The range checks let FramingSequence cast the value to FramingMode or FramingKnownEncoding
      // without checking again.
      if (type == FramingRecordType::Mode && (record.value < 0x01 || record.value > 0x04)) {
        throw fail(FramingFault::UnsupportedMode, "mode " + std::to_string(record.value) + " is unknown");
      }
      if (type == FramingRecordType::KnownEncoding && record.value > 0x08) {
        throw fail(FramingFault::ContentTypeInvalid, "encoding " + std::to_string(record.value) + " is unknown");
      }
      return done(std::move(record), 2);

    case FramingRecordType::UnsizedEnvelope:
      return DecodeUnsized(input);

    case FramingRecordType::Via:
    case FramingRecordType::ExtensibleEncoding:
    case FramingRecordType::Fault:
    case FramingRecordType::UpgradeRequest:
    case FramingRecordType::SizedEnvelope: {
      std::size_t sizeLength = 0;
      std::optional<std::uint32_t> size;
      try {
        // The size starts right after the type octet. Read reports through sizeLength how many
        // octets the size itself took, which the payload's position depends on.
        size = FramingSize::Read(input.substr(1), sizeLength);
      } catch (const std::invalid_argument& error) {
        throw fail("", error.what());
      }
      if (!size) {
        // The size's own length is unknown until its last octet arrives, so one more octet is all
        // that can be asked for.
        result.needed = 1;
        return result;
      }
      struct Quota {
        std::size_t limit;
        std::string_view fault;
      };
      // The envelope quota is the starting value and stays for a Sized Envelope; the lines below
      // replace it for the four text records.
      Quota quota{limits_.MaxEnvelopeSize, FramingFault::MaxMessageSizeExceeded};
      if (type == FramingRecordType::Via) quota = {limits_.MaxViaSize, FramingFault::ViaTooLong};
      if (type == FramingRecordType::ExtensibleEncoding) quota = {limits_.MaxContentTypeSize, FramingFault::ContentTypeTooLong};
      if (type == FramingRecordType::Fault) quota = {limits_.MaxFaultSize, ""};
      if (type == FramingRecordType::UpgradeRequest) quota = {limits_.MaxUpgradeProtocolSize, FramingFault::UpgradeInvalid};
      // Checked before the payload is waited for, so a Via announcing 3000 octets against the
      // default 2048 is refused on its size alone and the caller never buffers it.
      if (*size > quota.limit) {
        throw fail(quota.fault, std::to_string(*size) + " octets, over the quota of " + std::to_string(quota.limit));
      }
      // Type octet, size octets and payload together. A payload of 200 needs a two-octet size, so
      // the record is 203 octets long; with 10 buffered, needed is 193.
      const std::size_t length = 1 + sizeLength + *size;
      if (input.size() < length) {
        result.needed = length - input.size();
        return result;
      }
      record.payload.assign(input.substr(1 + sizeLength, *size));
      // An envelope's payload may be binary XML, so only the text records are checked.
      if (type != FramingRecordType::SizedEnvelope && !IsUtf8(record.payload)) {
        throw fail("", "its text is not UTF-8");
      }
      return done(std::move(record), length);
    }
  }
  // The switch has no default, so a type octet above 0x0C matches no case and ends here.
  throw fail(FramingFault::InvalidRecordSequence, "no such record type");
}

// An unsized envelope: chunks, each size-prefixed, up to a 0 octet. The
// chunks are walked again on every call until the terminator arrives; their
// total is bounded by MaxEnvelopeSize, so the walk is too.
FramingDecoder::Result FramingDecoder::DecodeUnsized(std::string_view input) {
  Result result;
  const auto fail = [&](std::string_view fault, const std::string& what) -> FramingException {
    return FramingException(fault, "A framing Unsized Envelope record: " + what, offset_);
  };
  std::size_t at = 1;
  std::size_t total = 0;
  bool first = true;
  for (;;) {
    std::size_t sizeLength = 0;
    std::optional<std::uint32_t> size;
    try {
      // A 0 is the terminator only after at least one chunk. As the first size it is not allowed,
      // so an envelope without content is a fault.
      size = FramingSize::Read(input.substr(at), sizeLength, /*allowZero=*/!first);
    } catch (const std::invalid_argument& error) {
      throw fail("", error.what());
    }
    if (!size) {
      result.needed = 1;
      return result;
    }
    // Leaves at on the terminator itself, which the length below counts with at + 1.
    if (*size == 0) break;
    total += *size;
    // The total includes the chunk just announced, so the quota applies before that chunk's octets
    // arrive.
    if (total > limits_.MaxEnvelopeSize) {
      throw fail(FramingFault::MaxMessageSizeExceeded,
                 "over " + std::to_string(limits_.MaxEnvelopeSize) + " octets");
    }
    at += sizeLength + *size;
    // Returning here also keeps at within the input, which the next substr(at) needs: it throws
    // when the position is past the end.
    if (input.size() < at) {
      // A first chunk of 5 octets moves at to 1 + 1 + 5 = 7; with 4 octets buffered, needed is 7 -
      // 4 + 1 = 4.
      result.needed = at - input.size() + 1;  // the chunk's rest and the next size
      return result;
    }
    first = false;
  }
  const std::size_t length = at + 1;
  FramingRecord record;
  record.type = FramingRecordType::UnsizedEnvelope;
  record.payload.reserve(total);
  for (std::size_t walk = 1; walk < at;) {
    std::size_t sizeLength = 0;
    // The first walk has read every size before the terminator and found none of them 0, so the
    // optional holds a value here.
    const std::uint32_t size = *FramingSize::Read(input.substr(walk), sizeLength);
    record.payload.append(input.substr(walk + sizeLength, size));
    walk += sizeLength + size;
  }
  result.record = std::move(record);
  result.consumed = length;
  offset_ += length;
  return result;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
