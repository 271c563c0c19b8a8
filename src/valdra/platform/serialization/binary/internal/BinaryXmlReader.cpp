/*
 * Decodes a .NET binary XML document into either XML text or an XmlNode tree. RecordParser walks
 * the records once, checks grammar, names and quotas, and drives a sink through Start, Text, End
 * and Comment; TextSink appends markup to a string, while TreeSink keeps a stack of frames and
 * turns chosen elements into data contracts. Prefixes are resolved and repeated attributes refused
 * in TreeSink alone. Names travel as views into the input bytes, the session or static tables, so
 * these must outlive the read. CheckQuotas has to run before parsing, and the tree is taken only
 * after Run returns.
 */
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cstdio>
#include <iterator>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/serialization/text/internal/DataContractXml.h"
#include "valdra/platform/serialization/binary/internal/BinaryCursor.h"
#include "valdra/platform/serialization/binary/internal/BinaryRecords.h"
#include "valdra/platform/serialization/binary/internal/BinaryValueText.h"
#include "valdra/platform/serialization/binary/internal/StaticDictionary.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

using Serialization::internal::DataContractXml;
using Serialization::internal::NamespaceScope;
using Serialization::internal::XmlAttributeNode;
using Serialization::internal::XmlNode;
using Serialization::internal::XmlText;
using ServiceModel::QuotaExceededException;
using ServiceModel::XmlReadException;

namespace {

constexpr std::string_view XmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view XmlnsNamespace = "http://www.w3.org/2000/xmlns/";
// The namespace in which TreeSink looks for the nil and type attributes of a data contract.
constexpr std::string_view XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view Soap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view Soap12Namespace = "http://www.w3.org/2003/05/soap-envelope";

// The prefixes of the Prefix* records, 'a' to 'z'.
constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
// The index must be 0 to 25: substr(26) would give an empty view and anything larger throws.
// Callers subtract the first code of a 26-letter range or check the byte first. The view points at
// static storage, so it may be kept.
std::string_view Letter(unsigned index) { return Letters.substr(index, 1); }

// Used for error messages; 10 gives "0x0A". Two hex digits with "0x" and the terminator take five
// of the eight bytes.
std::string Hex(std::uint8_t type) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", type);
  return buffer;
}

// One attribute or one namespace declaration, told apart by Xmlns, which decides whether Namespace
// or Value is filled. The value is an owned string because it may be formatted from a typed
// record, whereas the views point at bytes that already exist.
struct AttributeHead {
  bool Xmlns = false;
  std::string_view Prefix;
  std::string_view Local;
  // The namespace of a declaration.
  std::string_view Namespace;
  // The value of an attribute.
  std::string Value;
};

// A start tag as the parser hands it to a sink. The parser reuses a single instance, so a sink
// must copy whatever it needs beyond the Start call; the prefix and local name may be kept as
// views, but attribute values may not.
struct ElementHead {
  std::string_view Prefix;
  std::string_view Local;
  boost::container::small_vector<AttributeHead, 4> Attributes;
  std::size_t Position = 0;
  // The offset reported in errors, as OffsetOf gives it for the element's type byte.
  std::int64_t Offset = 0;
};

// The record grammar; the Sink builds what the caller asked for.
template <class Sink>
class RecordParser {
 public:
  // Quotas, session and sink are held by reference or pointer and must outlive the parser. The
  // session may be null, in which case an odd dictionary id is an error.
  RecordParser(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas, const XmlBinaryReaderSession* session,
               Sink& sink)
      : cursor_(bytes), quotas_(quotas), session_(session), sink_(sink) {}

  // Handles one record per turn until the bytes run out. Attribute records are consumed by
  // ReadHead together with their element, so one met here is out of place. Depth and rootSeen
  // together enforce exactly one root, with comments alone allowed outside it.
  void Run() {
    bool rootSeen = false;
    while (!cursor_.AtEnd()) {
      const std::size_t at = cursor_.Position();
      const std::uint8_t type = cursor_.Byte("a record");
      if (type == Record::EndElement) {
        // Checked before End, which would otherwise pop an empty stack in the sink and wrap depth_
        // below zero.
        if (depth_ == 0) cursor_.FailAt("An EndElement record closes no element.", at);
        End();
      } else if (type == Record::Comment) {
        const std::string_view comment = cursor_.String("a comment");
        CheckText(comment, "comment", at);
        // XML comments cannot hold these sequences. TextSink relies on the check, since it writes
        // the comment between its delimiters unescaped.
        if (comment.find("--") != std::string_view::npos || comment.ends_with('-')) {
          cursor_.FailAt("The comment holds \"--\" or ends with '-'.", at);
        }
        sink_.Comment(comment);
      } else if (Record::IsElement(type) || type == Record::Array) {
        if (depth_ == 0) {
          if (rootSeen) cursor_.FailAt("The document has more than one root element.", at);
          // Set before the element is read, and for an array too, so a second root is refused
          // whichever of the two record kinds brings it.
          rootSeen = true;
        }
        if (type == Record::Array) {
          ReadArray(at);
        } else {
          ReadHead(type, at);
          Start();
        }
      } else if (Record::IsText(type)) {
        if (depth_ == 0) cursor_.FailAt("The document has text outside its root element.", at);
        // The buffer is shared by all text records and the Append methods only add to it, so it
        // must be emptied first.
        text_.clear();
        if (type == Record::StartListText) {
          ReadList(text_);
        } else if (type == Record::EndListText) {
          cursor_.FailAt("An EndListText record ends no list.", at);
        } else {
          // The low bit of a text record's type means that the record also closes the element. It
          // is cleared here so that AppendText needs one case per kind, and acted on below once
          // the text has reached the sink.
          AppendText(static_cast<std::uint8_t>(type & ~1), at, text_);
        }
        sink_.Text(text_);
        // An element with simple content needs no EndElement record of its own: its last text
        // record, with the low bit set, ends it.
        if ((type & 1) != 0) End();
      } else if (Record::IsAttribute(type)) {
        cursor_.FailAt("The attribute record " + Hex(type) + " follows no element or attribute record.", at);
      } else {
        cursor_.FailAt("The record type " + Hex(type) + " is unknown.", at);
      }
    }
    if (depth_ != 0) {
      // OpenName reads the sink's innermost open element, which exists because depth_ is not zero.
      cursor_.Fail("The document ends inside the element " + sink_.OpenName() + ", " + std::to_string(depth_) +
                   " element(s) deep.");
    }
    if (!rootSeen) cursor_.Fail("The document has no root element.");
  }

