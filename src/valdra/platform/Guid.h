// Guid: a 128-bit identifier, as .NET's System.Guid carries it.
//
//   Guid id = Guid::NewGuid();                       // random (version 4)
//   Guid same = Guid::Parse("60671eec-dcb6-49dd-a97f-489aba4577c3");
//   std::string text = id.ToString();                // lower-case, with hyphens
//   std::unordered_set<Guid> seen{id};               // std::hash<Guid>
//
// The bytes are kept in the order the text shows them (RFC 4122 order), so
// comparing them byte by byte orders GUIDs as .NET's Guid.CompareTo does
// and as their texts sort. .NET's Guid.ToByteArray() differs: it puts the
// first three groups little-endian; FromDotNetBytes and ToDotNetBytes
// convert.
//
// Parse takes the forms .NET's Guid constructor takes from text: 32 digits
// ("N"), with hyphens ("D"), in braces ("B") or parentheses ("P"), either
// case, surrounded by white space; anything else is a FormatException.
// A data contract carries a Guid as its "D" text (ser:guid in the WSDL).
#pragma once

#include "valdra/ToolkitExport.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT Guid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // Guid(): the empty GUID, all zeros (.NET's Guid.Empty).
  constexpr Guid() noexcept = default;
  // Guid(bytes): the GUID with these bytes, in text order.
  explicit constexpr Guid(const Bytes& bytes) noexcept : bytes_(bytes) {}

  // NewGuid: a random version-4 GUID, from the system's cryptographic
  // random source.
  static Guid NewGuid();
  // Parse: see above; FormatException for other text.
  static Guid Parse(std::string_view text);
  // TryParse: Parse, or none.
  static std::optional<Guid> TryParse(std::string_view text) noexcept;
  // FromDotNetBytes: the GUID of the 16 bytes .NET's ToByteArray gives.
  static Guid FromDotNetBytes(const Bytes& bytes) noexcept;

  // ToString: "D" (the default, 8-4-4-4-12 hex digits), "N" (32 digits),
  // "B" ({D}) or "P" ((D)), in lower case as .NET writes them;
  // FormatException for another format.
  std::string ToString(std::string_view format = "D") const;
  // ToBytes: the bytes in text order.
  const Bytes& ToBytes() const noexcept { return bytes_; }
  // ToDotNetBytes: the bytes in the order of .NET's Guid.ToByteArray().
  Bytes ToDotNetBytes() const noexcept;

  bool IsEmpty() const noexcept { return *this == Guid(); }

  friend constexpr bool operator==(const Guid&, const Guid&) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(const Guid&, const Guid&) noexcept = default;

 private:
  Bytes bytes_{};
};

// Writes ToString().
VALDRA_TOOLKIT_EXPORT std::ostream& operator<<(std::ostream& out, const Guid& guid);

}  // namespace Valdra::Common::Toolkit::Platform

template <>
struct std::hash<Valdra::Common::Toolkit::Platform::Guid> {
  std::size_t operator()(const Valdra::Common::Toolkit::Platform::Guid& guid) const noexcept {
    // The bytes are random or well spread already: fold them, FNV-1a.
    std::size_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : guid.ToBytes()) hash = (hash ^ byte) * 1099511628211ULL;
    return hash;
  }
};
