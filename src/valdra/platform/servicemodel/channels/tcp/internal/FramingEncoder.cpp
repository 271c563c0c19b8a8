/*
 * Appends framing records to the caller's buffer in the layout FramingDecoder reads back. Records
 * with a size-prefixed payload go through Sized, which holds the length checks, while an unsized
 * envelope writes its own chunks. No state is kept and no order is checked, so sending the records
 * in sequence is up to the caller.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"

#include <algorithm>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSize.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// Writes the type octet, the size and then the payload. Both length checks come before the first
// append, so a refused payload adds nothing of this record to out.
void FramingEncoder::Sized(std::string& out, FramingRecordType type, std::string_view payload) {
  // Every sized record of the format carries at least one octet.
  if (payload.empty()) throw ArgumentException("A framing record cannot carry nothing.", "payload");
  // Must come before the cast to 32 bits below, which would otherwise cut a larger length down to
  // a wrong size.
  if (payload.size() > FramingSize::Max) {
    throw ArgumentException("A framing record carries at most " + std::to_string(FramingSize::Max) + " octets.",
                            "payload");
  }
  out += static_cast<char>(type);
  FramingSize::Append(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
}

void FramingEncoder::Preamble(std::string& out, FramingMode mode, std::string_view via, FramingKnownEncoding encoding) {
  out += static_cast<char>(FramingRecordType::Version);
  // Major 1, then minor 0; the decoder refuses any other major version.
  out += '\x01';
  out += '\x00';
  out += static_cast<char>(FramingRecordType::Mode);
  out += static_cast<char>(mode);
  Sized(out, FramingRecordType::Via, via);
  out += static_cast<char>(FramingRecordType::KnownEncoding);
  // The preamble is left open here: Upgrade Request records may still follow, and the caller
  // closes it with Single and PreambleEnd.
  out += static_cast<char>(encoding);
}

void FramingEncoder::ExtensibleEncoding(std::string& out, std::string_view contentType) {
  Sized(out, FramingRecordType::ExtensibleEncoding, contentType);
}

void FramingEncoder::UpgradeRequest(std::string& out, std::string_view protocol) {
  Sized(out, FramingRecordType::UpgradeRequest, protocol);
}

void FramingEncoder::SizedEnvelope(std::string& out, std::string_view message) {
  Sized(out, FramingRecordType::SizedEnvelope, message);
}

void FramingEncoder::UnsizedEnvelope(std::string& out, std::string_view message, std::size_t chunkSize) {
  // Without a chunk the terminator would be the first size, which the decoder refuses.
  if (message.empty()) throw ArgumentException("A framing record cannot carry nothing.", "message");
  if (chunkSize == 0) throw ArgumentException("A chunk holds at least one octet.", "chunkSize");
  // Keeps each chunk within what a size prefix can state, whatever the caller asked for.
  chunkSize = std::min<std::size_t>(chunkSize, FramingSize::Max);
  out += static_cast<char>(FramingRecordType::UnsizedEnvelope);
  // substr shortens the last chunk to what is left: 10 octets with a chunkSize of 4 go out as 4, 4
  // and 2.
  for (std::size_t at = 0; at < message.size(); at += chunkSize) {
    const std::string_view chunk = message.substr(at, chunkSize);
    FramingSize::Append(out, static_cast<std::uint32_t>(chunk.size()));
    out.append(chunk);
  }
  out += '\x00';
}

void FramingEncoder::Fault(std::string& out, std::string_view name) {
  // Takes the short name, not a URI, since the namespace is put in front here.
  Sized(out, FramingRecordType::Fault, FramingFault::Uri(name));
}

// Refuses types that carry data, because a bare type octet would make the reader take the next
// record's octets for the missing value or size.
void FramingEncoder::Single(std::string& out, FramingRecordType type) {
  switch (type) {
    case FramingRecordType::UpgradeResponse:
    case FramingRecordType::PreambleEnd:
    case FramingRecordType::PreambleAck:
    case FramingRecordType::End:
      out += static_cast<char>(type);
      return;
    default:
      throw ArgumentException("Record type " + FramingRecordTypeName(static_cast<std::uint8_t>(type)) +
                                  " carries data.",
                              "type");
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