 private:
  void Start() {
    // Tested before the sink hears of the element, so a sink never holds more than MaxDepth open
    // ones. With MaxDepth 2, a root and its child pass and a grandchild throws.
    if (depth_ + 1 > quotas_.MaxDepth) {
      throw QuotaExceededException("The document nests elements deeper than MaxDepth (" +
                                   std::to_string(quotas_.MaxDepth) + ") (at byte " +
                                   std::to_string(head_.Offset) + ").");
    }
    ++depth_;
    sink_.Start(head_);
  }

  void End() {
    // The caller guarantees an open element: Run has checked depth_ or stands inside one, and
    // ReadArray has just called Start.
    sink_.End();
    --depth_;
  }

  void CheckText(std::string_view text, const char* what, std::size_t at) const {
    if (XmlText::FindInvalid(text) != std::string_view::npos) {
      cursor_.FailAt(std::string("The ") + what + " is not UTF-8 or holds a character XML cannot carry.", at);
    }
  }

  void CheckLength(std::size_t length, std::size_t limit, const char* quota, const char* what, std::size_t at) const {
    // A length equal to the limit passes. Callers check before taking the bytes, so an excessive
    // declared length is reported as a quota failure even when the document is too short to hold
    // it. The unit is the caller's: bytes, UTF-16 units or array values.
    if (length > limit) {
      throw QuotaExceededException(std::string("The ") + what + " at byte " +
                                   std::to_string(cursor_.OffsetOf(at)) + " holds " + std::to_string(length) +
                                   ", more than " + quota + " (" + std::to_string(limit) + ").");
    }
  }

  // A name of the document: counted against the name table once.
  void NoteName(std::string_view name, std::size_t at) {
    // An empty name costs nothing and is not worth an entry, as with the namespace of xmlns="".
    if (name.empty()) return;
    // A document has few distinct names: a short list finds them faster
    // than a hash; a hostile one with very many goes on in the set.
    if (names_.empty()) {
      // An empty names_ means the short list is still in use. A name found there has been counted
      // already.
      if (std::find(fewNames_.begin(), fewNames_.end(), name) != fewNames_.end()) return;
      if (fewNames_.size() < 32) {
        fewNames_.push_back(name);
      } else {
        // The 33rd distinct name moves the 32 listed ones into the set. From then on names_ is not
        // empty, so the list is not consulted again; leaving the old names out would count them a
        // second time.
        names_.insert(fewNames_.begin(), fewNames_.end());
        names_.insert(name);
      }
    } else if (!names_.insert(name).second) {
      return;
    }
    // Reached for a new name only. "Item" used a thousand times adds 4, once; the size is in UTF-8
    // bytes.
    nameChars_ += name.size();
    if (nameChars_ > quotas_.MaxNameTableCharCount) {
      throw QuotaExceededException("The names of the document reach " + std::to_string(nameChars_) +
                                   " characters at byte " + std::to_string(cursor_.OffsetOf(at)) +
                                   ", more than MaxNameTableCharCount (" +
                                   std::to_string(quotas_.MaxNameTableCharCount) + ").");
    }
  }

  // A dictionary string: even ids in the static dictionary, odd ones in the
  // session. `isName`: the string names an element or attribute.
  std::string_view Dictionary(const char* what, bool isName) {
    // Kept from before the id is read, so that an error points at the id and not past it.
    const std::size_t at = cursor_.Position();
    const std::uint32_t id = cursor_.MultiByteInt31(what);
    if (id % 2 == 0) {
      const std::optional<std::string_view> found = StaticDictionary::Lookup(id);
      if (!found) cursor_.FailAt("The static dictionary has no string with id " + std::to_string(id) + ".", at);
      // The static dictionary also holds strings such as namespace URIs, which would not be valid
      // as an element or attribute name.
      if (isName && !StaticDictionary::IsName(id)) {
        cursor_.FailAt("The dictionary string \"" + XmlText::Excerpt(*found) + "\" is not a name.", at);
      }
      // Static strings return before NoteName and so do not count against MaxNameTableCharCount;
      // session strings do.
      return *found;
    }
    const std::string* found = session_ == nullptr ? nullptr : session_->Lookup(id);
    if (found == nullptr) {
      cursor_.FailAt("The dictionary string with id " + std::to_string(id) +
                         (session_ == nullptr ? " refers to a session, and the message has none."
                                              : " is not in the session."),
                     at);
    }
    // A session string may serve as a name in one place and a value in another, so the name rule
    // is applied at the place of use.
    if (isName) CheckName(*found, what, at);
    NoteName(*found, at);
    // The view refers to the session's own string, and the name table and open frames may keep it,
    // so the session must hold the string in place until the read ends.
    return *found;
  }

  void CheckName(std::string_view name, const char* what, std::size_t at) const {
    // "xmlns" is a well-formed name but is reserved for declarations. Refusing it as prefix and as
    // local name lets CheckRepeats use it as a marker without clashing with a real attribute.
    if (name == "xmlns" || !XmlText::IsNcName(name)) {
      cursor_.FailAt(std::string("The ") + what + " \"" + XmlText::Excerpt(name) + "\" is not a name.", at);
    }
  }

  // Reads a name written out in the document. The result is a view into the input, checked and
  // then counted in the name table.
  std::string_view InlineName(const char* what) {
    const std::size_t at = cursor_.Position();
    const std::string_view name = cursor_.String(what);
    CheckName(name, what, at);
    NoteName(name, at);
    return name;
  }

