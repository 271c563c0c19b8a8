// BinaryValueText: the text forms of the typed values binary records carry,
// and the way back from text to a typed value.
//
// The forms are those .NET's readers and DataContractSerializer give the
// same values, so that a document reads the same whichever encoding carried
// it: integers in base 10, floating point in the shortest form that reads
// back exactly ("1.1", "1E+25", "INF", "NaN", "-0"), a decimal with its
// scale kept ("5.10"), a date as xs:dateTime ("2006-05-17T00:00:00",
// "...Z", "...+02:00"), a duration as xs:duration ("PT3H20M", "-P1DT0.5S"),
// a GUID in lower case, bytes in base64.
//
// The parsers recognise a text only when its value's text form is that text
// byte for byte, so that a writer may pick the typed record without changing
// what the document reads as.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

class BinaryValueText {
 public:
  BinaryValueText() = delete;

  static constexpr std::uint64_t MaxDateTimeTicks = 3155378976000000000ULL;  // year 10000
  using Guid = std::array<std::uint8_t, 16>;                                // the wire order

  static void AppendInt64(std::string& out, std::int64_t value);
  static void AppendUInt64(std::string& out, std::uint64_t value);
  static void AppendFloat(std::string& out, float value);
  static void AppendDouble(std::string& out, double value);
  // AppendDecimal: false for a value that is not a decimal (scale above 28,
  // a sign byte other than 0 or 0x80, reserved bits set).
  static bool AppendDecimal(std::string& out, const std::uint8_t (&bytes)[16]);
  // AppendDateTime: the 64-bit value of a DateTimeText record (ticks in its
  // low 62 bits, the kind in its top two); false for ticks past the year
  // 9999 or kind 3. A local time (kind 2) is written in the time zone of
  // this process, with its offset.
  static bool AppendDateTime(std::string& out, std::uint64_t value);
  static void AppendTimeSpan(std::string& out, std::int64_t ticks);
  static void AppendGuid(std::string& out, const std::uint8_t* bytes);
  static void AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t size);

  static std::optional<std::int64_t> ParseInt64(std::string_view text);
  static std::optional<std::uint64_t> ParseUInt64(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
  static std::optional<double> ParseDouble(std::string_view text);
  // ParseDateTime: a DateTimeText value for an xs:dateTime without offset
  // (kind 0) or in UTC ("Z", kind 1).
  static std::optional<std::uint64_t> ParseDateTime(std::string_view text);
  static std::optional<std::int64_t> ParseTimeSpan(std::string_view text);
  static std::optional<Guid> ParseGuid(std::string_view text);
  static std::optional<std::string> ParseBase64(std::string_view text);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
