/*
 * Converts between the values of binary text records and their XML text. The Append methods write
 * a value's text at the end of a string; the Parse methods go the other way and accept only the
 * exact text that the matching Append would write. Most of them prove this by formatting the
 * parsed value again and comparing, so a change to an Append method also changes what its Parse
 * accepts. Dates and durations are counted in ticks and share the calendar and digit helpers at
 * the top. No state is kept between calls, but local dates depend on the process's time zone.
 */
#include "valdra/platform/serialization/binary/internal/BinaryValueText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

namespace {

// Wide enough for a decimal's 96 bits and a duration's sum before its
// range check.
__extension__ typedef unsigned __int128 UInt128;

// A tick is 100 ns, so a second has ten million and a fraction of a second at most seven digits.
constexpr std::uint64_t TicksPerSecond = 10'000'000;
constexpr std::uint64_t TicksPerDay = 86'400 * TicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t DaysToUnixEpoch = 719'162;
// Lower case matters: ParseGuid takes only the digits that AppendGuid writes.
constexpr char Hex[] = "0123456789abcdef";
constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Pads with zeros on the left up to `width`; a longer number is written whole, never cut. For
// example, 7 with width 2 gives "07".
void AppendDigits(std::string& out, std::uint64_t value, int width) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  for (int pad = width - static_cast<int>(result.ptr - buffer); pad > 0; --pad) out += '0';
  out.append(buffer, result.ptr);
}

// The seven digits of a tick fraction without trailing zeros, after a '.'.
void AppendFraction(std::string& out, std::uint64_t ticks) {
  // A whole second gets neither point nor digits. This also guarantees the trimming loop below a
  // nonzero digit to stop at.
  if (ticks == 0) return;
  char digits[7];
  // Filled from the right so that leading zeros survive: 1,200,000 ticks become "1200000", then
  // ".12", and 5 ticks become ".0000005". `ticks` must be below TicksPerSecond, or higher digits
  // would be lost.
  for (int i = 6; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  }
  int length = 7;
  while (digits[length - 1] == '0') --length;
  out += '.';
  out.append(digits, static_cast<std::size_t>(length));
}

// Howard Hinnant's civil-from-days, for days since 1970-01-01.
void CivilFromDays(std::int64_t z, std::int64_t& year, unsigned& month, unsigned& day) {
  // Moves day 0 to 0000-03-01. With years starting in March the leap day comes last, so it does
  // not disturb the month arithmetic.
  z += 719468;
  // An era is 400 years, or 146,097 days. The adjustment makes the division round down for
  // negative days, which keeps the day within the era non-negative.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. For 1970-01-01, doe is 135,080 and yoe is
  // (135080 - 92 + 3 - 0) / 365 = 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Continuing the example, doy 306 gives mp 10, which is January,
  // and day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they add one: 369 + 4 * 400 + 1
  // = 1970.
  year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

// The inverse of CivilFromDays, with the same March-based years. It does not check the day against
// the month: 30 February 2023 yields the day number of 2 March, which ParseDateTime relies on its
// read-back to refuse.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Writes yyyy-MM-ddTHH:mm:ss and any fraction, without a zone; AppendDateTime adds the suffix.
// Each step divides by the larger unit and keeps the remainder for the next.
void AppendTicksAsDate(std::string& out, std::uint64_t ticks) {
  const auto days = static_cast<std::int64_t>(ticks / TicksPerDay);
  std::uint64_t rest = ticks % TicksPerDay;
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - DaysToUnixEpoch, year, month, day);
  AppendDigits(out, static_cast<std::uint64_t>(year), 4);
  out += '-';
  AppendDigits(out, month, 2);
  out += '-';
  AppendDigits(out, day, 2);
  out += 'T';
  AppendDigits(out, rest / (3600 * TicksPerSecond), 2);
  rest %= 3600 * TicksPerSecond;
  out += ':';
  AppendDigits(out, rest / (60 * TicksPerSecond), 2);
  rest %= 60 * TicksPerSecond;
  out += ':';
  AppendDigits(out, rest / TicksPerSecond, 2);
  AppendFraction(out, rest % TicksPerSecond);
}

