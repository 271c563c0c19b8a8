/*
 * Makes, reads and writes GUIDs, keeping the 16 bytes in text order throughout. Text goes through
 * TryParse, which trims white space and one enclosing pair and leaves the digits to ReadDigits;
 * Parse only turns its empty result into an exception. The .NET byte order exists just at the two
 * conversions, which share one swap. ToString writes forms that TryParse reads back to the same
 * value.
 */
#include "valdra/platform/Guid.h"

#include <sys/random.h>

#include <cerrno>

#include <ostream>

#include "valdra/platform/FormatException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform {

namespace {

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The 32 digits of `text`, with hyphens after digits 8, 12, 16 and 20 when
// `hyphens`; false when the text is not exactly that.
bool ReadDigits(std::string_view text, bool hyphens, Guid::Bytes& bytes) noexcept {
  if (text.size() != (hyphens ? 36U : 32U)) return false;
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Text positions, not digit counts: each hyphen shifts the next by one, so digits 8, 12, 16
    // and 20 give 8, 13, 18 and 23.
    if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (text[i] != '-') return false;
      continue;
    }
    const int value = HexDigit(text[i]);
    if (value < 0) return false;
    // The first digit of a pair overwrites the byte and the second is or-ed in: "6e" gives 0x60,
    // then 0x6E.
    bytes[digit / 2] = static_cast<std::uint8_t>(digit % 2 == 0 ? value << 4 : bytes[digit / 2] | value);
    ++digit;
  }
  return true;
}

// Reversing a group twice restores it, so this one function converts in both directions.
Guid::Bytes SwapGroups(const Guid::Bytes& in) noexcept {
  return {in[3], in[2], in[1], in[0], in[5], in[4], in[7], in[6],
          in[8], in[9], in[10], in[11], in[12], in[13], in[14], in[15]};
}

}  // namespace

Guid Guid::NewGuid() {
  // The kernel's random source (getrandom), so the core library needs no
  // crypto library for it; 16 bytes never come short once it is seeded.
  Bytes bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may be interrupted or return fewer bytes than asked, so each round requests only the
    // rest, after those already filled.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw Exception("The system's random source gave no bytes for a new GUID.");
    filled += static_cast<std::size_t>(got);
  }
  // The masks keep the random low bits and fix the high ones: 0xA7 becomes 0x47 here, and 0xFF
  // becomes 0xBF in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Guid(bytes);
}

std::optional<Guid> Guid::TryParse(std::string_view text) noexcept {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // 38 is the hyphenated form plus a matching pair; 32 bare digits in braces make 34 characters
  // and are refused.
  if (text.size() == 38 && ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
    text = text.substr(1, 36);
  }
  Bytes bytes{};
  // The length picks the form: 36 characters must have hyphens, and any other length must be 32
  // plain digits.
  if (!ReadDigits(text, text.size() == 36, bytes)) return std::nullopt;
  return Guid(bytes);
}

Guid Guid::Parse(std::string_view text) {
  if (std::optional<Guid> parsed = TryParse(text)) return *parsed;
  throw FormatException("'" + std::string(text) +
                        "' is no GUID: it takes 32 hex digits, optionally in groups 8-4-4-4-12 and in braces or "
                        "parentheses.");
}

Guid Guid::FromDotNetBytes(const Bytes& bytes) noexcept { return Guid(SwapGroups(bytes)); }

Guid::Bytes Guid::ToDotNetBytes() const noexcept { return SwapGroups(bytes_); }

std::string Guid::ToString(std::string_view format) const {
  // An empty format counts as "D".
  const bool hyphens = format != "N" && format != "n";
  const bool known = format.empty() || format == "D" || format == "d" || format == "N" || format == "n" ||
                     format == "B" || format == "b" || format == "P" || format == "p";
  if (!known) throw FormatException("'" + std::string(format) + "' is no GUID format: use D, N, B or P.");
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(38);
  if (format == "B" || format == "b") text += '{';
  if (format == "P" || format == "p") text += '(';
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Counts bytes, two digits each, so byte 4 follows digit 8.
    if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    text += Digits[bytes_[i] >> 4];
    text += Digits[bytes_[i] & 0x0F];
  }
  if (format == "B" || format == "b") text += '}';
  if (format == "P" || format == "p") text += ')';
  return text;
}

std::ostream& operator<<(std::ostream& out, const Guid& guid) { return out << guid.ToString(); }

}  // namespace Valdra::Common::Toolkit::Platform

// A value without properties: the object-graph assertion compares it by its
// operator==, as .NET compares a Guid.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::Guid, ())
