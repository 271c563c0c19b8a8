/*
 * Converts between raw characters and their XML form, in both directions, and classifies
 * characters on the way. Writing goes through AppendEscaped, which copies plain runs whole and
 * replaces what cannot stand as it is; reading goes through DecodeReferences, which throws instead
 * of replacing. DecodeUtf8 is the common base for bytes of 0x80 and above: it moves the caller's
 * index forward even on failure, so the scanning loops that use it cannot stall. No state is kept
 * between calls; results go to the caller's string or the return value.
 */
#include "valdra/platform/serialization/internal/XmlText.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using ServiceModel::XmlReadException;

namespace {

bool IsContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// The colon is left out on purpose: names are checked as NCNames, where a colon may only separate
// prefix and local part.
bool IsNameStartChar(char32_t c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) noexcept {
  return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Printable ASCII that stands for itself in text and in attribute values:
// everything from 0x20 to 0x7F but '"', '&', '<' and '>'.
constexpr bool IsPlain(unsigned char byte) noexcept {
  return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '&' && byte != '<' && byte != '>';
}

// Whether the eight bytes at `bytes` are all plain, a word at a time: no
// high bit, none below 0x20, and none equal to one of the four characters
// (a byte equal to c is a zero byte of word ^ c).
bool IsPlainWord(const char* bytes) noexcept {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  constexpr std::uint64_t below = 0x2020202020202020ULL;
  // Setting each byte's high bit before subtracting 0x20 keeps a borrow from crossing into the
  // next byte. 0x1F becomes 0x9F - 0x20 = 0x7F, which loses the high bit and fails; 0x20 becomes
  // 0xA0 - 0x20 = 0x80 and passes.
  if ((word & high) != 0 || (((word | high) - below) & high) != high) return false;
  // A borrow can wrongly flag a 0x01 byte, but only above a byte that really is zero, so the
  // answer for the whole word is still exact.
  const auto hasZeroByte = [](std::uint64_t v) { return ((v - ones) & ~v & high) != 0; };
  return !hasZeroByte(word ^ (ones * '"')) && !hasZeroByte(word ^ (ones * '&')) && !hasZeroByte(word ^ (ones * '<')) &&
         !hasZeroByte(word ^ (ones * '>'));
}

// Appends to out without clearing it. The reserve covers only the unescaped length; references
// such as &amp; make the string grow further.
void AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  out.reserve(out.size() + text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    // Runs of plain bytes, the bulk of what the library writes (names,
    // namespaces, numbers, messages), go in one append.
    const std::size_t run = index;
    while (text.size() - index >= 8 && IsPlainWord(text.data() + index)) index += 8;
    while (index < text.size() && IsPlain(static_cast<unsigned char>(text[index]))) ++index;
    if (index != run) out.append(text.data() + run, index - run);
    if (index == text.size()) break;
    const unsigned char byte = static_cast<unsigned char>(text[index]);
    if (byte >= 0x80) {
      const std::size_t start = index;
      const char32_t c = XmlText::DecodeUtf8(text, index);
      // Two different failures end here: ill-formed bytes, and well-formed characters outside the
      // Char production, such as U+FFFE. DecodeUtf8 has already moved index past the bad bytes, so
      // each ill-formed subpart yields one replacement character.
      if (c == XmlText::Invalid || !XmlText::IsXmlChar(c)) {
        XmlText::AppendUtf8(out, XmlText::ReplacementCharacter);
      } else {
        out.append(text.substr(start, index - start));
      }
      continue;
    }
    ++index;
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      case '"':
        out += inAttribute ? "&quot;" : "\"";
        break;
      case '\n':
        out += inAttribute ? "&#xA;" : "\n";
        break;
      case '\t':
        out += inAttribute ? "&#x9;" : "\t";
        break;
      default:
        if (byte < 0x20) {
          XmlText::AppendUtf8(out, XmlText::ReplacementCharacter);
        } else {
          out += static_cast<char>(byte);
        }
    }
  }
}

