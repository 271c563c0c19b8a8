// XmlBinaryWriter: writes .NET Binary XML, the records .NET's binary writer
// emits for the same calls.
//
//   std::string bytes;
//   XmlBinaryWriter writer(bytes);
//   writer.WriteStartElement("s", "Envelope");                 // a dictionary string: 56 02
//   writer.WriteXmlnsAttribute("s", "http://www.w3.org/2003/05/soap-envelope");
//   writer.WriteStartElement("", "Count");
//   writer.WriteString("42");                                   // an Int8Text record
//   writer.WriteEndElement();                                   // folded into the text record
//   writer.WriteEndElement();
//
// Names and namespaces in the static dictionary are written as dictionary
// strings, others inline, or, with a session, as session strings while the
// session has room. A single-letter prefix takes the short record forms.
// WriteString writes a typed record when the text is exactly the text form
// of a value that record carries (integers, "true"/"false", short decimals,
// xs:dateTime without offset or in UTC, xs:duration, GUIDs, urn:uuid ids,
// base64 of 12 characters or more with a digit, '+', '/' or '=', "p:name"
// with a dictionary name, a dictionary string): so the document reads back as the same text, while a
// value written by a typed serializer takes its typed record, as .NET
// writes it. The text before an end tag carries the EndElement in its
// record.
//
// A writer is used by one thread; it writes to `out` as it goes.
#pragma once

#include "valdra/ToolkitExport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriterSession.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

class VALDRA_TOOLKIT_EXPORT XmlBinaryWriter {
 public:
  // The kinds of a date, as .NET's DateTimeKind.
  enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

  // `session`: where names not in the static dictionary go, or none (as
  // over HTTP, where every message stands alone).
  explicit XmlBinaryWriter(std::string& out, XmlBinaryWriterSession* session = nullptr) noexcept
      : out_(out), session_(session) {}

  // The structure. Names must be XML names without colon (prefixes too);
  // InvalidOperationException for an attribute outside a start tag, an end
  // element with none open, or content outside the root.
  void WriteStartElement(std::string_view prefix, std::string_view localName);
  void WriteXmlnsAttribute(std::string_view prefix, std::string_view ns);
  void WriteAttributeString(std::string_view prefix, std::string_view localName, std::string_view value);
  void WriteEndElement();
  void WriteComment(std::string_view text);

  // WriteString: text content, typed where the text allows (see above).
  void WriteString(std::string_view text);
  // WriteChars: text content, always as characters.
  void WriteChars(std::string_view text);

  // Typed content, as .NET's WriteValue.
  void WriteValue(bool value);
  void WriteValue(std::int64_t value);
  void WriteValue(std::uint64_t value);
  void WriteValue(float value);
  void WriteValue(double value);
  // WriteDateTime: `ticks` of 100 ns since 0001-01-01 (below the year
  // 10000, else ArgumentOutOfRangeException); a local time is given as its
  // UTC instant, as .NET's DateTime.ToBinary gives it.
  void WriteDateTime(std::uint64_t ticks, DateTimeKind kind);
  void WriteTimeSpan(std::int64_t ticks);
  // WriteGuid: the GUID's 16 bytes in .NET's order (Guid.ToByteArray).
  void WriteGuid(const std::array<std::uint8_t, 16>& bytes);
  void WriteUniqueId(const std::array<std::uint8_t, 16>& bytes);
  void WriteBase64(std::string_view bytes);

  // WriteArray: `values.size()` elements prefix:localName, one value each,
  // as one array record (nothing for no values).
  void WriteArray(std::string_view prefix, std::string_view localName, std::span<const std::int32_t> values);
  void WriteArray(std::string_view prefix, std::string_view localName, std::span<const std::int64_t> values);
  void WriteArray(std::string_view prefix, std::string_view localName, std::span<const double> values);

  // Depth: the number of open elements.
  std::size_t Depth() const noexcept { return depth_; }

  // FromText: the binary form of an XML document (UTF-8 text), with the
  // same prefixes, declarations and attribute order. The text is checked
  // as the text reader checks it (XmlReadException, QuotaExceededException).
  // Cost O(n).
  static std::string FromText(std::string_view xml, XmlBinaryWriterSession* session = nullptr,
                              const XmlReaderQuotas& quotas = {});

 private:
  enum class State { Document, StartTag, Content, Done };

  void BeginContent();
  void WriteName(std::string_view name, bool isName);
  void WriteTextRecord(std::string_view text, bool typed);
  void WriteCharsRecord(std::string_view text);
  void MarkText(std::size_t position);
  void WriteArrayHead(std::string_view prefix, std::string_view localName, std::uint8_t valueType, std::size_t count);

  std::string& out_;
  XmlBinaryWriterSession* session_;
  State state_ = State::Document;
  std::size_t depth_ = 0;
  // Where the last content text record's type byte is, to fold the next
  // EndElement into it; npos when something else came after it.
  std::size_t lastText_ = std::string::npos;
  bool inAttribute_ = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
