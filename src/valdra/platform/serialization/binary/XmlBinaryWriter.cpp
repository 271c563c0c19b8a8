/*
 * Encodes elements, attributes and values as .NET Binary XML records appended to one string. A
 * start tag accepts namespaces and attributes until the first content is written, and closing the
 * root ends the document for further elements. Names go through Lookup, which prefers a dictionary
 * id to characters, and text goes through WriteTextRecord, which looks for a compact typed record.
 * The offset of the latest text record is remembered in lastText_, so that an end tag directly
 * after it can be folded into that record; whatever else is written in between has to clear it.
 */
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/serialization/binary/internal/BinaryCursor.h"
#include "valdra/platform/serialization/binary/internal/BinaryRecords.h"
#include "valdra/platform/serialization/binary/internal/BinaryValueText.h"
#include "valdra/platform/serialization/binary/internal/StaticDictionary.h"
#include "valdra/platform/serialization/binary/internal/TextRecoder.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

namespace Record = internal::Record;
using internal::AppendMultiByteInt31;
using internal::BinaryValueText;
using internal::StaticDictionary;
using Serialization::internal::XmlText;

namespace {

// A name or namespace as the writer will send it: a dictionary id or the
// characters.
struct StringRef {
  // When set, the id is written and Text is not.
  std::optional<std::uint32_t> Id;
  std::string_view Text;
};

// Tries the static dictionary, then the session, then falls back to the characters. A static entry
// serves for a name only if the dictionary marks it as one. The result merely views `value`, so it
// must be used while the caller's string lives.
StringRef Lookup(std::string_view value, bool isName, XmlBinaryWriterSession* session) {
  if (const auto id = StaticDictionary::Find(value); id && (!isName || StaticDictionary::IsName(*id))) {
    return {id, value};
  }
  if (session != nullptr) {
    if (const auto id = session->TryAdd(value)) return {id, value};
  }
  return {std::nullopt, value};
}

void AppendString(std::string& out, std::string_view value) {
  AppendMultiByteInt31(out, static_cast<std::uint32_t>(value.size()));
  out += value;
}

// The record type written before this must have been chosen by the same test of Id, since it alone
// tells a reader whether an id or a length follows.
void AppendRef(std::string& out, const StringRef& ref) {
  if (ref.Id) {
    AppendMultiByteInt31(out, *ref.Id);
  } else {
    AppendString(out, ref.Text);
  }
}

// Writes exactly the width of T, so callers cast to the width of the record first: a std::uint8_t
// adds one byte, a std::int32_t four.
template <class T>
void AppendFixed(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Prefixes a to z have record types of their own, which carry the prefix without spending bytes on
// it.
bool IsLetterPrefix(std::string_view prefix) { return prefix.size() == 1 && prefix[0] >= 'a' && prefix[0] <= 'z'; }

void CheckName(std::string_view name, const char* what) {
  // "xmlns" is well formed as a name but reserved for namespace declarations, so it is refused
  // separately.
  if (name == "xmlns" || !XmlText::IsNcName(name)) {
    throw ArgumentException(std::string("The ") + what + " \"" + XmlText::Excerpt(name) + "\" is not an XML name.");
  }
}

// A text that reads as a number only in positional notation of few digits:
// one that every .NET reader formats back the same way.
bool IsShortDecimal(std::string_view text, std::size_t maxDigits) {
  // "-12.50" has four digits and a point and passes up to that limit; "12" has no point, "1e5"
  // stops at 'e', and a second point is refused like any other character.
  std::size_t at = text.starts_with('-') ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '.' && !point) {
      point = true;
    } else if (text[at] >= '0' && text[at] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return point && digits > 0 && digits <= maxDigits;
}

}  // namespace

// The first content ends the start tag, after which attributes and namespaces are refused.
void XmlBinaryWriter::BeginContent() {
  if (state_ == State::StartTag) state_ = State::Content;
  if (state_ != State::Content) throw InvalidOperationException("Content can only be written inside an element.");
}

void XmlBinaryWriter::WriteStartElement(std::string_view prefix, std::string_view localName) {
  CheckName(localName, "element name");
  if (!prefix.empty()) CheckName(prefix, "prefix");
  if (state_ == State::Done) throw InvalidOperationException("The document already has its root element.");
  if (state_ == State::StartTag) state_ = State::Content;
  // Otherwise, closing an empty child would fold its end into text its parent wrote before it.
  lastText_ = std::string::npos;
  // Looked up after all the checks because this can add the name to the session; a refused call
  // leaves the session as it was.
  const StringRef name = Lookup(localName, true, session_);
  if (prefix.empty()) {
    out_ += static_cast<char>(name.Id ? Record::ShortDictionaryElement : Record::ShortElement);
  } else if (IsLetterPrefix(prefix)) {
    // The letter's index is added to the first record type of the range: prefix "s" adds 18.
    const auto letter = static_cast<std::uint8_t>(prefix[0] - 'a');
    out_ += static_cast<char>((name.Id ? Record::PrefixDictionaryElementA : Record::PrefixElementA) + letter);
  } else {
    out_ += static_cast<char>(name.Id ? Record::DictionaryElement : Record::Element);
    AppendString(out_, prefix);
  }
  AppendRef(out_, name);
  ++depth_;
  state_ = State::StartTag;
}

void XmlBinaryWriter::WriteXmlnsAttribute(std::string_view prefix, std::string_view ns) {
  if (state_ != State::StartTag) throw InvalidOperationException("A namespace is declared only in a start tag.");
  if (!prefix.empty()) CheckName(prefix, "prefix");
  // Not asked for as a name, so any static entry with this text will do.
  const StringRef value = Lookup(ns, false, session_);
  if (prefix.empty()) {
    out_ += static_cast<char>(value.Id ? Record::ShortDictionaryXmlnsAttribute : Record::ShortXmlnsAttribute);
  } else {
    out_ += static_cast<char>(value.Id ? Record::DictionaryXmlnsAttribute : Record::XmlnsAttribute);
    AppendString(out_, prefix);
  }
  AppendRef(out_, value);
}

void XmlBinaryWriter::WriteAttributeString(std::string_view prefix, std::string_view localName,
                                           std::string_view value) {
  if (state_ != State::StartTag) throw InvalidOperationException("An attribute is written only in a start tag.");
  CheckName(localName, "attribute name");
  if (!prefix.empty()) CheckName(prefix, "prefix");
  const StringRef name = Lookup(localName, true, session_);
  if (prefix.empty()) {
    out_ += static_cast<char>(name.Id ? Record::ShortDictionaryAttribute : Record::ShortAttribute);
  } else if (IsLetterPrefix(prefix)) {
    const auto letter = static_cast<std::uint8_t>(prefix[0] - 'a');
    out_ += static_cast<char>((name.Id ? Record::PrefixDictionaryAttributeA : Record::PrefixAttributeA) + letter);
  } else {
    out_ += static_cast<char>(name.Id ? Record::DictionaryAttribute : Record::Attribute);
    AppendString(out_, prefix);
  }
  AppendRef(out_, name);
  // Keeps the value's record out of lastText_: an attribute's text must not take on the end of the
  // element.
  inAttribute_ = true;
  // An empty value still writes a record, as an attribute must be followed by its value.
  WriteTextRecord(value, true);
  inAttribute_ = false;
}

// Each text record type has a twin, one higher, that also ends the element, so setting the low bit
// of the type byte saves a separate record. In <a><b>7</b></a> the end of b is folded into the 7;
// lastText_ is then cleared, so the end of a gets its own record.
void XmlBinaryWriter::WriteEndElement() {
  if (depth_ == 0) throw InvalidOperationException("No element is open.");
  if (lastText_ != std::string::npos) {
    out_[lastText_] = static_cast<char>(out_[lastText_] | 1);
  } else {
    out_ += static_cast<char>(Record::EndElement);
  }
  lastText_ = std::string::npos;
  --depth_;
  state_ = depth_ == 0 ? State::Done : State::Content;
}

void XmlBinaryWriter::WriteComment(std::string_view text) {
  if (text.find("--") != std::string_view::npos || text.ends_with('-')) {
    throw ArgumentException("A comment cannot hold \"--\" or end with '-'.");
  }
  // BeginContent is not used here, because a comment may also stand before or after the root
  // element.
  if (state_ == State::StartTag) state_ = State::Content;
  lastText_ = std::string::npos;
  out_ += static_cast<char>(Record::Comment);
  AppendString(out_, text);
}

// Empty text writes no record but still ends the start tag.
void XmlBinaryWriter::WriteString(std::string_view text) {
  BeginContent();
  if (text.empty()) return;
  WriteTextRecord(text, true);
}

// Differs from WriteString in that the text is never typed: "42" stays two characters.
void XmlBinaryWriter::WriteChars(std::string_view text) {
  BeginContent();
  if (text.empty()) return;
  WriteTextRecord(text, false);
}

// The position must be that of the record's type byte, since WriteEndElement changes that byte. It
// is an offset because the buffer may move as it grows.
void XmlBinaryWriter::MarkText(std::size_t position) { lastText_ = inAttribute_ ? std::string::npos : position; }

// The length is in bytes of UTF-8 and picks the narrowest size field: 255 bytes fit Chars8Text,
// 256 need Chars16Text, 65,536 need Chars32Text.
void XmlBinaryWriter::WriteCharsRecord(std::string_view text) {
  const std::size_t at = out_.size();
  if (text.size() <= 0xFF) {
    out_ += static_cast<char>(Record::Chars8Text);
    AppendFixed(out_, static_cast<std::uint8_t>(text.size()));
  } else if (text.size() <= 0xFFFF) {
    out_ += static_cast<char>(Record::Chars16Text);
    AppendFixed(out_, static_cast<std::uint16_t>(text.size()));
  } else {
    out_ += static_cast<char>(Record::Chars32Text);
    AppendFixed(out_, static_cast<std::int32_t>(text.size()));
  }
  out_ += text;
  MarkText(at);
}

// Tries the forms in turn and takes the first that fits. An attempt writes only after its parse
// has succeeded, so a failed one leaves the output untouched for the next, down to plain
// characters at the end.
void XmlBinaryWriter::WriteTextRecord(std::string_view text, bool typed) {
  const std::size_t at = out_.size();
  const auto record = [&](std::uint8_t type) {
    out_ += static_cast<char>(type);
    MarkText(at);
  };
  if (text.empty()) return record(Record::EmptyText);
  if (!typed) return WriteCharsRecord(text);
  // Tested before the integers, because these records need no payload while an Int8Text takes a
  // further byte.
  if (text == "0") return record(Record::ZeroText);
  if (text == "1") return record(Record::OneText);
  if (text == "false") return record(Record::FalseText);
  if (text == "true") return record(Record::TrueText);
  const char first = text.front();
  if ((first >= '0' && first <= '9') || first == '-') {
    // Takes the narrowest width that holds the value: 127 is an Int8Text, 128 an Int16Text, 40000
    // an Int32Text.
    if (const auto value = BinaryValueText::ParseInt64(text)) {
      if (*value >= std::numeric_limits<std::int8_t>::min() && *value <= std::numeric_limits<std::int8_t>::max()) {
        record(Record::Int8Text);
        return AppendFixed(out_, static_cast<std::int8_t>(*value));
      }
      if (*value >= std::numeric_limits<std::int16_t>::min() && *value <= std::numeric_limits<std::int16_t>::max()) {
        record(Record::Int16Text);
        return AppendFixed(out_, static_cast<std::int16_t>(*value));
      }
      if (*value >= std::numeric_limits<std::int32_t>::min() && *value <= std::numeric_limits<std::int32_t>::max()) {
        record(Record::Int32Text);
        return AppendFixed(out_, static_cast<std::int32_t>(*value));
      }
      record(Record::Int64Text);
      return AppendFixed(out_, *value);
    }
    // Serves values above the signed range, such as 18446744073709551615.
    if (const auto value = BinaryValueText::ParseUInt64(text)) {
      record(Record::UInt64Text);
      return AppendFixed(out_, *value);
    }
    // "3.25" has three digits and is tried as a float; "1234.567891" has ten, so only the double
    // below is tried.
    if (IsShortDecimal(text, 7)) {
      if (const auto value = BinaryValueText::ParseFloat(text)) {
        record(Record::FloatText);
        return AppendFixed(out_, *value);
      }
    }
    if (IsShortDecimal(text, 15)) {
      if (const auto value = BinaryValueText::ParseDouble(text)) {
        record(Record::DoubleText);
        return AppendFixed(out_, *value);
      }
    }
    // The length is tested first, which keeps text[4] in bounds. "2024-05-01T10:20:30" is exactly
    // 19 characters long.
    if (text.size() >= 19 && text[4] == '-') {
      if (const auto value = BinaryValueText::ParseDateTime(text)) {
        record(Record::DateTimeText);
        return AppendFixed(out_, *value);
      }
    }
  }
  // Stands outside the block for digits because "P1D" starts with a letter; "-P1D" passes through
  // that block first and arrives here when no number matches.
  if (first == 'P' || (first == '-' && text.size() > 1 && text[1] == 'P')) {
    if (const auto value = BinaryValueText::ParseTimeSpan(text)) {
      record(Record::TimeSpanText);
      return AppendFixed(out_, *value);
    }
  }
  if (text.size() == 36) {
    if (const auto guid = BinaryValueText::ParseGuid(text)) {
      record(Record::UuidText);
      out_.append(reinterpret_cast<const char*>(guid->data()), guid->size());
      return;
    }
  }
  // The marker is 9 characters and the GUID 36, hence 45 in all and the cut at 9.
  if (text.size() == 45 && text.starts_with("urn:uuid:")) {
    if (const auto guid = BinaryValueText::ParseGuid(text.substr(9))) {
      record(Record::UniqueIdText);
      out_.append(reinterpret_cast<const char*>(guid->data()), guid->size());
      return;
    }
  }
  // Asks the static dictionary directly rather than Lookup, so values never add strings to the
  // session.
  if (const auto id = StaticDictionary::Find(text)) {
    record(Record::DictionaryText);
    return AppendMultiByteInt31(out_, *id);
  }
  // A one-letter prefix, a colon and a dictionary name are sent as the letter's index and the id:
  // "s:" gives 18. The size test guarantees at least one character after the colon.
  if (text.size() >= 3 && text[1] == ':' && first >= 'a' && first <= 'z') {
    if (const auto id = StaticDictionary::Find(text.substr(2)); id && StaticDictionary::IsName(*id)) {
      record(Record::QNameDictionaryText);
      out_ += static_cast<char>(first - 'a');
      return AppendMultiByteInt31(out_, *id);
    }
  }
  // Base64 of some length that is not a plain word: words stay characters.
  if (text.size() >= 12 && std::any_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
      })) {
    if (const auto bytes = BinaryValueText::ParseBase64(text)) {
      if (bytes->size() <= 0xFF) {
        record(Record::Bytes8Text);
        AppendFixed(out_, static_cast<std::uint8_t>(bytes->size()));
      } else if (bytes->size() <= 0xFFFF) {
        record(Record::Bytes16Text);
        AppendFixed(out_, static_cast<std::uint16_t>(bytes->size()));
      } else {
        record(Record::Bytes32Text);
        AppendFixed(out_, static_cast<std::int32_t>(bytes->size()));
      }
      out_ += *bytes;
      return;
    }
  }
  WriteCharsRecord(text);
}

