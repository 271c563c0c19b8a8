// HexText: the hexadecimal byte text that valdra-frame reads and writes.
//
// Input: each token is a run of hex pairs, written together ("0103") or with
// '-' or ':' between pairs ("01-03", "01:03"); digits of either case. A line
// of input is split into tokens at ASCII white space. Output: uppercase pairs
// separated by single spaces ("01 03 84 0A").
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ValdraFrame {

class HexText {
 public:
  HexText() = delete;

  // Error: a token that is not hex pairs. Token() is the offending token as
  // given; what() is a one-line message naming it as QuoteBounded does
  // (control and non-ASCII characters shown as \xNN, so it is safe to print
  // to a terminal, and a long token shown by its start, its length and the
  // place of the fault, so the message stays short).
  class Error : public std::runtime_error {
   public:
    Error(std::string token, const std::string& message);
    const std::string& Token() const noexcept { return token_; }

   private:
    std::string token_;
  };

  // Parse: the bytes of all tokens, in order. Throws Error naming the first
  // token that has a character other than a hex digit or separator, an odd
  // number of digits between separators, or a separator not between two
  // pairs. An empty token gives no bytes. Cost: O(total length).
  static std::vector<std::uint8_t> Parse(std::span<const std::string> tokens);

  // ParseToken: the bytes of one token, appended to `bytes`; throws as Parse.
  static void ParseToken(std::string_view token, std::vector<std::uint8_t>& bytes);

  // SplitLine: the tokens of a line, split at ASCII white space (space, \t,
  // \n, \v, \f, \r); none for a blank line.
  static std::vector<std::string> SplitLine(std::string_view line);

  // Format: the bytes as uppercase pairs separated by single spaces.
  static std::string Format(std::span<const std::uint8_t> bytes);

  // Quote: `text` in double quotes with control, quote, backslash and
  // non-ASCII bytes written as \xNN, for messages.
  static std::string Quote(std::string_view text);

  // QuoteBounded: Quote(text) for a text of at most kQuoteLimit bytes;
  // otherwise the quoted first kQuotePrefix bytes with "…" before the closing
  // quote and the length after it, e.g. "00000000…" (10,000,001 bytes).
  // Cost: O(kQuoteLimit), whatever the length of `text`.
  static std::string QuoteBounded(std::string_view text);
  static constexpr std::size_t kQuoteLimit = 48;
  static constexpr std::size_t kQuotePrefix = 32;

  // Grouped: `n` in decimal with ',' between groups of three ("10,000,001").
  static std::string Grouped(std::size_t n);
};

}  // namespace ValdraFrame
