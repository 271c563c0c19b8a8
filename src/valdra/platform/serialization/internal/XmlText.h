// XmlText: the character-level rules of XML 1.0 that the wire layer's writer
// and reader share: UTF-8 decoding, the Char and Name productions, escaping
// as .NET's XmlDictionaryWriter escapes, and the strict decoding of
// character and entity references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

class XmlText {
 public:
  XmlText() = delete;

  static constexpr char32_t Invalid = 0xFFFFFFFF;
  static constexpr char32_t ReplacementCharacter = 0xFFFD;

  // DecodeUtf8: the code point starting at text[index], advancing index past
  // it. For an ill-formed sequence returns Invalid and advances past its
  // maximal subpart (at least one byte), as Unicode recommends for
  // replacement. Overlong forms, surrogates and values above U+10FFFF are
  // ill-formed.
  static char32_t DecodeUtf8(std::string_view text, std::size_t& index) noexcept;
  static void AppendUtf8(std::string& out, char32_t codePoint);

  // IsXmlChar: the Char production (tab, LF, CR, U+0020..U+D7FF,
  // U+E000..U+FFFD, U+10000..U+10FFFF).
  static bool IsXmlChar(char32_t c) noexcept;
  // IsNcName: a Name without colons, in valid UTF-8.
  static bool IsNcName(std::string_view name) noexcept;
  // IsWhitespace: only XML white space (space, tab, LF, CR), or empty.
  static bool IsWhitespace(std::string_view text) noexcept;
  // Trim: the text without leading and trailing XML white space.
  static std::string_view Trim(std::string_view text) noexcept;

  // Excerpt: `text` for an error message: at most `limit` bytes, cut at a
  // character boundary and marked with "..." when cut, so that a hostile
  // document cannot make a message as large as itself.
  static std::string Excerpt(std::string_view text, std::size_t limit = 64);

  // FindInvalid: the byte offset of the first ill-formed UTF-8 sequence or
  // character XML cannot carry, or npos when there is none. Cost O(n).
  static std::size_t FindInvalid(std::string_view text) noexcept;

  // AppendEscapedText: character data as .NET writes it: & < > as entities,
  // CR as &#xD; (so that it survives end-of-line handling), tab and LF as
  // they are. What XML 1.0 cannot carry at all (control characters, U+FFFE,
  // U+FFFF, ill-formed UTF-8) becomes U+FFFD, so that every reader accepts
  // the document. Cost O(n).
  static void AppendEscapedText(std::string& out, std::string_view text);
  // AppendEscapedAttribute: as above, inside a double-quoted attribute,
  // where " and tab, LF and CR are written as references too.
  static void AppendEscapedAttribute(std::string& out, std::string_view text);

  // DecodeReferences: raw character data (or an attribute value) with its
  // references replaced: the five predefined entities and decimal or
  // hexadecimal character references. Any other entity, a bare '&', a
  // reference to a character XML cannot carry, "]]>" in text and '<' in an
  // attribute raise XmlReadException at `offset`. Cost O(n).
  static std::string DecodeReferences(std::string_view raw, bool inAttribute, std::int64_t offset);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