  // An element record and the attribute records after it, into head_.
  void ReadHead(std::uint8_t type, std::size_t at) {
    // The head is reused, so leftovers of the previous element must go. Local is set in each
    // branch below, but the short forms set no prefix and depend on it being emptied here.
    head_.Attributes.clear();
    head_.Position = at;
    head_.Offset = cursor_.OffsetOf(at);
    head_.Prefix = {};
    if (type == Record::ShortElement) {
      head_.Local = InlineName("element name");
    } else if (type == Record::Element) {
      head_.Prefix = InlineName("element prefix");
      head_.Local = InlineName("element name");
    } else if (type == Record::ShortDictionaryElement) {
      head_.Local = Dictionary("element name", true);
    } else if (type == Record::DictionaryElement) {
      head_.Prefix = InlineName("element prefix");
      head_.Local = Dictionary("element name", true);
    } else if (type <= Record::PrefixDictionaryElementZ) {
      // This chain depends on the caller having tested IsElement: what is left after the four
      // named types falls in one of two letter ranges. The type two above PrefixDictionaryElementA
      // gives the prefix "c".
      head_.Prefix = Letter(type - Record::PrefixDictionaryElementA);
      head_.Local = Dictionary("element name", true);
    } else {
      head_.Prefix = Letter(type - Record::PrefixElementA);
      head_.Local = InlineName("element name");
    }
    while (!cursor_.AtEnd() && Record::IsAttribute(cursor_.Peek())) ReadAttribute();
    // Measured from the element's type byte to the end of its last attribute, so the quota covers
    // the whole start tag rather than single strings.
    const std::size_t size = cursor_.Position() - at;
    if (size > quotas_.MaxBytesPerRead) {
      throw QuotaExceededException("The start element at byte " + std::to_string(head_.Offset) + " takes " +
                                   std::to_string(size) + " bytes with its attributes, more than MaxBytesPerRead (" +
                                   std::to_string(quotas_.MaxBytesPerRead) + ").");
    }
  }

  void ReadAttribute() {
    const std::uint8_t type = cursor_.Byte("an attribute record");
    // The reference stays valid because nothing else is added to Attributes before this method
    // returns.
    AttributeHead& attribute = head_.Attributes.emplace_back();
    switch (type) {
      case Record::ShortAttribute:
        attribute.Local = InlineName("attribute name");
        break;
      case Record::Attribute:
        attribute.Prefix = InlineName("attribute prefix");
        attribute.Local = InlineName("attribute name");
        break;
      case Record::ShortDictionaryAttribute:
        attribute.Local = Dictionary("attribute name", true);
        break;
      case Record::DictionaryAttribute:
        attribute.Prefix = InlineName("attribute prefix");
        attribute.Local = Dictionary("attribute name", true);
        break;
      case Record::ShortXmlnsAttribute:
      case Record::XmlnsAttribute:
      case Record::ShortDictionaryXmlnsAttribute:
      case Record::DictionaryXmlnsAttribute: {
        attribute.Xmlns = true;
        // The two short forms carry no prefix; an empty one stands for the default namespace
        // declaration.
        if (type == Record::XmlnsAttribute || type == Record::DictionaryXmlnsAttribute) {
          attribute.Prefix = InlineName("namespace prefix");
        }
        if (type == Record::ShortXmlnsAttribute || type == Record::XmlnsAttribute) {
          const std::size_t valueAt = cursor_.Position();
          attribute.Namespace = cursor_.String("a namespace");
          CheckText(attribute.Namespace, "namespace", valueAt);
          NoteName(attribute.Namespace, valueAt);
        } else {
          // A namespace is a URI, not a name, so the dictionary string is looked up without the
          // name check.
          attribute.Namespace = Dictionary("a namespace", false);
        }
        // A declaration carries its namespace in its own record. No text record follows it, so
        // reading a value here would swallow the next record.
        return;
      }
      default:
        // The remaining types are the two letter ranges, which holds because ReadHead calls this
        // method only when IsAttribute accepts the next byte.
        if (type <= Record::PrefixDictionaryAttributeZ) {
          attribute.Prefix = Letter(type - Record::PrefixDictionaryAttributeA);
          attribute.Local = Dictionary("attribute name", true);
        } else {
          attribute.Prefix = Letter(type - Record::PrefixAttributeA);
          attribute.Local = InlineName("attribute name");
        }
        break;
    }
    ReadAttributeValue(attribute.Value);
  }

  void ReadAttributeValue(std::string& out) {
    const std::size_t at = cursor_.Position();
    const std::uint8_t type = cursor_.Byte("an attribute's value");
    if (type == Record::StartListText) {
      ReadList(out);
      return;
    }
    // EndListText needs its own test because IsText accepts it, yet it is meaningful only inside
    // ReadList.
    if (!Record::IsText(type) || type == Record::EndListText) {
      cursor_.FailAt("An attribute's value is the record " + Hex(type) + ", not a text record.", at);
    }
    // A set low bit would close the element while its start tag is still being read.
    if ((type & 1) != 0) cursor_.FailAt("An attribute's value cannot end an element (" + Hex(type) + ").", at);
    AppendText(type, at, out);
  }

  // The records between StartListText and EndListText, one space apart.
  void ReadList(std::string& out) {
    // Appends the items to whatever the caller passes: the values 1, 2 and 3 become "1 2 3", and
    // an empty list adds nothing. The space goes before each item but the first, so none trails.
    bool first = true;
    for (;;) {
      const std::size_t at = cursor_.Position();
      const std::uint8_t type = cursor_.Byte("a list of text records");
      if (type == Record::EndListText) return;
      // Lists do not nest, and an item may not close the element, so both a second StartListText
      // and a set low bit are refused.
      if (!Record::IsText(type) || (type & 1) != 0 || type == Record::StartListText) {
        cursor_.FailAt("A list holds the record " + Hex(type) + ", not a text record.", at);
      }
      if (!first) out += ' ';
      first = false;
      AppendText(type, at, out);
    }
  }