// The shortest digits that read back as `value`, laid out as .NET lays out
// a double or float: positional while the exponent is in [-4, limit),
// otherwise d.dddE+XX.
template <class F>
void AppendShortest(std::string& out, F value, int limit) {
  // The special values are handled first because the code below expects a mantissa and an exponent
  // made of digits.
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  // Zero is written here so that its sign survives as "-0".
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  // from_chars does not accept a leading '+', so that sign is skipped; a '-' is left for it to
  // read.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  // From here the value is its digits without the point, and `exponent` is the power of ten of the
  // first digit: 1234.5 arrives as "1.2345e+03" and becomes "12345" with exponent 3.
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  // With limit 15, 1e15 is written "1E+15" while 1e14 is written out in full. The exponent has at
  // least two digits, as in "1E-05".
  if (exponent >= limit || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    AppendDigits(out, static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 2);
    return;
  }
  // Exponent -4 is the smallest that stays positional: "1.2e-04" gets three zeros after the point
  // and becomes "0.00012".
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  // The number of digits before the point. 1234.5 has 4 of its 5 digits there; 1200 has only "12"
  // and is filled up with two zeros.
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    return;
  }
  out.append(digits, 0, whole);
  out += '.';
  out.append(digits, whole);
}

// Reads digits from `at` and leaves `at` on the first character that is not one. Finding none is
// still success, with `count` 0, so callers must check `count` where a number is required.
bool ParseDigits(std::string_view text, std::size_t& at, std::uint64_t& value, std::size_t& count) {
  value = 0;
  count = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Tested before multiplying, so that neither the product nor the added digit can wrap. It
    // refuses a few values just below the 64-bit maximum too.
    if (value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
    ++at;
    ++count;
  }
  return true;
}

// Returns -1 for '=' as well; ParseBase64 deals with padding before it calls this.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void BinaryValueText::AppendInt64(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void BinaryValueText::AppendUInt64(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void BinaryValueText::AppendFloat(std::string& out, float value) { AppendShortest(out, value, 7); }

void BinaryValueText::AppendDouble(std::string& out, double value) { AppendShortest(out, value, 15); }