void XmlBinaryWriter::WriteValue(bool value) {
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(value ? Record::TrueText : Record::FalseText);
  MarkText(at);
}

// Goes through the text form to share the choice of the narrowest record: 1 becomes OneText and
// 300 an Int16Text.
void XmlBinaryWriter::WriteValue(std::int64_t value) {
  BeginContent();
  std::string text;
  BinaryValueText::AppendInt64(text, value);
  WriteTextRecord(text, true);
}

void XmlBinaryWriter::WriteValue(std::uint64_t value) {
  BeginContent();
  // Values that fit the signed range take that overload and its narrow records; only larger ones
  // need UInt64Text.
  if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return WriteValue(static_cast<std::int64_t>(value));
  }
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::UInt64Text);
  AppendFixed(out_, value);
  MarkText(at);
}

void XmlBinaryWriter::WriteValue(float value) {
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::FloatText);
  AppendFixed(out_, value);
  MarkText(at);
}

// 0.5 survives the trip through float and takes four bytes; 0.1 does not and takes eight. A NaN is
// unequal to itself, so it is written as a double.
void XmlBinaryWriter::WriteValue(double value) {
  BeginContent();
  const std::size_t at = out_.size();
  // .NET writes a double that is a float exactly as a float.
  if (static_cast<double>(static_cast<float>(value)) == value) {
    out_ += static_cast<char>(Record::FloatText);
    AppendFixed(out_, static_cast<float>(value));
  } else {
    out_ += static_cast<char>(Record::DoubleText);
    AppendFixed(out_, value);
  }
  MarkText(at);
}