  // The characters of the text record `type` (even), whose type byte is at
  // `at`.
  void AppendText(std::uint8_t type, std::size_t at, std::string& out) {
    // Appends without clearing, which is what lets ReadList join several records in one string.
    // The type byte has already been consumed, or for array values does not exist, so the cursor
    // stands at the record's data.
    switch (type) {
      case Record::ZeroText:
        out += '0';
        return;
      case Record::OneText:
        out += '1';
        return;
      case Record::FalseText:
        out += "false";
        return;
      case Record::TrueText:
        out += "true";
        return;
      case Record::Int8Text:
        // The signed fixed type matters: the byte 0xFF must widen to -1, not 255.
        BinaryValueText::AppendInt64(out, cursor_.Fixed<std::int8_t>("an Int8Text record"));
        return;
      case Record::Int16Text:
        BinaryValueText::AppendInt64(out, cursor_.Fixed<std::int16_t>("an Int16Text record"));
        return;
      case Record::Int32Text:
        BinaryValueText::AppendInt64(out, cursor_.Fixed<std::int32_t>("an Int32Text record"));
        return;
      case Record::Int64Text:
        BinaryValueText::AppendInt64(out, cursor_.Fixed<std::int64_t>("an Int64Text record"));
        return;
      case Record::UInt64Text:
        BinaryValueText::AppendUInt64(out, cursor_.Fixed<std::uint64_t>("a UInt64Text record"));
        return;
      case Record::FloatText:
        BinaryValueText::AppendFloat(out, cursor_.Fixed<float>("a FloatText record"));
        return;
      case Record::DoubleText:
        BinaryValueText::AppendDouble(out, cursor_.Fixed<double>("a DoubleText record"));
        return;
      case Record::DecimalText: {
        const std::string_view bytes = cursor_.Bytes(16, "a DecimalText record");
        std::uint8_t raw[16];
        // AppendDecimal takes a reference to an array of exactly 16 bytes, so the view's contents
        // are copied into one.
        std::memcpy(raw, bytes.data(), 16);
        if (!BinaryValueText::AppendDecimal(out, raw)) cursor_.FailAt("The DecimalText record holds no decimal.", at);
        return;
      }
      case Record::DateTimeText:
        if (!BinaryValueText::AppendDateTime(out, cursor_.Fixed<std::uint64_t>("a DateTimeText record"))) {
          cursor_.FailAt("The DateTimeText record holds a date past 9999 or an unknown kind.", at);
        }
        return;
      case Record::TimeSpanText:
        BinaryValueText::AppendTimeSpan(out, cursor_.Fixed<std::int64_t>("a TimeSpanText record"));
        return;
      case Record::UniqueIdText:
        // A unique id is the same 16 bytes as a UUID record with this prefix in front, hence the
        // fall through.
        out += "urn:uuid:";
        [[fallthrough]];
      case Record::UuidText: {
        const std::string_view bytes = cursor_.Bytes(16, "a UUID record");
        BinaryValueText::AppendGuid(out, reinterpret_cast<const std::uint8_t*>(bytes.data()));
        return;
      }
      case Record::BoolText: {
        const std::uint8_t value = cursor_.Byte("a BoolText record");
        if (value > 1) cursor_.FailAt("The BoolText record holds " + std::to_string(value) + ", not 0 or 1.", at);
        out += value != 0 ? "true" : "false";
        return;
      }
      case Record::Chars8Text:
        return Chars(cursor_.Fixed<std::uint8_t>("a Chars8Text record"), at, out);
      case Record::Chars16Text:
        return Chars(cursor_.Fixed<std::uint16_t>("a Chars16Text record"), at, out);
      case Record::Chars32Text:
        return Chars(SignedLength("a Chars32Text record", at), at, out);
      case Record::Bytes8Text:
        return Bytes(cursor_.Fixed<std::uint8_t>("a Bytes8Text record"), at, out);
      case Record::Bytes16Text:
        return Bytes(cursor_.Fixed<std::uint16_t>("a Bytes16Text record"), at, out);
      case Record::Bytes32Text:
        return Bytes(SignedLength("a Bytes32Text record", at), at, out);
      case Record::EmptyText:
        return;
      case Record::DictionaryText:
        out += Dictionary("a DictionaryText record", false);
        return;
      case Record::UnicodeChars8Text:
        return Unicode(cursor_.Fixed<std::uint8_t>("a UnicodeChars8Text record"), at, out);
      case Record::UnicodeChars16Text:
        return Unicode(cursor_.Fixed<std::uint16_t>("a UnicodeChars16Text record"), at, out);
      case Record::UnicodeChars32Text:
        // A four-byte length, as .NET writes it.
        return Unicode(SignedLength("a UnicodeChars32Text record", at), at, out);
      case Record::QNameDictionaryText: {
        const std::uint8_t prefix = cursor_.Byte("a QNameDictionaryText record");
        // Letter accepts 0 to 25 only, so the byte is checked before it is used as an index.
        if (prefix >= 26) {
          cursor_.FailAt("The QNameDictionaryText record's prefix " + std::to_string(prefix) + " is not a letter.", at);
        }
        out += Letter(prefix);
        out += ':';
        // The string becomes the local part of a qualified name, so it must be a name: prefix 2
        // with "string" gives "c:string".
        out += Dictionary("a QNameDictionaryText record", true);
        return;
      }
      default:
        cursor_.FailAt("The record type " + Hex(type) + " is not a text record.", at);
    }
  }

  std::size_t SignedLength(const char* what, std::size_t at) {
    const auto length = cursor_.Fixed<std::int32_t>(what);
    // Must come before the cast, which would turn -1 into the largest std::size_t.
    if (length < 0) cursor_.FailAt(std::string("The length of ") + what + " is negative.", at);
    return static_cast<std::size_t>(length);
  }

  void Chars(std::size_t length, std::size_t at, std::string& out) {
    // The limit is compared with the number of UTF-8 bytes, whereas Unicode compares it with
    // UTF-16 units.
    CheckLength(length, quotas_.MaxStringContentLength, "MaxStringContentLength", "text record", at);
    const std::string_view text = cursor_.Bytes(length, "a text record's characters");
    CheckText(text, "text record", at);
    out += text;
  }

  void Bytes(std::size_t length, std::size_t at, std::string& out) {
    // The limit applies to the raw bytes, not to the base64 text, which is about a third longer: 3
    // bytes become 4 characters.
    CheckLength(length, quotas_.MaxArrayLength, "MaxArrayLength", "bytes record", at);
    const std::string_view bytes = cursor_.Bytes(length, "a bytes record's data");
    BinaryValueText::AppendBase64(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }

  void Unicode(std::size_t length, std::size_t at, std::string& out) {
    // The length counts bytes, and a UTF-16 unit takes two. An odd length would also make the loop
    // below read one byte past the end.
    if (length % 2 != 0) cursor_.FailAt("The UTF-16 text record has an odd number of bytes.", at);
    CheckLength(length / 2, quotas_.MaxStringContentLength, "MaxStringContentLength", "text record", at);
    const std::string_view bytes = cursor_.Bytes(length, "a text record's characters");
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      // Units are little-endian: the bytes 3D D8 give 0xD83D. The casts to an unsigned byte keep a
      // char above 0x7F from being sign-extended.
      char32_t unit = static_cast<std::uint8_t>(bytes[i]) | (static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8);
      // The size test makes sure that a whole second unit follows. A high surrogate at the very
      // end is left as it is and refused below.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
        const char32_t low =
            static_cast<std::uint8_t>(bytes[i + 2]) | (static_cast<char32_t>(static_cast<std::uint8_t>(bytes[i + 3])) << 8);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // For 0xD83D and 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step
          // of 2 skips the low surrogate, and the loop skips the high one.
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      // A joined pair is at least 0x10000, so a surrogate seen here had no partner: a high one
      // without a low one after it, or a low one on its own.
      if ((unit >= 0xD800 && unit <= 0xDFFF) || !XmlText::IsXmlChar(unit)) {
        cursor_.FailAt("The UTF-16 text record holds an unpaired surrogate or a character XML cannot carry.", at);
      }
      XmlText::AppendUtf8(out, unit);
    }
  }

