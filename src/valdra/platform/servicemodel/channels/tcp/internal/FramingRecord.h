// FramingRecord: one record of .NET's message framing, the stream format of
// net.tcp: a type octet, then, depending on the type, one value octet, a
// size-prefixed payload, or nothing.
//
//   Version           00 major minor           Mode        01 mode
//   Via               02 size uri              Encoding    03 encoding | 04 size content-type
//   UnsizedEnvelope   05 (size chunk)... 00    SizedEnvelope 06 size payload
//   End               07                       Fault       08 size fault-uri
//   UpgradeRequest    09 size protocol         UpgradeResponse 0A
//   PreambleAck       0B                       PreambleEnd 0C
//
// Sizes are 1 to 5 octets, 7 bits each, least significant first, the high
// bit set on every octet but the last (FramingSize).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

enum class FramingRecordType : std::uint8_t {
  Version = 0x00,
  Mode = 0x01,
  Via = 0x02,
  KnownEncoding = 0x03,
  ExtensibleEncoding = 0x04,
  UnsizedEnvelope = 0x05,
  SizedEnvelope = 0x06,
  End = 0x07,
  Fault = 0x08,
  UpgradeRequest = 0x09,
  UpgradeResponse = 0x0A,
  PreambleAck = 0x0B,
  PreambleEnd = 0x0C,
};

// The session's shape, as the initiator's Mode record names it.
enum class FramingMode : std::uint8_t {
  SingletonUnsized = 0x01,
  Duplex = 0x02,
  Simplex = 0x03,
  SingletonSized = 0x04,
};

// The envelope encodings a Known Encoding record can name. NetTcpBinding
// sends BinarySession (binary XML with the in-band dictionary).
enum class FramingKnownEncoding : std::uint8_t {
  Soap11Utf8 = 0x00,
  Soap11Utf16 = 0x01,
  Soap11UnicodeLittleEndian = 0x02,
  Soap12Utf8 = 0x03,
  Soap12Utf16 = 0x04,
  Soap12UnicodeLittleEndian = 0x05,
  Mtom = 0x06,
  Binary = 0x07,
  BinarySession = 0x08,
};

// The upgrade protocols .NET asks for in an Upgrade Request record.
inline constexpr std::string_view kFramingUpgradeTls = "application/ssl-tls";
inline constexpr std::string_view kFramingUpgradeNegotiate = "application/negotiate";

struct FramingRecord {
  FramingRecordType type = FramingRecordType::End;
  // Version: the major version; Mode: the mode; KnownEncoding: the encoding.
  std::uint8_t value = 0;
  // Version: the minor version.
  std::uint8_t minor = 0;
  // Via, ExtensibleEncoding, Fault, UpgradeRequest: the text; the envelopes:
  // the message's bytes (an unsized envelope's chunks joined).
  std::string payload;
};

// The name of a record type for messages ("Sized Envelope"); "unknown
// (0x1F)" for an octet that is none.
std::string FramingRecordTypeName(std::uint8_t type);

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