void XmlBinaryWriter::WriteDateTime(std::uint64_t ticks, DateTimeKind kind) {
  // Checked before BeginContent, so a refused date leaves an open start tag as it was.
  if (ticks >= BinaryValueText::MaxDateTimeTicks) {
    throw ArgumentOutOfRangeException("ticks", "The date is past the year 9999.");
  }
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::DateTimeText);
  // The kind occupies the top two bits, above the ticks; kind 1 sets bit 62.
  AppendFixed(out_, ticks | (static_cast<std::uint64_t>(kind) << 62));
  MarkText(at);
}

void XmlBinaryWriter::WriteTimeSpan(std::int64_t ticks) {
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::TimeSpanText);
  AppendFixed(out_, ticks);
  MarkText(at);
}

// The bytes go out in the order given, so the caller supplies them in wire order.
void XmlBinaryWriter::WriteGuid(const std::array<std::uint8_t, 16>& bytes) {
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::UuidText);
  out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  MarkText(at);
}

void XmlBinaryWriter::WriteUniqueId(const std::array<std::uint8_t, 16>& bytes) {
  BeginContent();
  const std::size_t at = out_.size();
  out_ += static_cast<char>(Record::UniqueIdText);
  out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  MarkText(at);
}

// Empty input still writes a record, of length 0, unlike WriteString.
void XmlBinaryWriter::WriteBase64(std::string_view bytes) {
  BeginContent();
  const std::size_t at = out_.size();
  if (bytes.size() <= 0xFF) {
    out_ += static_cast<char>(Record::Bytes8Text);
    AppendFixed(out_, static_cast<std::uint8_t>(bytes.size()));
  } else if (bytes.size() <= 0xFFFF) {
    out_ += static_cast<char>(Record::Bytes16Text);
    AppendFixed(out_, static_cast<std::uint16_t>(bytes.size()));
  } else {
    out_ += static_cast<char>(Record::Bytes32Text);
    AppendFixed(out_, static_cast<std::int32_t>(bytes.size()));
  }
  out_ += bytes;
  MarkText(at);
}

