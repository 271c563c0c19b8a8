/*
 * Converts time points, durations, GUIDs and byte vectors to and from the text a data contract
 * holds for them. FindValueContract is the way in: it maps a Type to a table entry that pairs a
 * writer (Object to text) with a reader (text to Object), and the templates instantiated there
 * recover the C++ type behind the Object. Times pass through UTC seconds plus a fraction, and
 * durations through 100-nanosecond ticks, so one formatter and one parser serve the different
 * units. Text that does not parse and values out of range end in a SerializationException.
 */
#include "valdra/platform/serialization/internal/ValueContracts.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>
#include <vector>

#include "valdra/platform/Guid.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/SerializationException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using Reflection::Object;
using Reflection::Type;

namespace {

namespace chrono = std::chrono;

// A tick is 100 nanoseconds, the unit of .NET's DateTime and TimeSpan.
constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
// DateTime.MinValue (0001-01-01T00:00:00) and the last second of
// DateTime.MaxValue (9999-12-31T23:59:59.9999999), in seconds since 1970.
constexpr std::int64_t MinSeconds = -62'135'596'800;
constexpr std::int64_t MaxSeconds = 253'402'300'799;

using Ticks = chrono::duration<std::int64_t, std::ratio<1, TicksPerSecond>>;

bool IsXmlSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// XML Schema collapses the white space around these values.
std::string_view Trimmed(std::string_view text) noexcept {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Compares directly instead of calling std::isdigit, which depends on the locale and is undefined
// for a negative char.
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Expects a value that is not negative, since a minus sign would count towards the width. 7 at
// width 2 gives "07", and a value wider than `width` is written in full.
void AppendPadded(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

// ".fffffff" with the trailing zeros cut; nothing for no ticks.
void AppendFraction(std::string& out, std::int64_t ticks) {
  // Also guards the trimming loop below, which relies on a nonzero digit to stop it before the
  // start of the array.
  if (ticks == 0) return;
  char digits[7];
  // Filled from the right so that leading zeros stay: 5'000'000 ticks give "5000000" and then
  // ".5", while 1 tick gives ".0000001". Ticks must be below one second, as an eighth digit would
  // be lost.
  for (int i = 6; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  }
  std::size_t length = 7;
  while (digits[length - 1] == '0') --length;
  out += '.';
  out.append(digits, length);
}

// Being noreturn, it lets the parsers go on with the parsed values after a failed check, and lets
// ReadGuid end without a return.
[[noreturn]] void Malformed(std::string_view text, const char* what) {
  throw SerializationException("'" + std::string(text) + "' is not " + what + ".");
}

// ---------------------------------------------------------------------------
// DateTime

std::string FormatDateTime(std::int64_t seconds, std::int64_t ticks) {
  // Checked before the calendar conversion, so the year below fits its four digits.
  if (seconds < MinSeconds || seconds > MaxSeconds) {
    throw SerializationException("The time point " + std::to_string(seconds) +
                                 " s after 1970 is outside .NET's DateTime range (years 1 to 9999).");
  }
  const chrono::sys_seconds point{chrono::seconds(seconds)};
  // Floor rather than truncation, so that the time within the day is 0 to 86399 before 1970 too:
  // -1 s falls on 1969-12-31 with 86399 s in the day, which is 23:59:59.
  const chrono::sys_days day = chrono::floor<chrono::days>(point);
  const chrono::year_month_day date(day);
  const std::int64_t inDay = (point - day).count();
  std::string out;
  // The longest form: 19 characters to the seconds, 8 for the point and seven digits, 1 for the Z.
  out.reserve(28);
  AppendPadded(out, static_cast<int>(date.year()), 4);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  AppendPadded(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  AppendPadded(out, inDay / 3600, 2);
  out += ':';
  AppendPadded(out, inDay / 60 % 60, 2);
  out += ':';
  AppendPadded(out, inDay % 60, 2);
  AppendFraction(out, ticks);
  out += 'Z';
  return out;
}

// Reads exactly `count` digits at `at`.
bool ReadNumber(std::string_view text, std::size_t& at, int count, int& value) noexcept {
  // Tested up front so that the loop cannot run past the end. When a character is not a digit,
  // `at` and `value` stay partly advanced, so a caller must give up on false.
  if (text.size() < at + static_cast<std::size_t>(count)) return false;
  value = 0;
  for (int i = 0; i < count; ++i, ++at) {
    if (!IsDigit(text[at])) return false;
    value = value * 10 + (text[at] - '0');
  }
  return true;
}

// Leaves `at` alone when the character is not there, so it serves for optional characters as well
// as required ones.
bool ReadChar(std::string_view text, std::size_t& at, char c) noexcept {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

// The nanoseconds, 0 to 999'999'999, count forward from `seconds` before 1970 as well: half a
// second before 1970 is {-1, 500'000'000}.
struct UtcTime {
  std::int64_t seconds;  // since 1970-01-01T00:00:00Z
  std::int64_t nanoseconds;
};

// yyyy-mm-ddThh:mm:ss[.f...][Z|(+|-)hh:mm], as a UTC time.
UtcTime ParseDateTime(std::string_view original) {
  // Parsing works on the trimmed text, while error messages quote the original.
  const std::string_view text = Trimmed(original);
  const char* form = "an xs:dateTime (yyyy-mm-ddThh:mm:ss[.fffffff][Z|+hh:mm])";
  std::size_t at = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Checks the shape alone and stops at the first mismatch; the ranges of the fields are tested
  // together further down.
  if (!ReadNumber(text, at, 4, year) || !ReadChar(text, at, '-') || !ReadNumber(text, at, 2, month) ||
      !ReadChar(text, at, '-') || !ReadNumber(text, at, 2, day) || !ReadChar(text, at, 'T') ||
      !ReadNumber(text, at, 2, hour) || !ReadChar(text, at, ':') || !ReadNumber(text, at, 2, minute) ||
      !ReadChar(text, at, ':') || !ReadNumber(text, at, 2, second)) {
    Malformed(original, form);
  }
  std::int64_t nanoseconds = 0;
  if (ReadChar(text, at, '.')) {
    int digits = 0;
    while (at < text.size() && IsDigit(text[at])) {
      // Digits after the ninth are consumed but dropped, so a longer fraction is cut, not rounded.
      if (digits < 9) nanoseconds = nanoseconds * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0) Malformed(original, form);
    // Scales a short fraction to nanoseconds: ".5" reads as 5 and becomes 500'000'000.
    for (; digits < 9; ++digits) nanoseconds *= 10;
  }
  std::int64_t offset = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const bool negative = text[at++] == '-';
    int offsetHours = 0, offsetMinutes = 0;
    if (!ReadNumber(text, at, 2, offsetHours) || !ReadChar(text, at, ':') || !ReadNumber(text, at, 2, offsetMinutes) ||
        offsetHours > 14 || offsetMinutes > 59) {
      Malformed(original, form);
    }
    // The sign covers the minutes too: "-05:30" is -19'800 s.
    offset = (negative ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
  } else {
    // The Z is optional, so the result is ignored: a time without any zone is taken as UTC.
    ReadChar(text, at, 'Z');
  }
  const chrono::year_month_day date{chrono::year(year), chrono::month(static_cast<unsigned>(month)),
                                    chrono::day(static_cast<unsigned>(day))};
  // Refuses anything left after the zone, and days such as 30 February, before the date is turned
  // into a day count. Second 60 and hour 24 are refused as well.
  if (at != text.size() || year < 1 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
    Malformed(original, form);
  }
  const std::int64_t days = chrono::sys_days(date).time_since_epoch().count();
  // The offset is subtracted to reach UTC: 1970-01-01T01:00:00+02:00 gives 3600 - 7200 = -3600.
  return {days * 86400 + hour * 3600 + minute * 60 + second - offset, nanoseconds};
}

template <class D>
using SysTime = chrono::time_point<chrono::system_clock, D>;

// The first second that fits D with any fraction. The floor of the minimum can lie below what D
// holds: for nanoseconds the minimum is about -9'223'372'036.85 s, its floor -9'223'372'037, and
// the result -9'223'372'036.
template <class D>
std::int64_t FirstSecond() {
  return chrono::floor<chrono::seconds>(SysTime<D>::min()).time_since_epoch().count() + 1;
}
// The counterpart at the upper end: the second holding the maximum may be cut short, so the one
// before it is the last that fits with any fraction.
template <class D>
std::int64_t LastSecond() {
  return chrono::floor<chrono::seconds>(SysTime<D>::max()).time_since_epoch().count() - 1;
}

template <class D>
std::string WriteTimePoint(const Object& value) {
  const SysTime<D> point = value.As<SysTime<D>>();
  // A type too narrow for DateTime's ends stands for them with its own.
  if (point == SysTime<D>::min() && FirstSecond<D>() > MinSeconds) return FormatDateTime(MinSeconds, 0);
  // Among the units in the table this holds for nanoseconds, whose maximum is written as
  // 9999-12-31T23:59:59.9999999Z. The maximum of a wider type goes on to FormatDateTime, which
  // refuses it.
  if (point == SysTime<D>::max() && LastSecond<D>() < MaxSeconds) return FormatDateTime(MaxSeconds, TicksPerSecond - 1);
  // Floor keeps the remainder from being negative: 1 ns before 1970 becomes second -1 plus
  // 999'999'999 ns, written as 23:59:59.9999999. What is below a tick is cut.
  const auto whole = chrono::floor<chrono::seconds>(point);
  return FormatDateTime(whole.time_since_epoch().count(), chrono::duration_cast<Ticks>(point - whole).count());
}

template <class D>
Object ReadTimePoint(std::string_view text) {
  const UtcTime time = ParseDateTime(text);
  // The ends are matched before the range check, which would refuse them for a narrow D. This
  // gives back the minimum that WriteTimePoint wrote as year 1.
  if (time.seconds == MinSeconds && time.nanoseconds == 0 && FirstSecond<D>() > MinSeconds) {
    return Object::Own(SysTime<D>::min());
  }
  // 999'999'900 ns is the 9'999'999 ticks that WriteTimePoint writes for the maximum; further
  // digits in the text are accepted too.
  if (time.seconds == MaxSeconds && time.nanoseconds >= 999'999'900 && LastSecond<D>() < MaxSeconds) {
    return Object::Own(SysTime<D>::max());
  }
  // Must come before the conversion to D, which would overflow for seconds outside this range.
  if (time.seconds < FirstSecond<D>() || time.seconds > LastSecond<D>()) {
    throw SerializationException("The date-time '" + std::string(text) + "' is outside the range of '" +
                                 Type::Of<SysTime<D>>().FullName() + "'.");
  }
  // Digits finer than D are cut towards the earlier time: .1239 s is 123 ms.
  return Object::Own(SysTime<D>(chrono::duration_cast<D>(chrono::seconds(time.seconds))) +
                     chrono::floor<D>(chrono::nanoseconds(time.nanoseconds)));
}

// ---------------------------------------------------------------------------
// TimeSpan

std::string FormatDuration(std::int64_t ticks) {
  std::string out;
  // The magnitude is taken in unsigned arithmetic because the negation of the smallest int64 does
  // not fit in an int64.
  std::uint64_t rest = ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
  if (ticks < 0) out += '-';
  out += 'P';
  const std::uint64_t days = rest / TicksPerDay;
  rest %= TicksPerDay;
  // Days are the largest unit written: 400 days are "P400D", without years or months.
  if (days != 0) out += std::to_string(days) + "D";
  // The T appears only when a time part follows, so one day is "P1D".
  if (rest != 0) {
    out += 'T';
    const std::uint64_t hours = rest / TicksPerHour;
    const std::uint64_t minutes = rest / TicksPerMinute % 60;
    const std::uint64_t seconds = rest / TicksPerSecond % 60;
    const std::uint64_t fraction = rest % TicksPerSecond;
    if (hours != 0) out += std::to_string(hours) + "H";
    if (minutes != 0) out += std::to_string(minutes) + "M";
    // A fraction needs its zero seconds in front: 5'000'000 ticks give "PT0.5S".
    if (seconds != 0 || fraction != 0) {
      out += std::to_string(seconds);
      AppendFraction(out, static_cast<std::int64_t>(fraction));
      out += 'S';
    }
  }
  // Reached with nothing after the P just for zero ticks, as a duration needs at least one part.
  if (out.back() == 'P') out += "T0S";
  return out;
}

// Ticks per unit of D when D is coarser than a tick, else none.
template <class D>
constexpr std::optional<std::int64_t> TicksPerUnit() {
  using Period = typename D::period;
  if constexpr (std::ratio_less_equal_v<Period, Ticks::period>) {
    return std::nullopt;
  } else {
    // Milliseconds give 10'000'000 / 1000 = 10'000, minutes 600'000'000.
    return Period::num * TicksPerSecond / Period::den;
  }
}

template <class D>
std::string WriteDuration(const Object& value) {
  const D duration = value.As<D>();
  if constexpr (!TicksPerUnit<D>()) {
    // Truncates towards zero: 150 ns and -150 ns become 1 tick and -1 tick.
    return FormatDuration(chrono::duration_cast<Ticks>(duration).count());
  } else {
    std::int64_t ticks = 0;
    // Coarse units can exceed 64-bit ticks: 300'000'000 hours would need about 1.08e19, above the
    // limit of about 9.22e18.
    if (__builtin_mul_overflow(static_cast<std::int64_t>(duration.count()), *TicksPerUnit<D>(), &ticks)) {
      throw SerializationException("The duration of " + std::to_string(duration.count()) + " units of '" +
                                   Type::Of<D>().FullName() + "' is outside .NET's TimeSpan range.");
    }
    return FormatDuration(ticks);
  }
}

// The sign is kept apart so that the parts of a duration add up as positive amounts; ReadDuration
// applies it last.
struct TickCount {
  bool negative;
  std::int64_t ticks;       // magnitude
  std::int64_t remainder;  // nanoseconds below a tick, 0 to 99
};

// Any xs:duration: -?P(nY)?(nM)?(nD)?(T(nH)?(nM)?(n(.n)?S)?)?, a year taken
// as 365 days and a month as 30, as .NET takes them.
TickCount ParseDuration(std::string_view original) {
  const std::string_view text = Trimmed(original);
  const char* form = "an xs:duration (such as P1DT2H3M4.5S)";
  std::size_t at = 0;
  TickCount result{ReadChar(text, at, '-'), 0, 0};
  if (!ReadChar(text, at, 'P')) Malformed(original, form);
  // In the order the parts must have in the text, since the search below moves only forward. M
  // stands twice, for months and minutes, told apart by `inTime`.
  static constexpr struct {
    char designator;
    bool inTime;
    std::int64_t ticks;
  } Units[] = {{'Y', false, 365 * TicksPerDay}, {'M', false, 30 * TicksPerDay}, {'D', false, TicksPerDay},
               {'H', true, TicksPerHour},       {'M', true, TicksPerMinute},    {'S', true, TicksPerSecond}};
  bool inTime = false;
  bool any = false;
  bool anyInTime = false;
  // The first unit still allowed. It moves past each one used, so "P1D2Y" and "P1D1D" find no
  // match and are refused.
  std::size_t unit = 0;
  bool overflow = false;
  while (at < text.size()) {
    // A second T falls through to the number parsing, where the lack of a number refuses it.
    if (!inTime && text[at] == 'T') {
      inTime = true;
      ++at;
      continue;
    }
    std::int64_t number = 0;
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
      // Overflow is noted here and thrown after the loop, so that malformed text is reported as
      // malformed even when its numbers are too large.
      overflow |= __builtin_mul_overflow(number, 10, &number) || __builtin_add_overflow(number, text[at] - '0', &number);
      ++at;
    }
    std::int64_t fraction = 0;  // nanoseconds, seconds only
    bool hasFraction = false;
    if (at < text.size() && text[at] == '.') {
      hasFraction = true;
      ++at;
      int digits = 0;
      for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
        if (digits < 9) fraction = fraction * 10 + (text[at] - '0');
      }
      if (digits == 0) Malformed(original, form);
      for (; digits < 9; ++digits) fraction *= 10;
    }
    // Refuses a designator without a number, as in "PD", and a number without a designator, as in
    // "P1".
    if (at == start || at >= text.size()) Malformed(original, form);
    const char designator = text[at++];
    while (unit < std::size(Units) && (Units[unit].designator != designator || Units[unit].inTime != inTime)) ++unit;
    if (unit == std::size(Units) || (hasFraction && designator != 'S')) Malformed(original, form);
    std::int64_t ticks = 0;
    // Seconds add their fraction in ticks: for "1.5S", 10'000'000 + 500'000'000 / 100 =
    // 15'000'000.
    overflow |= __builtin_mul_overflow(number, Units[unit].ticks, &ticks) ||
                __builtin_add_overflow(result.ticks, ticks, &result.ticks) ||
                __builtin_add_overflow(result.ticks, fraction / 100, &result.ticks);
    // No later part overwrites a remainder, because seconds are the last unit and the only one
    // allowed a fraction.
    result.remainder = fraction % 100;
    ++unit;
    any = true;
    anyInTime |= inTime;
  }
  // Refuses "P" alone and a T with nothing after it, as in "P1DT".
  if (!any || (inTime && !anyInTime)) Malformed(original, form);
  if (overflow) {
    throw SerializationException("The duration '" + std::string(original) + "' is outside .NET's TimeSpan range.");
  }
  return result;
}

template <class D>
Object ReadDuration(std::string_view text) {
  const TickCount parsed = ParseDuration(text);
  std::int64_t count = 0;
  bool overflow = false;
  constexpr std::optional<std::int64_t> perUnit = TicksPerUnit<D>();
  if constexpr (perUnit.has_value()) {
    // Cuts what is finer than D: "PT90S" read as minutes is 900'000'000 / 600'000'000 = 1.
    count = parsed.ticks / *perUnit;
  } else {
    // Finer than a tick: nanoseconds, and then D's own unit.
    std::int64_t nanoseconds = 0;
    // A tick is 100 ns, so a duration that fits in ticks may still overflow here, from about 292
    // years up.
    overflow = __builtin_mul_overflow(parsed.ticks, 100, &nanoseconds) ||
               __builtin_add_overflow(nanoseconds, parsed.remainder, &nanoseconds);
    count = chrono::duration_cast<D>(chrono::nanoseconds(nanoseconds)).count();
  }
  if (overflow) {
    throw SerializationException("The duration '" + std::string(text) + "' is outside the range of '" +
                                 Type::Of<D>().FullName() + "'.");
  }
  // Negated after the division, so both signs are cut towards zero; `count` is not negative here,
  // so the negation cannot overflow.
  return Object::Own(D(static_cast<typename D::rep>(parsed.negative ? -count : count)));
}

// ---------------------------------------------------------------------------
// Guid and bytes

std::string WriteGuid(const Object& value) { return value.As<Guid>().ToString(); }

Object ReadGuid(std::string_view text) {
  if (const std::optional<Guid> guid = Guid::TryParse(text)) return Object::Own(*guid);
  Malformed(text, "a GUID (8-4-4-4-12 hex digits)");
}

using Bytes = std::vector<std::uint8_t>;

std::string WriteBase64(const Object& value) {
  const Bytes& bytes = value.As<Bytes>();
  std::string text;
  // In blocks: OpenSSL counts in int. 3 bytes make 4 characters.
  constexpr std::size_t Block = 3 * 1024 * 1024;
  // The extra byte takes the NUL that EVP_EncodeBlock puts after its output.
  std::vector<unsigned char> out(Block / 3 * 4 + 1);
  // Block is a multiple of 3, so padding can arise in the last block alone and the pieces join
  // into one valid text. No bytes give an empty text.
  for (std::size_t at = 0; at < bytes.size(); at += Block) {
    const std::size_t length = std::min(Block, bytes.size() - at);
    const int written = EVP_EncodeBlock(out.data(), bytes.data() + at, static_cast<int>(length));
    text.append(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
  }
  return text;
}

// Leaves out '=', which ReadBase64 accepts only as padding at the end.
bool IsBase64Character(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '+' || c == '/';
}

Object ReadBase64(std::string_view text) {
  // White space may break the text anywhere, as .NET's reader allows.
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (!IsXmlSpace(c)) compact += c;
  }
  const char* form = "base64 text";
  // At most two are counted, so a third '=' falls among the characters tested below and is
  // refused.
  std::size_t padding = 0;
  while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=') ++padding;
  if (compact.size() % 4 != 0 ||
      !std::all_of(compact.begin(), compact.end() - static_cast<std::ptrdiff_t>(padding), IsBase64Character)) {
    Malformed(text, form);
  }
  // Sized for the decoder's full output, 3 bytes for 4 characters, with the padding still
  // included.
  Bytes bytes(compact.size() / 4 * 3);
  // A multiple of 4, so that no group of four characters is split between two calls.
  constexpr std::size_t Block = 4 * 1024 * 1024;
  std::size_t written = 0;
  for (std::size_t at = 0; at < compact.size(); at += Block) {
    const std::size_t length = std::min(Block, compact.size() - at);
    const int decoded = EVP_DecodeBlock(bytes.data() + written, reinterpret_cast<const unsigned char*>(compact.data() + at),
                                        static_cast<int>(length));
    if (decoded < 0) Malformed(text, form);
    written += static_cast<std::size_t>(decoded);
  }
  // EVP_DecodeBlock counts padding as zero bytes, which are cut here: "TQ==" decodes to 3 bytes
  // and keeps 1, 0x4D.
  bytes.resize(written - padding);
  return Object::Own(std::move(bytes));
}

// Gives the address, since FindValueContract tells types apart by the identity of their Type
// object.
template <class T>
const Type* TypeOf() {
  return &Type::Of<T>();
}

constexpr std::string_view Xs = DataContractNames::XmlSchemaNamespace;
constexpr std::string_view Ser = DataContractNames::SerializationNamespace;

}  // namespace

// Matches the exact type and returns null for one without a contract. The pointer refers to the
// static table, so the caller must not free it.
const ValueContract* FindValueContract(const Type& type) {
  struct Entry {
    const Type* type;
    ValueContract contract;
  };
  // Built on the first call, which C++ makes thread-safe, and only read afterwards. A new type
  // needs a row with its name, its namespace and a matching pair of functions.
  static const Entry entries[] = {
      {TypeOf<SysTime<chrono::nanoseconds>>(),
       {"dateTime", Xs, false, &WriteTimePoint<chrono::nanoseconds>, &ReadTimePoint<chrono::nanoseconds>}},
      {TypeOf<SysTime<chrono::microseconds>>(),
       {"dateTime", Xs, false, &WriteTimePoint<chrono::microseconds>, &ReadTimePoint<chrono::microseconds>}},
      {TypeOf<SysTime<chrono::milliseconds>>(),
       {"dateTime", Xs, false, &WriteTimePoint<chrono::milliseconds>, &ReadTimePoint<chrono::milliseconds>}},
      {TypeOf<SysTime<chrono::seconds>>(),
       {"dateTime", Xs, false, &WriteTimePoint<chrono::seconds>, &ReadTimePoint<chrono::seconds>}},
      {TypeOf<chrono::nanoseconds>(),
       {"duration", Ser, false, &WriteDuration<chrono::nanoseconds>, &ReadDuration<chrono::nanoseconds>}},
      {TypeOf<chrono::microseconds>(),
       {"duration", Ser, false, &WriteDuration<chrono::microseconds>, &ReadDuration<chrono::microseconds>}},
      {TypeOf<chrono::milliseconds>(),
       {"duration", Ser, false, &WriteDuration<chrono::milliseconds>, &ReadDuration<chrono::milliseconds>}},
      {TypeOf<chrono::seconds>(), {"duration", Ser, false, &WriteDuration<chrono::seconds>, &ReadDuration<chrono::seconds>}},
      {TypeOf<chrono::minutes>(), {"duration", Ser, false, &WriteDuration<chrono::minutes>, &ReadDuration<chrono::minutes>}},
      {TypeOf<chrono::hours>(), {"duration", Ser, false, &WriteDuration<chrono::hours>, &ReadDuration<chrono::hours>}},
      {TypeOf<Guid>(), {"guid", Ser, false, &WriteGuid, &ReadGuid}},
      {TypeOf<Bytes>(), {"base64Binary", Xs, true, &WriteBase64, &ReadBase64}},
  };
  for (const Entry& entry : entries) {
    if (entry.type == &type) return &entry.contract;
  }
  return nullptr;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