// Reads two zero bytes, the scale, the sign, the high 32 bits and the low 64 bits of the number. A
// false return comes before anything is appended, so `out` is unchanged. The scale's trailing
// zeros are kept: 150 with scale 2 gives "1.50".
bool BinaryValueText::AppendDecimal(std::string& out, const std::uint8_t (&bytes)[16]) {
  const std::uint8_t scale = bytes[2];
  const std::uint8_t sign = bytes[3];
  if (bytes[0] != 0 || bytes[1] != 0 || scale > 28 || (sign != 0 && sign != 0x80)) return false;
  std::uint32_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, bytes + 4, 4);
  std::memcpy(&low, bytes + 8, 8);
  UInt128 value = (static_cast<UInt128>(high) << 64) | low;
  char digits[40];
  int length = 0;
  // Digits are collected lowest first. The do loop gives zero its one digit, and the padding after
  // it leaves at least one digit before the point: 5 with scale 2 becomes "0.05". 96 bits and
  // scale 28 both need at most 29 digits, so the buffer suffices.
  do {
    digits[length++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  while (length <= scale) digits[length++] = '0';
  // A zero with the sign bit set is written without the minus.
  const bool zero = high == 0 && low == 0;
  if (sign == 0x80 && !zero) out += '-';
  for (int i = length - 1; i >= 0; --i) {
    out += digits[i];
    if (i == scale && scale > 0) out += '.';
  }
  return true;
}

// The low 62 bits are the ticks and the top two the kind: 0 unspecified, 1 UTC, 2 local. Kind 3
// and ticks at or over the limit return false with `out` unchanged.
bool BinaryValueText::AppendDateTime(std::string& out, std::uint64_t value) {
  const std::uint64_t ticks = value & 0x3FFF'FFFF'FFFF'FFFFULL;
  const unsigned kind = static_cast<unsigned>(value >> 62);
  if (ticks >= MaxDateTimeTicks || kind == 3) return false;
  if (kind != 2) {
    AppendTicksAsDate(out, ticks);
    if (kind == 1) out += 'Z';
    return true;
  }
  // A local time travels as its UTC instant; it reads as the same instant
  // in this process's time zone.
  long offsetSeconds = 0;
  const auto unixSeconds =
      static_cast<std::int64_t>(ticks / TicksPerSecond) - DaysToUnixEpoch * 86'400;
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // The comparison catches a time_t too narrow for the date. If it fails, or localtime_r does, the
  // offset stays 0 and the time is written as UTC with "+00:00".
  if (static_cast<std::int64_t>(seconds) == unixSeconds && localtime_r(&seconds, &local) != nullptr) {
    offsetSeconds = local.tm_gmtoff;
  }
  const std::int64_t shifted = static_cast<std::int64_t>(ticks) + static_cast<std::int64_t>(offsetSeconds) *
                                                                      static_cast<std::int64_t>(TicksPerSecond);
  // Near either end of the range the local time may not be a valid date. Dropping the offset still
  // names the same instant, written with "+00:00".
  if (shifted < 0 || static_cast<std::uint64_t>(shifted) >= MaxDateTimeTicks) offsetSeconds = 0;
  AppendTicksAsDate(out, offsetSeconds == 0 ? ticks : static_cast<std::uint64_t>(shifted));
  out += offsetSeconds < 0 ? '-' : '+';
  const auto magnitude = static_cast<std::uint64_t>(offsetSeconds < 0 ? -offsetSeconds : offsetSeconds);
  AppendDigits(out, magnitude / 3600, 2);
  out += ':';
  AppendDigits(out, magnitude % 3600 / 60, 2);
  return true;
}

// Splits the ticks into days, hours, minutes and seconds, leaving out parts that are zero. 90,000
// seconds give "P1DT1H" and 5,000,000 ticks give "PT0.5S". Years and months are not used, since
// their length varies.
void BinaryValueText::AppendTimeSpan(std::string& out, std::int64_t ticks) {
  const std::size_t start = out.size();
  // Negated as unsigned, because the smallest int64 has no positive counterpart.
  std::uint64_t magnitude = ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
  if (ticks < 0) out += '-';
  out += 'P';
  const std::uint64_t days = magnitude / TicksPerDay;
  magnitude %= TicksPerDay;
  if (days != 0) {
    AppendUInt64(out, days);
    out += 'D';
  }
  if (magnitude != 0) {
    out += 'T';
    const std::uint64_t hours = magnitude / (3600 * TicksPerSecond);
    const std::uint64_t minutes = magnitude / (60 * TicksPerSecond) % 60;
    const std::uint64_t rest = magnitude % (60 * TicksPerSecond);
    if (hours != 0) {
      AppendUInt64(out, hours);
      out += 'H';
    }
    if (minutes != 0) {
      AppendUInt64(out, minutes);
      out += 'M';
    }
    if (rest != 0) {
      AppendUInt64(out, rest / TicksPerSecond);
      AppendFraction(out, rest % TicksPerSecond);
      out += 'S';
    }
  }
  // `magnitude` is now only what the days left over, so both must be zero. The "P" already written
  // is removed, as a duration needs at least one part.
  if (days == 0 && magnitude == 0) {
    out.resize(start);
    out += "PT0S";
  }
}

// `bytes` must point to 16 readable bytes. The bytes 00 to 0f in order give
// "03020100-0504-0706-0809-0a0b0c0d0e0f".
void BinaryValueText::AppendGuid(std::string& out, const std::uint8_t* bytes) {
  // Data1, Data2 and Data3 are little-endian numbers; the last eight bytes
  // are written in order.
  static constexpr int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    const std::uint8_t b = bytes[Order[i]];
    out += Hex[b >> 4];
    out += Hex[b & 15];
  }
}