char32_t DecodeCharacterReference(std::string_view body) noexcept {
  // body is what stands between "&#" and ";".
  int base = 10;
  if (!body.empty() && body.front() == 'x') {
    base = 16;
    body.remove_prefix(1);
  }
  // At most eight digits are taken, so even xFFFFFFFF fits the 32-bit value. Only a lower-case x
  // selects hexadecimal; "X41" is parsed as decimal and fails at its first character.
  if (body.empty() || body.size() > 8) return XmlText::Invalid;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value, base);
  // The whole body must be consumed: from_chars stops quietly at the first non-digit, so "12z"
  // would otherwise pass as 12.
  if (error != std::errc() || end != body.data() + body.size()) return XmlText::Invalid;
  const char32_t c = static_cast<char32_t>(value);
  return XmlText::IsXmlChar(c) ? c : XmlText::Invalid;
}

}  // namespace

// The caller must ensure index < text.size(), since the lead byte is read unchecked.
char32_t XmlText::DecodeUtf8(std::string_view text, std::size_t& index) noexcept {
  const unsigned char lead = static_cast<unsigned char>(text[index]);
  if (lead < 0x80) {
    ++index;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are excluded because they could only encode values below 0x80, which fit in one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    // The second byte's range shuts out overlong forms: E0 9F BF would give U+07FF, which fits in
    // two bytes. The 0x90 bound after 0xF0 does the same for values below U+10000.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    ++index;
    return Invalid;
  }
  ++index;
  for (std::size_t i = 1; i < length; ++i) {
    if (index >= text.size()) return Invalid;
    const unsigned char byte = static_cast<unsigned char>(text[index]);
    // The offending byte is not consumed, so the next call starts on it. In E2 82 41 the first two
    // bytes give one Invalid and the 'A' survives.
    if (i == 1 ? (byte < low || byte > high) : !IsContinuation(byte)) return Invalid;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3F);
    ++index;
  }
  return value;
}

// Does not validate c; the caller must pass a code point that may be encoded. U+20AC takes the
// three-byte branch and becomes E2 82 AC.
void XmlText::AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool XmlText::IsXmlChar(char32_t c) noexcept {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

bool XmlText::IsNcName(std::string_view name) noexcept {
  if (name.empty()) return false;
  std::size_t index = 0;
  // The usual name, all ASCII letters, digits, '_', '-' and '.', is checked
  // by table before the general loop (which takes over at the first other
  // byte, as the first byte's rules are the same in both).
  static constexpr auto ascii = [] {
    // Bit 1 marks a byte that may start a name, bit 2 one that may follow. Letters and '_' have
    // both, hence 3; digits, '-' and '.' have only the second.
    std::array<unsigned char, 128> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = 3;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = 3;
    table['_'] = 3;
    for (int c = '0'; c <= '9'; ++c) table[c] = 2;
    table['-'] = 2;
    table['.'] = 2;
    return table;
  }();
  const auto asciiClass = [&](std::size_t at) {
    const unsigned char byte = static_cast<unsigned char>(name[at]);
    return byte < 0x80 ? ascii[byte] : 0;
  };
  if ((asciiClass(0) & 1) != 0) {
    index = 1;
    while (index < name.size() && (asciiClass(index) & 2) != 0) ++index;
    if (index == name.size()) return true;
  }
  // If the table pass accepted a first byte, index is at least 1 and the looser rules for
  // following characters apply. Otherwise index is still 0, so a leading digit or '-' is refused
  // below.
  bool first = index == 0;
  while (index < name.size()) {
    const unsigned char byte = static_cast<unsigned char>(name[index]);
    if (byte < 0x80) {
      // The common, ASCII case without decoding.
      const bool start = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_';
      if (!(start || (!first && ((byte >= '0' && byte <= '9') || byte == '-' || byte == '.')))) return false;
      ++index;
      first = false;
      continue;
    }
    const char32_t c = DecodeUtf8(name, index);
    if (c == Invalid || c == ':') return false;
    if (first ? !IsNameStartChar(c) : !IsNameChar(c)) return false;
    first = false;
  }
  return true;
}

bool XmlText::IsWhitespace(std::string_view text) noexcept {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

std::string_view XmlText::Trim(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  // Without this return, text of only white space would pass npos to substr as a start position,
  // which throws, and this function is noexcept.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\n\r");
  return text.substr(first, last - first + 1);
}

std::string XmlText::Excerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // text[end] is the first byte to be cut. While it is a continuation byte the cut would split a
  // character, so end moves back: a three-byte character at 63 to 65 with limit 64 gives end 63.
  // The dots come on top of the limit.
  std::size_t end = limit;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return std::string(text.substr(0, end)) + "...";
}

std::size_t XmlText::FindInvalid(std::string_view text) noexcept {
  std::size_t index = 0;
  while (index < text.size()) {
    // Eight bytes at a time while they are printable ASCII (0x20 to 0x7F):
    // no byte has its high bit set, and none is below 0x20.
    while (text.size() - index >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + index, 8);
      constexpr std::uint64_t high = 0x8080808080808080ULL;
      constexpr std::uint64_t below = 0x2020202020202020ULL;
      // The same borrow-free test as in IsPlainWord, without the markup characters, which are
      // valid here. On failure the byte-wise code below handles one character, then the word loop
      // is tried again.
      if ((word & high) != 0 || (((word | high) - below) & high) != high) break;
      index += 8;
    }
    if (index >= text.size()) break;
    const unsigned char byte = static_cast<unsigned char>(text[index]);
    if (byte >= 0x20 && byte < 0x80) {
      ++index;
      continue;
    }
    const std::size_t start = index;
    const char32_t c = DecodeUtf8(text, index);
    // Returns start, not index, because DecodeUtf8 has already moved index beyond the offending
    // sequence.
    if (c == Invalid || !IsXmlChar(c)) return start;
  }
  return std::string_view::npos;
}