// Writes the array record, one sample element with its end, the type of the items and their count.
// The caller must then append exactly `count` raw values of that type.
void XmlBinaryWriter::WriteArrayHead(std::string_view prefix, std::string_view localName, std::uint8_t valueType,
                                     std::size_t count) {
  if (depth_ == 0) throw InvalidOperationException("An array is written inside an element.");
  BeginContent();
  lastText_ = std::string::npos;
  out_ += static_cast<char>(Record::Array);
  WriteStartElement(prefix, localName);
  out_ += static_cast<char>(Record::EndElement);
  // Undoes the step WriteStartElement took, as the sample element was closed by hand above; the
  // array leaves the writer inside the same parent.
  --depth_;
  state_ = State::Content;
  out_ += static_cast<char>(valueType);
  AppendMultiByteInt31(out_, static_cast<std::uint32_t>(count));
}

void XmlBinaryWriter::WriteArray(std::string_view prefix, std::string_view localName,
                                 std::span<const std::int32_t> values) {
  // Returns before the head, so an empty array leaves no trace and an open start tag still takes
  // attributes.
  if (values.empty()) return;
  // The type is the twin that ends an element, since each item stands for a whole element. The
  // items carry no type byte: three values add 12 bytes.
  WriteArrayHead(prefix, localName, Record::Int32Text + 1, values.size());
  for (const std::int32_t value : values) AppendFixed(out_, value);
}

void XmlBinaryWriter::WriteArray(std::string_view prefix, std::string_view localName,
                                 std::span<const std::int64_t> values) {
  if (values.empty()) return;
  WriteArrayHead(prefix, localName, Record::Int64Text + 1, values.size());
  for (const std::int64_t value : values) AppendFixed(out_, value);
}

void XmlBinaryWriter::WriteArray(std::string_view prefix, std::string_view localName,
                                 std::span<const double> values) {
  if (values.empty()) return;
  WriteArrayHead(prefix, localName, Record::DoubleText + 1, values.size());
  // Not narrowed to float as WriteValue does, because all items share the one width the head
  // declares.
  for (const double value : values) AppendFixed(out_, value);
}

// The first pass reads the whole document only for the errors it raises, and its tree is dropped.
// Running it before the recoding means that a document refused there adds no strings to the
// session.
std::string XmlBinaryWriter::FromText(std::string_view xml, XmlBinaryWriterSession* session,
                                      const XmlReaderQuotas& quotas) {
  (void)Serialization::internal::XmlTreeReader::Read(xml, quotas);
  return internal::TextRecoder::Recode(xml, session);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
