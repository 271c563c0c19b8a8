// Helpers that spell binary XML documents in tests: hex bytes, strings with
// their length, raw characters.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace BinaryTestBytes {

// H("40 03"): the bytes given in hex, separated by spaces.
inline std::string H(std::string_view hex) {
  std::string out;
  std::istringstream in{std::string(hex)};
  std::string token;
  while (in >> token) out += static_cast<char>(std::stoul(token, nullptr, 16));
  return out;
}

// S("doc"): a string with its one-byte length, as names are written.
inline std::string S(std::string_view text) { return static_cast<char>(text.size()) + std::string(text); }

// R("doc"): the characters alone.
inline std::string R(std::string_view text) { return std::string(text); }

inline std::string Hex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    if (!out.empty()) out += ' ';
    out += Digits[static_cast<std::uint8_t>(c) >> 4];
    out += Digits[static_cast<std::uint8_t>(c) & 15];
  }
  return out;
}

}  // namespace BinaryTestBytes