// Turns each three bytes into four characters of six bits; no bytes append nothing.
void BinaryValueText::AppendBase64(std::string& out, const std::uint8_t* bytes, std::size_t size) {
  out.reserve(out.size() + (size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t triple = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += Base64Alphabet[(triple >> 18) & 63];
    out += Base64Alphabet[(triple >> 12) & 63];
    out += Base64Alphabet[(triple >> 6) & 63];
    out += Base64Alphabet[triple & 63];
  }
  // One or two bytes remain. Missing bits count as zero and '=' fills the group to four: the byte
  // 4D gives "TQ==".
  if (i < size) {
    std::uint32_t triple = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < size) triple |= std::uint32_t{bytes[i + 1]} << 8;
    out += Base64Alphabet[(triple >> 18) & 63];
    out += Base64Alphabet[(triple >> 12) & 63];
    out += i + 1 < size ? Base64Alphabet[(triple >> 6) & 63] : '=';
    out += '=';
  }
}

// The text form must match exactly, or a typed record would read back as other text. Empty text, a
// leading '+', trailing characters and overflow already fail in from_chars or the check after it.
std::optional<std::int64_t> BinaryValueText::ParseInt64(std::string_view text) {
  std::int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  // Catches what from_chars tolerates: "007" reads back as "7" and "-0" as "0", so both are
  // refused.
  std::string back;
  AppendInt64(back, value);
  if (back != text) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> BinaryValueText::ParseUInt64(std::string_view text) {
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  std::string back;
  AppendUInt64(back, value);
  if (back != text) return std::nullopt;
  return value;
}

// Accepts only AppendFloat's layout: "1.5" passes, while "1.50" and "1e5" parse but read back as
// "1.5" and "100000". The read-back also refuses digits a float cannot hold.
std::optional<float> BinaryValueText::ParseFloat(std::string_view text) {
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  std::string back;
  AppendFloat(back, value);
  if (back != text) return std::nullopt;
  return value;
}

// As ParseFloat, with AppendDouble's wider positional range: "100000000" passes here, but
// ParseFloat refuses it because a float writes it as "1E+08".
std::optional<double> BinaryValueText::ParseDouble(std::string_view text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  std::string back;
  AppendDouble(back, value);
  if (back != text) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> BinaryValueText::ParseDateTime(std::string_view text) {
  // yyyy-MM-ddTHH:mm:ss[.fffffff][Z]
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  // Reads exactly `width` digits. The length check above keeps all six fields within the text.
  const auto field = [&](std::size_t at, std::size_t width, unsigned& value) {
    value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
  };
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour) ||
      !field(14, 2, minute) || !field(17, 2, second)) {
    return std::nullopt;
  }
  // Year 0 lies before tick 0, and refusing it keeps the day count below non-negative. Hour 24 and
  // second 60 are refused too.
  if (year == 0 || month == 0 || month > 12 || day == 0 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::size_t at = 19;
  std::uint64_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t digits = 0;
    // Stops after seven digits; an eighth stays unread and fails the end check below.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
      fraction = fraction * 10 + static_cast<std::uint64_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    // Scales the fraction to ticks: ".25" is read as 25 and becomes 2,500,000.
    for (; digits < 7; ++digits) fraction *= 10;
  }
  std::uint64_t kind = 0;
  if (at < text.size() && text[at] == 'Z') {
    kind = 1;
    ++at;
  }
  // Text with an offset such as "+02:00" ends here, so this method never yields the local kind and
  // its read-back does not depend on the time zone.
  if (at != text.size()) return std::nullopt;
  // Shifts the count to start at 0001-01-01, which becomes day 0.
  const std::int64_t days = DaysFromCivil(year, month, day) + DaysToUnixEpoch;
  const std::uint64_t ticks = static_cast<std::uint64_t>(days) * TicksPerDay +
                              (hour * 3600ULL + minute * 60ULL + second) * TicksPerSecond + fraction;
  if (ticks >= MaxDateTimeTicks) return std::nullopt;
  const std::uint64_t value = ticks | (kind << 62);
  // A day past the month's end, or a fraction with trailing zeros, does
  // not read back the same.
  std::string back;
  if (!AppendDateTime(back, value) || back != text) return std::nullopt;
  return value;
}