  void ReadArray(std::size_t at) {
    // An array is a compact run of equal elements: one element head, an EndElement record, a value
    // type, a count, then the bare values. It is replayed to the sink as count separate elements,
    // so a sink needs no notion of arrays.
    const std::size_t elementAt = cursor_.Position();
    const std::uint8_t type = cursor_.Byte("an array record");
    if (!Record::IsElement(type)) {
      cursor_.FailAt("The array record begins with the record " + Hex(type) + ", not an element record.", at);
    }
    ReadHead(type, elementAt);
    if (cursor_.Byte("an array record") != Record::EndElement) {
      cursor_.FailAt("The array record's element is not followed by an EndElement record.", at);
    }
    const std::uint8_t valueType = cursor_.Byte("an array record");
    // Zero is the answer for a type that arrays cannot hold, so it doubles as the validity test.
    const std::size_t size = Record::ArrayValueSize(valueType);
    if (size == 0) cursor_.FailAt("The array record's value type " + Hex(valueType) + " is not one arrays hold.", at);
    const std::uint32_t count = cursor_.MultiByteInt31("an array's length");
    if (count == 0) cursor_.FailAt("The array record holds no values.", at);
    CheckLength(count, quotas_.MaxArrayLength, "MaxArrayLength", "array record", at);
    // The product is formed in 64 bits because a 31-bit count times the value size can exceed 32
    // bits. Checking it up front means that no element is started for an array that cannot be
    // complete: 1000 values of 4 bytes need 4000 bytes left.
    if (static_cast<std::uint64_t>(count) * size > cursor_.Remaining()) {
      cursor_.FailAt("The array record declares " + std::to_string(count) + " values of " + std::to_string(size) +
                         " bytes, more than the " + std::to_string(cursor_.Remaining()) + " bytes left.",
                     at);
    }
    // A one-value array may be the root. Run has already recorded the root, but it sees the array
    // as one record, so the count has to be checked here.
    if (depth_ == 0 && count > 1) cursor_.FailAt("The array record makes more than one root element.", at);
    for (std::uint32_t i = 0; i < count; ++i) {
      // Each turn passes the same head_ again, so a sink must leave it unchanged and must not move
      // strings out of it.
      Start();
      text_.clear();
      // Values have no type byte of their own. The low bit is cleared because the end of each
      // element is signalled here by End, whatever the bit says.
      AppendText(static_cast<std::uint8_t>(valueType & ~1), cursor_.Position(), text_);
      sink_.Text(text_);
      End();
    }
  }

  BinaryCursor cursor_;
  const XmlDictionaryReaderQuotas& quotas_;
  const XmlBinaryReaderSession* session_;
  Sink& sink_;
  // Filled by ReadHead and passed on by Start, which must follow before another head is read.
  ElementHead head_;
  std::string text_;
  std::size_t depth_ = 0;
  // The distinct names seen so far, in this list up to 32 and in names_ beyond that. Both hold
  // views, so the strings behind them must stay alive for the whole parse.
  boost::container::small_vector<std::string_view, 32> fewNames_;
  std::unordered_set<std::string_view> names_;
  std::size_t nameChars_ = 0;
};

// ---- the text form -------------------------------------------------------

class TextSink {
 public:
  // The string must outlive the sink and may only grow while elements are open, because End copies
  // names from the positions recorded in it.
  explicit TextSink(std::string& out) : out_(out) {}

  void Start(const ElementHead& head) {
    out_ += '<';
    const std::size_t nameStart = out_.size();
    AppendName(head.Prefix, head.Local);
    // A position and a length are stored instead of a view, since the string may reallocate as it
    // grows. For "<a:b>" at the start of the text, that is position 1 and length 3.
    open_.emplace_back(nameStart, out_.size() - nameStart);
    for (const AttributeHead& attribute : head.Attributes) {
      out_ += ' ';
      if (attribute.Xmlns) {
        out_ += "xmlns";
        if (!attribute.Prefix.empty()) {
          out_ += ':';
          out_ += attribute.Prefix;
        }
        out_ += "=\"";
        XmlText::AppendEscapedAttribute(out_, attribute.Namespace);
      } else {
        AppendName(attribute.Prefix, attribute.Local);
        out_ += "=\"";
        XmlText::AppendEscapedAttribute(out_, attribute.Value);
      }
      out_ += '"';
    }
    // An element without content is written as a start and an end tag, since Start cannot know yet
    // whether anything follows.
    out_ += '>';
  }

  void Text(std::string_view text) { XmlText::AppendEscapedText(out_, text); }

  void End() {
    const auto [start, size] = open_.back();
    open_.pop_back();
    out_ += "</";
    // Copies the name from the start tag already written. Appending a part of a string to itself
    // is defined for std::string, even when it has to reallocate.
    out_.append(out_, start, size);
    out_ += '>';
  }

  void Comment(std::string_view comment) {
    out_ += "<!--";
    out_ += comment;
    out_ += "-->";
  }

  // Valid only while an element is open. The excerpt keeps a very long name from filling the error
  // message.
  std::string OpenName() const {
    const auto [start, size] = open_.back();
    return XmlText::Excerpt(std::string_view(out_).substr(start, size), 128);
  }

 private:
  void AppendName(std::string_view prefix, std::string_view local) {
    if (!prefix.empty()) {
      out_ += prefix;
      out_ += ':';
    }
    out_ += local;
  }

  std::string& out_;
  // The open elements' names, as places in the text written.
  std::vector<std::pair<std::size_t, std::size_t>> open_;
};

// ---- the tree ------------------------------------------------------------