void XmlText::AppendEscapedText(std::string& out, std::string_view text) { AppendEscaped(out, text, false); }

void XmlText::AppendEscapedAttribute(std::string& out, std::string_view text) { AppendEscaped(out, text, true); }

std::string XmlText::DecodeReferences(std::string_view raw, bool inAttribute, std::int64_t offset) {
  // These checks look at the raw text, before decoding, so "&lt;" in an attribute or "]]&gt;" in
  // text is accepted.
  if (inAttribute) {
    if (raw.find('<') != std::string_view::npos) {
      throw XmlReadException("An attribute value contains '<'.", offset);
    }
  } else if (raw.find("]]>") != std::string_view::npos) {
    throw XmlReadException("Character data contains \"]]>\".", offset);
  }
  std::size_t amp = raw.find('&');
  if (amp == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  std::size_t done = 0;
  while (amp != std::string_view::npos) {
    out.append(raw.substr(done, amp - done));
    // The nearest semicolon may lie far away: "a & b; c" yields the name " b", which is no NCName
    // and ends in the last throw below.
    const std::size_t semicolon = raw.find(';', amp + 1);
    if (semicolon == std::string_view::npos) {
      throw XmlReadException("A '&' does not start a reference.", offset);
    }
    const std::string_view name = raw.substr(amp + 1, semicolon - amp - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (!name.empty() && name.front() == '#') {
      const char32_t c = DecodeCharacterReference(name.substr(1));
      if (c == Invalid) {
        throw ServiceModel::XmlReadException(
            "The character reference \"&" + Excerpt(name, 16) + ";\" names no character XML can carry.", offset);
      }
      // DecodeCharacterReference returns only characters XML can carry, so nothing unencodable
      // reaches AppendUtf8.
      AppendUtf8(out, c);
    } else if (IsNcName(name)) {
      throw XmlReadException(
          "The entity \"&" + Excerpt(name) + ";\" is not defined; only the five predefined entities are read.", offset);
    } else {
      throw XmlReadException("A '&' does not start a reference.", offset);
    }
    // Scanning resumes after the semicolon in raw, never in out, so decoded characters are not
    // read again: "&amp;lt;" becomes the text "&lt;", not '<'.
    done = semicolon + 1;
    amp = raw.find('&', done);
  }
  out.append(raw.substr(done));
  return out;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