// Sums the parts leniently and leaves the strict form to the read-back at the end. "PT60M" reads
// back as "PT1H", "PT1M1H" as "PT1H1M" and a bare "P" as "PT0S", so all three are refused.
std::optional<std::int64_t> BinaryValueText::ParseTimeSpan(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  if (at >= text.size() || text[at] != 'P') return std::nullopt;
  ++at;
  UInt128 total = 0;
  std::uint64_t number = 0;
  std::size_t count = 0;
  if (!ParseDigits(text, at, number, count)) return std::nullopt;
  if (count != 0) {
    // Days are the only unit taken before the 'T'; "P1Y" and "P1M" fail here.
    if (at >= text.size() || text[at] != 'D') return std::nullopt;
    ++at;
    total += static_cast<UInt128>(number) * TicksPerDay;
  }
  if (at < text.size() && text[at] == 'T') {
    ++at;
    while (at < text.size()) {
      if (!ParseDigits(text, at, number, count) || count == 0 || at >= text.size()) return std::nullopt;
      if (text[at] == 'H') {
        total += static_cast<UInt128>(number) * 3600 * TicksPerSecond;
      } else if (text[at] == 'M') {
        total += static_cast<UInt128>(number) * 60 * TicksPerSecond;
      } else if (text[at] == 'S' || text[at] == '.') {
        total += static_cast<UInt128>(number) * TicksPerSecond;
        if (text[at] == '.') {
          ++at;
          std::uint64_t fraction = 0;
          std::size_t digits = 0;
          // The digit count is needed to scale the fraction: "5" means 5,000,000 ticks but "05"
          // means 500,000.
          if (!ParseDigits(text, at, fraction, digits) || digits == 0 || digits > 7) return std::nullopt;
          for (; digits < 7; ++digits) fraction *= 10;
          total += fraction;
          if (at >= text.size() || text[at] != 'S') return std::nullopt;
        }
      } else {
        return std::nullopt;
      }
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  // A negative duration may reach 2^63 ticks, one more than a positive one.
  const UInt128 limit = static_cast<UInt128>(std::numeric_limits<std::int64_t>::max()) +
                                  (negative ? 1 : 0);
  if (total > limit) return std::nullopt;
  // Negating as unsigned before the cast lets a total of 2^63 become the smallest int64.
  const std::int64_t ticks = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(total))
                                      : static_cast<std::int64_t>(total);
  std::string back;
  AppendTimeSpan(back, ticks);
  if (back != text) return std::nullopt;
  return ticks;
}

// Needs no read-back, since each check allows just what AppendGuid writes: hyphens in the same
// four places and lower-case digits.
std::optional<BinaryValueText::Guid> BinaryValueText::ParseGuid(std::string_view text) {
  // 32 digits and four hyphens; this is what keeps the unchecked `at++` reads below in range.
  if (text.size() != 36) return std::nullopt;
  static constexpr int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  Guid bytes{};
  std::size_t at = 0;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[at++] != '-') return std::nullopt;
    }
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[at++];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    // The same order table as in AppendGuid, here choosing where to store: the first two digits go
    // to byte 3.
    bytes[static_cast<std::size_t>(Order[i])] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}

// Accepts neither whitespace nor missing padding, and gives none, not an empty string, for empty
// text.
std::optional<std::string> BinaryValueText::ParseBase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      // Padding may stand only in the last two places of the last group, and nothing but '=' may
      // follow it.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding != 0) return std::nullopt;
      v[k] = Base64Value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const std::uint32_t triple = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                                 (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    bytes += static_cast<char>(triple >> 16);
    // Each '=' drops one byte of the group: "TWE=" gives two bytes, "TQ==" one.
    if (padding < 2) bytes += static_cast<char>((triple >> 8) & 0xFF);
    if (padding < 1) bytes += static_cast<char>(triple & 0xFF);
  }
  // Canonical only: unused bits zero, so that the text reads back as is.
  std::string back;
  // For example, "TR==" decodes to the same byte as "TQ==" and is refused because it reads back as
  // the latter.
  AppendBase64(back, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (back != text) return std::nullopt;
  return bytes;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