class TreeSink {
 public:
  TreeSink(BinaryXmlReader::Payloads payloads, std::size_t maxDepth)
      : payloads_(payloads), emptyScope_(std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{})) {
    // The frames stay where they are: no element is moved while it is open.
    frames_.reserve(std::min<std::size_t>(maxDepth, 16));
    members_.reserve(32);
  }

  void Start(const ElementHead& head) {
    const std::int64_t offset = head.Offset;
    // Read before the new frame is added, after which back() would be the new element itself.
    const bool parentPayload = !frames_.empty() && frames_.back().payload;
    Frame& frame = frames_.emplace_back();
    // Taken after the frame is added: adding may move the parent's.
    const std::shared_ptr<const NamespaceScope>& parentScope =
        frames_.size() == 1 ? emptyScope_ : frames_[frames_.size() - 2].scope;
    frame.offset = offset;
    // Marks the height of the member stack. Whatever lies above it when the element ends was
    // pushed by its own children.
    frame.firstMember = members_.size();

    // Declarations are collected in a first pass because they apply to the whole start tag: an
    // attribute may use a prefix that is declared after it, and so may the element's own name.
    NamespaceScope::Bindings bindings;
    std::size_t plain = 0;
    for (const AttributeHead& attribute : head.Attributes) {
      if (!attribute.Xmlns) {
        ++plain;
        continue;
      }
      CheckBinding(attribute.Prefix, attribute.Namespace, offset);
      bindings.push_back({std::string(attribute.Prefix), Intern(attribute.Namespace)});
    }
    if (head.Attributes.size() > 1) CheckRepeats(head, offset);
    // Must be taken before the bindings are moved away below. Without declarations the parent's
    // scope is shared rather than copied.
    const bool declares = !bindings.empty();
    frame.scope = declares ? std::make_shared<const NamespaceScope>(parentScope, std::move(bindings)) : parentScope;
    // Without declarations of its own, an element with its parent's prefix
    // is in its parent's namespace.
    frame.prefix = head.Prefix;
    if (!declares && frames_.size() > 1 && frames_[frames_.size() - 2].prefix == head.Prefix) {
      frame.ns = frames_[frames_.size() - 2].ns;
    } else {
      frame.ns = ResolveShared(*frame.scope, head.Prefix, offset);
    }
    frame.local.assign(head.Local);
    // IsPayload compares names and namespaces of the open frames, so this must follow the setting
    // of local and ns. Once an element is a payload, its whole subtree is.
    frame.payload = parentPayload || IsPayload();

    if (plain == 0) return;
    // A static string, so that the references bound to it below remain valid. An attribute without
    // a prefix is in no namespace; the default namespace does not apply to it.
    static const std::string none;
    if (frame.payload) {
      // A data contract keeps its i:nil and i:type; other attributes are
      // checked (their prefixes resolve) and dropped, as the text reader
      // drops them.
      for (const AttributeHead& attribute : head.Attributes) {
        if (attribute.Xmlns) continue;
        const std::string& ns =
            attribute.Prefix.empty() ? none : *ResolveShared(*frame.scope, attribute.Prefix, offset);
        if (ns == XsiNamespace && attribute.Local == "nil") {
          // Only noted here and evaluated after the loop, so that every prefix is resolved first.
          // The pointer leads into the parser's reused head, so it is cleared again before Start
          // returns.
          frame.nil = &attribute.Value;
        } else if (ns == XsiNamespace && attribute.Local == "type") {
          // Copied, because the name is resolved only when the element ends and the head has been
          // overwritten by then. hasType keeps an empty i:type distinct from an absent one.
          frame.type = attribute.Value;
          frame.hasType = true;
        }
      }
      if (frame.nil != nullptr) frame.isNil = ReadNil(*frame.nil, frame);
      frame.nil = nullptr;
    } else {
      frame.attributes.reserve(plain);
      for (const AttributeHead& attribute : head.Attributes) {
        if (attribute.Xmlns) continue;
        const std::string& ns =
            attribute.Prefix.empty() ? none : *ResolveShared(*frame.scope, attribute.Prefix, offset);
        frame.attributes.push_back({XmlQualifiedName(std::string(attribute.Local), ns), attribute.Value});
      }
    }
    if (plain > 1) CheckResolvedRepeats(head, frame);
  }

  // Text may arrive in several records, between children or around a comment, so it is joined:
  // "ab", a comment and "cd" give "abcd".
  void Text(std::string_view text) { frames_.back().text += text; }

  // Closes the innermost element in one of three ways: an envelope element becomes an XmlNode, a
  // payload inside a payload goes on the member stack, and the outermost payload is wrapped in an
  // XmlNode that its envelope parent can hold.
  void End() {
    Frame& frame = frames_.back();
    if (!frame.payload) {
      XmlNode node;
      node.Name = XmlQualifiedName(std::move(frame.local), *frame.ns);
      node.Attributes = std::move(frame.attributes);
      node.Children = std::move(frame.children);
      node.Text = std::move(frame.text);
      node.Scope = std::move(frame.scope);
      node.Offset = frame.offset;
      // The frame must go before Attach, which takes the last frame left as the parent. The
      // reference to it is dead from here on, so everything needed has been moved into the node.
      frames_.pop_back();
      Attach(std::move(node));
      return;
    }
    DataContractElement element = MakeDataContract(frame);
    if (frames_.size() > 1 && frames_[frames_.size() - 2].payload) {
      frames_.pop_back();
      // Pushed after the element's own members were taken off the stack, so it lands directly
      // behind its earlier siblings.
      members_.push_back(std::move(element));
      return;
    }
    XmlNode node;
    // The name is taken from the element, since MakeDataContract has moved it out of the frame.
    // For the same reason it is read before the element itself is moved into the node.
    node.Name = XmlQualifiedName(element.LocalName(), *frame.ns);
    node.Scope = std::move(frame.scope);
    node.Offset = frame.offset;
    node.Payload = std::move(element);
    frames_.pop_back();
    Attach(std::move(node));
  }

  void Comment(std::string_view) {}

  std::string OpenName() const {
    const Frame& frame = frames_.back();
    return XmlText::Excerpt(XmlQualifiedName(frame.local, *frame.ns).ToString(), 128);
  }

  // Call once, after Run has returned: only then is root_ certain to be set, and the call moves
  // the tree out.
  XmlNode Take() { return std::move(*root_); }

 private:
  // What is known of an open element. Envelope elements use the attributes and children here;
  // payload elements use the nil and type fields and keep their children on the shared member
  // stack.
  struct Frame {
    std::string local;
    // Points into the document or the dictionaries, which outlive the read.
    std::string_view prefix;
    std::shared_ptr<const std::string> ns;
    std::shared_ptr<const NamespaceScope> scope;
    std::int64_t offset = -1;
    // The element is a data contract, or inside one.
    bool payload = false;
    std::string text;
    // A data contract's members are members_[firstMember...]; its nil and
    // i:type.
    std::size_t firstMember = 0;
    const std::string* nil = nullptr;
    bool isNil = false;
    bool hasType = false;
    std::string type;
    // An envelope element's attributes and children.
    std::vector<XmlAttributeNode> attributes;
    std::vector<XmlNode> children;
  };

  // Needs local and ns to be in place, so errors that use it have to be raised before the name is
  // moved out of the frame.
  static std::string Named(const Frame& frame) {
    return XmlText::Excerpt(XmlQualifiedName(frame.local, *frame.ns).ToString(), 128);
  }

  static bool ReadNil(std::string_view raw, const Frame& frame) {
    // Surrounding white space is allowed, as XML Schema does for booleans; after that the four
    // spellings are matched exactly, so "True" is refused.
    const std::string_view value = XmlText::Trim(raw);
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    throw XmlReadException("The element \"" + Named(frame) + "\" has an i:nil that is not a boolean.", frame.offset);
  }

  // Raw names repeated: a declaration is (xmlns, prefix) or ("", xmlns), so
  // that no attribute has either name and one sort finds every repeat.
  static void CheckRepeats(const ElementHead& head, std::int64_t offset) {
    // A default declaration becomes ("", "xmlns") and xmlns:a becomes ("xmlns", "a"). Sorting puts
    // equal pairs side by side, so looking at neighbours is enough.
    boost::container::small_vector<std::pair<std::string_view, std::string_view>, 4> raw;
    for (const AttributeHead& attribute : head.Attributes) {
      if (attribute.Xmlns) {
        raw.emplace_back(attribute.Prefix.empty() ? std::string_view() : std::string_view("xmlns"),
                         attribute.Prefix.empty() ? std::string_view("xmlns") : attribute.Prefix);
      } else {
        raw.emplace_back(attribute.Prefix, attribute.Local);
      }
    }
    std::sort(raw.begin(), raw.end());
    if (const auto twice = std::adjacent_find(raw.begin(), raw.end()); twice != raw.end()) {
      const std::string name = twice->first.empty() ? std::string(twice->second)
                                                    : std::string(twice->first) + ":" + std::string(twice->second);
      throw XmlReadException("The attribute \"" + XmlText::Excerpt(name) + "\" appears twice.", offset);
    }
  }

  // Two prefixes for one namespace may still name the same attribute.
  void CheckResolvedRepeats(const ElementHead& head, const Frame& frame) const {
    // With p and q both bound to "urn:x", p:id and q:id differ as written but are equal here. The
    // pairs are views of strings held by the frame's scope or by the static empty one, which
    // outlast this method.
    boost::container::small_vector<std::pair<std::string_view, std::string_view>, 4> expanded;
    static const std::string none;
    for (const AttributeHead& attribute : head.Attributes) {
      if (attribute.Xmlns) continue;
      const std::string& ns =
          attribute.Prefix.empty() ? none : *ResolveShared(*frame.scope, attribute.Prefix, frame.offset);
      expanded.emplace_back(ns, attribute.Local);
    }
    std::sort(expanded.begin(), expanded.end());
    if (const auto twice = std::adjacent_find(expanded.begin(), expanded.end()); twice != expanded.end()) {
      throw XmlReadException(
          "The attribute \"" +
              XmlText::Excerpt(XmlQualifiedName(std::string(twice->second), std::string(twice->first)).ToString()) +
              "\" appears twice.",
          frame.offset);
    }
  }

  static bool Is(const Frame& frame, std::string_view ns, std::string_view local) {
    return frame.local == local && *frame.ns == ns;
  }

  // Which elements become data contracts: as XmlTreeReader decides.
  bool IsPayload() const {
    // The element itself is already on the stack, so the root has depth 1.
    const std::size_t depth = frames_.size();
    switch (payloads_) {
      case BinaryXmlReader::Payloads::None:
        return false;
      case BinaryXmlReader::Payloads::Root:
        // Only the root has to be named: its descendants become payloads through parentPayload in
        // Start.
        return depth == 1;
      case BinaryXmlReader::Payloads::Soap:
        break;
    }
    // In a SOAP message a payload sits either in the Body (Envelope, Body, payload: depth 3) or in
    // a fault's detail (Envelope, Body, Fault, detail, payload: depth 5). The test also guarantees
    // that the grandparent exists.
    if (depth != 3 && depth != 5) return false;
    const Frame& self = frames_[depth - 1];
    const Frame& parent = frames_[depth - 2];
    const Frame& grandparent = frames_[depth - 3];
    const std::string& env = *grandparent.ns;
    if (env != Soap11Namespace && env != Soap12Namespace) return false;
    // A Fault stays an envelope element, so that its own children are kept as nodes and its detail
    // can be examined at depth 5.
    if (depth == 3) return Is(grandparent, env, "Envelope") && Is(parent, env, "Body") && !Is(self, env, "Fault");
    if (Is(grandparent, env, "Fault")) {
      // SOAP 1.1 leaves the detail element in no namespace; SOAP 1.2 spells it "Detail" and puts
      // it in the envelope namespace.
      return env == Soap11Namespace ? Is(parent, "", "detail") : Is(parent, env, "Detail");
    }
    return false;
  }

  DataContractElement MakeDataContract(Frame& frame) {
    const std::int64_t offset = frame.offset;
    std::optional<XmlQualifiedName> type;
    if (frame.hasType) {
      // A temporary node that lends its scope and offset to ResolveQualifiedName. The scope is
      // copied, not moved, because End still needs the frame's.
      XmlNode scoped;
      scoped.Scope = frame.scope;
      scoped.Offset = offset;
      type = scoped.ResolveQualifiedName(frame.type);
      if (type->Namespace().empty()) {
        throw XmlReadException("The element \"" + Named(frame) + "\" has an i:type in no namespace.", offset);
      }
    }
    // White space between child elements is not content, so an indented document does not count as
    // mixing text with elements.
    const bool hasText = !XmlText::IsWhitespace(frame.text);
    const bool hasMembers = members_.size() > frame.firstMember;
    using Kind = DataContractElement::ContentKind;
    DataContractElement result = [&] {
      if (frame.isNil) {
        // The checks come before the name is moved out, since Named reads it for the message.
        if (hasMembers || hasText) {
          throw XmlReadException("The element \"" + Named(frame) + "\" is nil but has content.", offset);
        }
        return DataContractXml::Trusted(std::move(frame.local), frame.ns, Kind::Nil);
      }
      if (hasMembers) {
        if (hasText) throw XmlReadException("The element \"" + Named(frame) + "\" mixes text with elements.", offset);
        DataContractElement made = DataContractXml::Trusted(std::move(frame.local), frame.ns, Kind::Elements);
        // One stack of members for the whole document: each element's go
        // out in one vector of their exact size.
        std::vector<DataContractElement> members;
        members.reserve(members_.size() - frame.firstMember);
        std::move(members_.begin() + static_cast<std::ptrdiff_t>(frame.firstMember), members_.end(),
                  std::back_inserter(members));
        // Brings the stack back to its height at Start. With firstMember 2 and three members of
        // its own, entries 2 to 4 move out and the two that belong to the parent remain.
        members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(frame.firstMember), members_.end());
        DataContractXml::SetChildren(made, std::move(members));
        return made;
      }
      // Also reached by an element with no content at all, which becomes a text element with empty
      // text. Text of white space alone is kept as written.
      DataContractElement made = DataContractXml::Trusted(std::move(frame.local), frame.ns, Kind::Text);
      DataContractXml::SetText(made, std::move(frame.text));
      return made;
    }();
    // Applied to all three kinds, so a nil element keeps its i:type as well.
    if (type) result.SetXsiType(std::move(type));
    return result;
  }

  void Attach(XmlNode node) {
    // An empty stack means that the closed element was the root.
    if (frames_.empty()) {
      root_ = std::move(node);
    } else {
      frames_.back().children.push_back(std::move(node));
    }
  }

  static const std::shared_ptr<const std::string>& ResolveShared(const NamespaceScope& scope, std::string_view prefix,
                                                                 std::int64_t offset) {
    const std::shared_ptr<const std::string>* ns = scope.LookupShared(prefix);
    // A null result means that no enclosing element declares the prefix, which is an error at the
    // offset of the element using it.
    if (ns == nullptr) {
      throw XmlReadException("The prefix \"" + XmlText::Excerpt(prefix) + "\" is not declared.", offset);
    }
    return *ns;
  }

  static void CheckBinding(std::string_view prefix, std::string_view ns, std::int64_t offset) {
    if (prefix == "xmlns") throw XmlReadException("The prefix \"xmlns\" cannot be declared.", offset);
    // Works in both directions: "xml" may be declared only with its own namespace, and no other
    // prefix may take that namespace.
    if (prefix == "xml" ? ns != XmlNamespace : ns == XmlNamespace) {
      throw XmlReadException("The prefix \"xml\" is bound to its own namespace only.", offset);
    }
    if (ns == XmlnsNamespace) throw XmlReadException("The xmlns namespace cannot be declared.", offset);
    // An empty namespace is allowed for the default declaration alone, where xmlns="" takes the
    // default away again.
    if (!prefix.empty() && ns.empty()) {
      throw XmlReadException("The prefix \"" + XmlText::Excerpt(prefix) + "\" cannot be bound to no namespace.",
                             offset);
    }
  }

  // One shared string per namespace of the document.
  std::shared_ptr<const std::string> Intern(std::string_view ns) {
    // A linear search, with one entry per distinct namespace. Scopes and frames then share the
    // string instead of each holding a copy.
    for (const auto& known : interned_) {
      if (*known == ns) return known;
    }
    interned_.push_back(std::make_shared<const std::string>(ns));
    return interned_.back();
  }

  BinaryXmlReader::Payloads payloads_;
  std::shared_ptr<const NamespaceScope> emptyScope_;
  // The open elements, root first and innermost last. Adding one may move the others, so
  // references to a frame must not be held across Start.
  std::vector<Frame> frames_;
  // Finished payload elements whose parent is still open. Each open payload owns the entries from
  // its firstMember up to that of the next payload inside it.
  std::vector<DataContractElement> members_;
  std::optional<XmlNode> root_;
  std::vector<std::shared_ptr<const std::string>> interned_;
};

