/*
 * Converts between hex text and bytes and builds the short error messages for text that does not
 * parse. SplitLine cuts a line into tokens, Parse feeds them one by one to ParseToken, and Format
 * goes the other way. Faults pass through Fail, which quotes the token in bounded, escaped form
 * and throws Error.
 */
#include "HexText.h"

#include <algorithm>

#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/ByteArrayHelper.h"

namespace ValdraFrame {

namespace {

int DigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsSeparator(char c) noexcept { return c == '-' || c == ':'; }

bool IsAsciiSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Printable ASCII stays as it is; other bytes become \xNN, so a tab gives \x09. Quotes and the
// backslash are escaped too, because the messages use both kinds of quote as delimiters.
std::string Escaped(char c) {
  // Without the cast a byte above 0x7F could be negative, and the shift below would index outside
  // kDigits.
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\' && c != '\'') return std::string(1, c);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{'\\', 'x', kDigits[b >> 4], kDigits[b & 0x0F]};
}

}  // namespace

HexText::Error::Error(std::string token, const std::string& message)
    : std::runtime_error(message), token_(std::move(token)) {}

std::string HexText::Quote(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) quoted += Escaped(c);
  return quoted + "\"";
}

std::string HexText::Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an insertion moves only digits already handled. For 1234567, i = 7
  // gives 1234,567, i = 4 gives 1,234,567, and i = 1 stops before a leading comma.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
  return digits;
}

std::string HexText::QuoteBounded(std::string_view text) {
  if (text.size() <= kQuoteLimit) return Quote(text);
  // Cutting before escaping means that no \xNN is split.
  std::string quoted = Quote(text.substr(0, kQuotePrefix));
  quoted.insert(quoted.size() - 1, "\u2026");
  return quoted + " (" + Grouped(text.size()) + " bytes)";
}

namespace {

// The message of an Error: the token, bounded, then what is wrong. A long
// token's quote may not reach the fault, so its message says where it is.
[[noreturn]] void Fail(std::string_view token, std::size_t at, const std::string& what) {
  std::string message = HexText::QuoteBounded(token) + ": " + what;
  // `at` counts from 0, the message from 1.
  if (token.size() > HexText::kQuoteLimit) message += " (at byte " + HexText::Grouped(at + 1) + ")";
  throw HexText::Error(std::string(token), message);
}

}  // namespace

// Appends pairs as they complete and cuts `bytes` back to its old length before each throw, so a
// failed token leaves the caller's data as it was. With "01:3", 01 is appended, the lone 3 is
// found at the end, and 01 is removed again.
void HexText::ParseToken(std::string_view token, std::vector<std::uint8_t>& bytes) {
  const std::size_t before = bytes.size();
  std::size_t groupLength = 0;  // digits since the last separator
  bool afterSeparator = false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (IsSeparator(c)) {
      // Catches a leading separator and two in a row.
      if (groupLength == 0) {
        bytes.resize(before);
        Fail(token, i, "a separator must stand between two hex pairs");
      }
      if (groupLength % 2 != 0) {
        bytes.resize(before);
        Fail(token, i, "odd number of hex digits");
      }
      groupLength = 0;
      afterSeparator = true;
      continue;
    }
    const int digit = DigitValue(c);
    if (digit < 0) {
      bytes.resize(before);
      Fail(token, i, "'" + Escaped(c) + "' is not a hex digit");
    }
    ++groupLength;
    if (groupLength % 2 == 0) {
      // The second digit of a pair: the first is the character before it.
      bytes.push_back(static_cast<std::uint8_t>(DigitValue(token[i - 1]) * 16 + digit));
    }
  }
  if (groupLength % 2 != 0) {
    bytes.resize(before);
    Fail(token, token.size() - 1, "odd number of hex digits");
  }
  // Catches a trailing separator as in "01-". The flag tells this from an empty token, which is
  // allowed.
  if (afterSeparator && groupLength == 0) {
    bytes.resize(before);
    Fail(token, token.size() - 1, "a separator must stand between two hex pairs");
  }
}

std::vector<std::uint8_t> HexText::Parse(std::span<const std::string> tokens) {
  std::vector<std::uint8_t> bytes;
  std::size_t digits = 0;
  // Separators are counted as well, so the reservation may be too large but never too small.
  for (const std::string& token : tokens) digits += token.size();
  bytes.reserve(digits / 2);
  for (const std::string& token : tokens) ParseToken(token, bytes);
  return bytes;
}

std::vector<std::string> HexText::SplitLine(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsAsciiSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsAsciiSpace(line[i])) ++i;
    // False when trailing white space has used up the line, which would otherwise add an empty
    // token.
    if (i > start) tokens.emplace_back(line.substr(start, i - start));
  }
  return tokens;
}

std::string HexText::Format(std::span<const std::uint8_t> bytes) {
  using Valdra::Common::Toolkit::ByteDomain::ByteArray;
  using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
  std::string text = ByteArrayHelper::ToHexText(ByteArray(bytes));
  std::replace(text.begin(), text.end(), '-', ' ');
  return text;
}

}  // namespace ValdraFrame