// Runs before any parsing. Bad quotas are the caller's mistake and throw
// ArgumentOutOfRangeException; a document over the size limit throws QuotaExceededException. A
// document of exactly MaxDocumentSize bytes passes.
void CheckQuotas(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas) {
  const auto positive = [](std::size_t value, const char* name) {
    if (value == 0) throw ArgumentOutOfRangeException("quotas", std::string(name) + " must be at least 1.");
  };
  positive(quotas.MaxDocumentSize, "MaxDocumentSize");
  positive(quotas.MaxStringContentLength, "MaxStringContentLength");
  positive(quotas.MaxArrayLength, "MaxArrayLength");
  positive(quotas.MaxBytesPerRead, "MaxBytesPerRead");
  positive(quotas.MaxNameTableCharCount, "MaxNameTableCharCount");
  if (quotas.MaxDepth == 0 || quotas.MaxDepth > XmlReaderQuotas::MaxDepthLimit) {
    throw ArgumentOutOfRangeException(
        "quotas", "MaxDepth must be between 1 and " + std::to_string(XmlReaderQuotas::MaxDepthLimit) + ".");
  }
  if (bytes.size() > quotas.MaxDocumentSize) {
    throw QuotaExceededException("The document is " + std::to_string(bytes.size()) +
                                 " bytes long, more than MaxDocumentSize (" + std::to_string(quotas.MaxDocumentSize) +
                                 ").");
  }
}

}  // namespace

XmlNode BinaryXmlReader::Read(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas,
                              const XmlBinaryReaderSession* session, Payloads payloads) {
  CheckQuotas(bytes, quotas);
  // The sink is declared before the parser, which refers to it. MaxDepth only sizes the first
  // allocation here; the parser enforces the limit.
  TreeSink sink(payloads, quotas.MaxDepth);
  RecordParser<TreeSink> parser(bytes, quotas, session, sink);
  parser.Run();
  // Reached only if Run did not throw, so no partial tree is ever returned.
  return sink.Take();
}

std::string BinaryXmlReader::ToText(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas,
                                    const XmlBinaryReaderSession* session) {
  CheckQuotas(bytes, quotas);
  std::string out;
  // A starting guess for the size, since text with its end tags tends to outgrow the records; the
  // string grows further if needed.
  out.reserve(bytes.size() * 2);
  TextSink sink(out);
  RecordParser<TextSink> parser(bytes, quotas, session, sink);
  parser.Run();
  // Text written before a failure is discarded with the local string when Run throws.
  return out;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
