// Every record type of binary XML, each in a small hand-made document,
// checked against the text it reads as; and the writer's choice of records
// for the same texts.
#include <gtest/gtest.h>

#include <string>

#include "BinaryTestBytes.h"
#include "valdra/platform/serialization/binary/XmlBinaryReader.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"

namespace BinaryXmlRecordsTests {

using namespace Valdra::Common::Toolkit::Platform::Serialization::Binary;
using namespace BinaryTestBytes;

// Checks the binary format in both directions against byte strings written out by hand. The record
// cases go from bytes to text through XmlBinaryReader::ToText; the writer cases go from text to
// bytes through XmlBinaryWriter::FromText, then back to text and to bytes again. One test does
// both for a whole SOAP envelope, and the last drives the writer's own methods for typed values
// and arrays. No test here passes a session, so the dictionary ids in the bytes are the even,
// static ones. The tests share constant tables and no changing state, so they can run in any
// order.
struct RecordCase {
  const char* Name;
  // Kept as std::string because many documents hold 00 bytes, at which a C string would end.
  std::string Bytes;
  // The exact output: an element without content is spelled with a start and an end tag, and
  // values appear in the reader's own number and date forms.
  std::string Text;
};

// Static dictionary ids the cases use.
//   0x00 mustUnderstand  0x02 Envelope  0x04 the SOAP 1.2 namespace
//   0x06 the WS-Addressing 1.0 namespace  0x08 Header  0x0A Action  0x0E Body
const std::string Soap12 = "http://www.w3.org/2003/05/soap-envelope";
// Must stand above both tables, which use it while they are built; objects of one source file are
// initialized in the order they are defined.
const std::string Addressing = "http://www.w3.org/2005/08/addressing";

// <doc> ... </doc> around text records (element content).
std::string Doc(const std::string& records) { return H("40") + S("doc") + records + H("01"); }
// <doc a="..."> with the value given by one text record.
std::string Attr(const std::string& record) { return H("40") + S("doc") + H("04") + S("a") + record + H("01"); }

// Numbers are stored low byte first, and a text record's odd form also closes its element: 80 is
// 0, 81 is 0 and the end. In ArrayOfInt32, 03 starts the array, 40 01 61 and 01 give the repeated
// element, 8D the value type and 03 the count; three four-byte values follow. Letter prefixes are
// part of the record type: 56 is 44 plus 12 hex, 18 letters after a, so s. In DecimalText 06 is
// the scale and 80 2D 4E the number 5123456, giving 5.123456. A date's top bits hold its kind,
// hence 48 instead of 08 for UTC.
const RecordCase Cases[] = {
    // Miscellaneous records.
    {"EndElement", H("40") + S("doc") + H("01"), "<doc></doc>"},
    {"Comment", H("02") + S("note") + H("40") + S("doc") + H("01"), "<!--note--><doc></doc>"},
    {"ArrayOfInt32", H("40") + S("r") + H("03 40") + S("a") + H("01 8D 03 01 00 00 00 FF FF FF FF 00 00 00 80 01"),
     "<r><a>1</a><a>-1</a><a>-2147483648</a></r>"},
    {"ArrayOfBool", H("40") + S("r") + H("03 40") + S("b") + H("01 B5 02 01 00 01"), "<r><b>true</b><b>false</b></r>"},
    {"ArrayOfInt16", H("40") + S("r") + H("03 40") + S("a") + H("01 8B 02 33 33 88 88 01"),
     "<r><a>13107</a><a>-30584</a></r>"},
    {"ArrayOfInt64", H("40") + S("r") + H("03 40") + S("a") + H("01 8F 01 00 00 00 00 00 01 00 00 01"),
     "<r><a>1099511627776</a></r>"},
    {"ArrayOfFloat", H("40") + S("r") + H("03 40") + S("a") + H("01 91 01 CD CC 01 42 01"), "<r><a>32.45</a></r>"},
    {"ArrayOfDouble", H("40") + S("r") + H("03 40") + S("a") + H("01 93 01 11 2D 44 54 FB 21 09 40 01"),
     "<r><a>3.14159265358979</a></r>"},
    {"ArrayOfDecimal",
     H("40") + S("r") + H("03 40") + S("a") + H("01 95 01 00 00 06 00 00 00 00 00 80 2D 4E 00 00 00 00 00 01"),
     "<r><a>5.123456</a></r>"},
    {"ArrayOfDateTime", H("40") + S("r") + H("03 40") + S("a") + H("01 97 01 00 40 8E F9 5B 47 C8 08 01"),
     "<r><a>2006-05-17T00:00:00</a></r>"},
    {"ArrayOfTimeSpan", H("40") + S("r") + H("03 40") + S("a") + H("01 AF 01 00 B0 8E F0 1B 00 00 00 01"),
     "<r><a>PT3H20M</a></r>"},
    {"ArrayOfUuid",
     H("40") + S("r") + H("03 40") + S("a") + H("01 B1 01 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 01"),
     "<r><a>03020100-0504-0706-0809-0a0b0c0d0e0f</a></r>"},
    {"ArrayWithAttributes", H("40") + S("r") + H("03 40") + S("a") + H("04") + S("k") + H("98") + S("v") +
                                H("01 8D 02 07 00 00 00 08 00 00 00 01"),
     "<r><a k=\"v\">7</a><a k=\"v\">8</a></r>"},
    // Attribute records.
    {"ShortAttribute", Attr(H("84")), "<doc a=\"false\"></doc>"},
    {"Attribute", H("40") + S("doc") + H("09") + S("pre") + S("http://abc") + H("05") + S("pre") + S("attr") + H("84 01"),
     "<doc xmlns:pre=\"http://abc\" pre:attr=\"false\"></doc>"},
    {"ShortDictionaryAttribute", H("40") + S("doc") + H("06 00 86 01"), "<doc mustUnderstand=\"true\"></doc>"},
    {"DictionaryAttribute", H("40") + S("doc") + H("09") + S("pre") + S("http://abc") + H("07") + S("pre") + H("0A 86 01"),
     "<doc xmlns:pre=\"http://abc\" pre:Action=\"true\"></doc>"},
    {"ShortXmlnsAttribute", H("40") + S("doc") + H("08") + S("http://abc") + H("01"),
     "<doc xmlns=\"http://abc\"></doc>"},
    {"XmlnsAttribute", H("40") + S("doc") + H("09") + S("p") + S("http://abc") + H("01"),
     "<doc xmlns:p=\"http://abc\"></doc>"},
    {"ShortDictionaryXmlnsAttribute", H("40") + S("doc") + H("0A 04 01"), "<doc xmlns=\"" + Soap12 + "\"></doc>"},
    {"DictionaryXmlnsAttribute", H("40") + S("doc") + H("0B") + S("p") + H("06 01"),
     "<doc xmlns:p=\"" + Addressing + "\"></doc>"},
    {"PrefixDictionaryAttributeA", H("40") + S("doc") + H("09") + S("a") + S("http://abc") + H("0C 0A 98") + S("hello") + H("01"),
     "<doc xmlns:a=\"http://abc\" a:Action=\"hello\"></doc>"},
    {"PrefixDictionaryAttributeZ", H("40") + S("doc") + H("09") + S("z") + S("http://abc") + H("25 08 98") + S("world") + H("01"),
     "<doc xmlns:z=\"http://abc\" z:Header=\"world\"></doc>"},
    {"PrefixAttributeA", H("40") + S("doc") + H("09") + S("a") + S("http://abc") + H("26") + S("attr") + H("86 01"),
     "<doc xmlns:a=\"http://abc\" a:attr=\"true\"></doc>"},
    {"PrefixAttributeZ", H("40") + S("doc") + H("09") + S("z") + S("http://abc") + H("3F") + S("abc") + H("98") + S("xyz") + H("01"),
     "<doc xmlns:z=\"http://abc\" z:abc=\"xyz\"></doc>"},
    // Element records.
    {"ShortElement", H("40") + S("doc") + H("01"), "<doc></doc>"},
    {"Element", H("41") + S("pre") + S("doc") + H("09") + S("pre") + S("http://abc") + H("01"),
     "<pre:doc xmlns:pre=\"http://abc\"></pre:doc>"},
    {"ShortDictionaryElement", H("42 0E 01"), "<Body></Body>"},
    {"DictionaryElement", H("43") + S("pre") + H("0E 09") + S("pre") + S("http://abc") + H("01"),
     "<pre:Body xmlns:pre=\"http://abc\"></pre:Body>"},
    {"PrefixDictionaryElementA", H("44 0A 09") + S("a") + S("http://abc") + H("01"),
     "<a:Action xmlns:a=\"http://abc\"></a:Action>"},
    {"PrefixDictionaryElementS", H("56 02 0B") + S("s") + H("04 01"), "<s:Envelope xmlns:s=\"" + Soap12 + "\"></s:Envelope>"},
    {"PrefixDictionaryElementZ", H("5D 08 09") + S("z") + S("http://abc") + H("01"),
     "<z:Header xmlns:z=\"http://abc\"></z:Header>"},
    {"PrefixElementA", H("5E") + S("hello") + H("09") + S("a") + S("http://abc") + H("01"),
     "<a:hello xmlns:a=\"http://abc\"></a:hello>"},
    {"PrefixElementZ", H("77") + S("hello") + H("09") + S("z") + S("http://abc") + H("01"),
     "<z:hello xmlns:z=\"http://abc\"></z:hello>"},
    // Text records, in content and as attribute values.
    {"ZeroText", Attr(H("80")), "<doc a=\"0\"></doc>"},
    {"ZeroTextWithEndElement", H("40") + S("abc") + H("81"), "<abc>0</abc>"},
    {"OneText", Attr(H("82")), "<doc a=\"1\"></doc>"},
    {"OneTextWithEndElement", H("40") + S("abc") + H("83"), "<abc>1</abc>"},
    {"FalseText", Doc(H("84")), "<doc>false</doc>"},
    {"FalseTextWithEndElement", H("40") + S("abc") + H("85"), "<abc>false</abc>"},
    {"TrueText", Doc(H("86")), "<doc>true</doc>"},
    {"TrueTextWithEndElement", H("40") + S("abc") + H("87"), "<abc>true</abc>"},
    {"Int8Text", Attr(H("88 DE")), "<doc a=\"-34\"></doc>"},
    {"Int8TextWithEndElement", H("40") + S("v") + H("89 7F"), "<v>127</v>"},
    {"Int16Text", Attr(H("8A 00 80")), "<doc a=\"-32768\"></doc>"},
    {"Int16TextWithEndElement", H("40") + S("v") + H("8B FF 7F"), "<v>32767</v>"},
    {"Int32Text", Attr(H("8C 15 CD 5B 07")), "<doc a=\"123456789\"></doc>"},
    {"Int32TextWithEndElement", H("40") + S("v") + H("8D FF FF FF 7F"), "<v>2147483647</v>"},
    {"Int64Text", Attr(H("8E 00 00 00 80 00 00 00 00")), "<doc a=\"2147483648\"></doc>"},
    {"Int64TextWithEndElement", H("40") + S("v") + H("8F 00 00 00 00 00 00 00 80"), "<v>-9223372036854775808</v>"},
    {"FloatText", Attr(H("90 CD CC 8C 3F")), "<doc a=\"1.1\"></doc>"},
    {"FloatTextWithEndElement", H("40") + S("Price") + H("91 CD CC 01 42"), "<Price>32.45</Price>"},
    {"FloatSpecials", Doc(H("A4 90 00 00 80 7F 90 00 00 80 FF 90 00 00 C0 7F 90 00 00 00 80 90 00 00 C8 42 A6")),
     "<doc>INF -INF NaN -0 100</doc>"},
    {"DoubleText", Attr(H("92 74 57 14 8B 0A BF 05 40")), "<doc a=\"2.71828182845905\"></doc>"},
    {"DoubleTextWithEndElement", H("40") + S("PI") + H("93 11 2D 44 54 FB 21 09 40"), "<PI>3.14159265358979</PI>"},
    {"DoubleExponents", Doc(H("A4 92 00 00 00 00 00 00 F0 43 92 F1 68 E3 88 B5 F8 E4 3E 92 00 00 00 00 00 00 F0 3F A6")),
     "<doc>1.8446744073709552E+19 1E-05 1</doc>"},
    {"DecimalText", Attr(H("94 00 00 06 00 00 00 00 00 80 2D 4E 00 00 00 00 00")), "<doc a=\"5.123456\"></doc>"},
    {"DecimalTextWithEndElement", H("40") + S("MaxValue") + H("95 00 00 00 00 FF FF FF FF FF FF FF FF FF FF FF FF"),
     "<MaxValue>79228162514264337593543950335</MaxValue>"},
    {"DecimalNegativeSmall", Doc(H("94 00 00 03 80 00 00 00 00 05 00 00 00 00 00 00 00")), "<doc>-0.005</doc>"},
    {"DateTimeText", Attr(H("96 FF 3F 37 F4 75 28 CA 2B")), "<doc a=\"9999-12-31T23:59:59.9999999\"></doc>"},
    {"DateTimeTextWithEndElement", H("40") + S("d") + H("97 00 40 8E F9 5B 47 C8 08"), "<d>2006-05-17T00:00:00</d>"},
    {"DateTimeUtc", Doc(H("96 00 40 8E F9 5B 47 C8 48")), "<doc>2006-05-17T00:00:00Z</doc>"},
    {"DateTimeFirst", Doc(H("96 00 00 00 00 00 00 00 00")), "<doc>0001-01-01T00:00:00</doc>"},
    {"Chars8Text", Doc(H("98") + S("hello")), "<doc>hello</doc>"},
    {"Chars8TextWithEndElement", H("40") + S("a") + H("99") + S("hello"), "<a>hello</a>"},
    {"Chars8TextEscapedInContent", Doc(H("98") + S("\"&<>'")), "<doc>\"&amp;&lt;&gt;'</doc>"},
    {"Chars8TextEscapedInAttribute", Attr(H("98") + S("\"&<>'")), "<doc a=\"&quot;&amp;&lt;&gt;'\"></doc>"},
    {"Chars8TextUtf8", Doc(H("98 05 C3 A9 E2 82 AC")), "<doc>\xC3\xA9\xE2\x82\xAC</doc>"},
    {"Chars16Text", Doc(H("9A 05 00") + R("hello")), "<doc>hello</doc>"},
    {"Chars16TextWithEndElement", H("40") + S("a") + H("9B 05 00") + R("hello"), "<a>hello</a>"},
    {"Chars32Text", Doc(H("9C 05 00 00 00") + R("hello")), "<doc>hello</doc>"},
    {"Chars32TextWithEndElement", H("40") + S("a") + H("9D 05 00 00 00") + R("hello"), "<a>hello</a>"},
    {"Bytes8Text", Doc(H("9E 08 00 01 02 03 04 05 06 07")), "<doc>AAECAwQFBgc=</doc>"},
    {"Bytes8TextWithEndElement", H("40") + S("Base64") + H("9F 01 FF"), "<Base64>/w==</Base64>"},
    {"Bytes16Text", Doc(H("A0 03 00 01 02 03")), "<doc>AQID</doc>"},
    {"Bytes16TextWithEndElement", H("40") + S("b") + H("A1 00 00"), "<b></b>"},
    {"Bytes32Text", Doc(H("A2 02 00 00 00 FF FE")), "<doc>//4=</doc>"},
    {"Bytes32TextWithEndElement", H("40") + S("b") + H("A3 01 00 00 00 00"), "<b>AA==</b>"},
    {"StartListText", Attr(H("A4 88 7B 98") + S("hello") + H("86 A6")), "<doc a=\"123 hello true\"></doc>"},
    {"EndListTextInContent", Doc(H("A4 80 82 A6")), "<doc>0 1</doc>"},
    {"EmptyText", Attr(H("A8")), "<doc a=\"\"></doc>"},
    {"EmptyTextWithEndElement", H("40") + S("doc") + H("A9"), "<doc></doc>"},
    {"DictionaryText", Attr(H("AA 04")), "<doc a=\"" + Soap12 + "\"></doc>"},
    {"DictionaryTextWithEndElement", H("40") + S("Type") + H("AB 02"), "<Type>Envelope</Type>"},
    {"UniqueIdText", Doc(H("AC 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF")),
     "<doc>urn:uuid:33221100-5544-7766-8899-aabbccddeeff</doc>"},
    {"UniqueIdTextWithEndElement", H("40") + S("id") + H("AD 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"),
     "<id>urn:uuid:33221100-5544-7766-8899-aabbccddeeff</id>"},
    {"TimeSpanText", Doc(H("AE 00 C4 F5 32 FF FF FF FF")), "<doc>-PT5M44S</doc>"},
    {"TimeSpanTextWithEndElement", H("40") + S("t") + H("AF 00 B0 8E F0 1B 00 00 00"), "<t>PT3H20M</t>"},
    {"TimeSpanForms", Doc(H("A4 AE 00 00 00 00 00 00 00 00 AE 00 28 2E 8C D1 00 00 00 AE 05 00 00 00 00 00 00 00 "
                            "AE 00 00 00 00 00 00 00 80 A6")),
     "<doc>PT0S P1DT1H PT0.0000005S -P10675199DT2H48M5.4775808S</doc>"},
    {"UuidText", Doc(H("B0 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F")),
     "<doc>03020100-0504-0706-0809-0a0b0c0d0e0f</doc>"},
    {"UuidTextWithEndElement", H("40") + S("ID") + H("B1 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"),
     "<ID>03020100-0504-0706-0809-0a0b0c0d0e0f</ID>"},
    {"UInt64Text", Doc(H("B2 FF FF FF FF FF FF FF FF")), "<doc>18446744073709551615</doc>"},
    {"UInt64TextWithEndElement", H("40") + S("u") + H("B3 FE FF FF FF FF FF FF FF"), "<u>18446744073709551614</u>"},
    {"BoolText", Doc(H("B4 01")), "<doc>true</doc>"},
    {"BoolTextWithEndElement", H("40") + S("b") + H("B5 00"), "<b>false</b>"},
    {"UnicodeChars8Text", Attr(H("B6 06 75 00 6E 00 69 00")), "<doc a=\"uni\"></doc>"},
    {"UnicodeChars8TextWithEndElement", H("40") + S("U") + H("B7 06 75 00 6E 00 69 00"), "<U>uni</U>"},
    {"UnicodeChars16Text", Attr(H("B8 08 00 75 00 6E 00 69 00 32 00")), "<doc a=\"uni2\"></doc>"},
    {"UnicodeChars16TextWithEndElement", H("40") + S("U16") + H("B9 08 00 75 00 6E 00 69 00 32 00"), "<U16>uni2</U16>"},
    {"UnicodeChars32Text", Attr(H("BA 04 00 00 00 33 00 32 00")), "<doc a=\"32\"></doc>"},
    {"UnicodeChars32TextWithEndElement", H("40") + S("U32") + H("BB 04 00 00 00 33 00 32 00"), "<U32>32</U32>"},
    {"UnicodeSurrogatePair", Doc(H("B6 06 E9 00 3D D8 00 DE")), "<doc>\xC3\xA9\xF0\x9F\x98\x80</doc>"},
    {"QNameDictionaryText", Attr(H("BC 08 02")), "<doc a=\"i:Envelope\"></doc>"},
    {"QNameDictionaryTextWithEndElement", H("40") + S("Type") + H("BD 12 0E"), "<Type>s:Body</Type>"},
    // Several text records make one text.
    {"TextsConcatenate", Doc(H("8C D2 04 00 00 84")), "<doc>1234false</doc>"},
};

// The fixture holds nothing; it joins the test body to the table. A single case can be run by its
// full name, for example EveryRecordType/BinaryRecord.ReadsAsItsText/ZeroText.
class BinaryRecord : public testing::TestWithParam<RecordCase> {};

// Default quotas and no session apply. A list, from A4 to A6, reads with a space between its
// values, while plain records in a row run together: 8C D2 04 00 00 is 1234 and 84 is false, read
// as 1234false.
TEST_P(BinaryRecord, ReadsAsItsText) {
  const RecordCase& c = GetParam();
  // Compares whole strings, so spacing, escaping and attribute order count too. On a failure the
  // input is shown in hex, since much of it is not printable.
  EXPECT_EQ(XmlBinaryReader::ToText(c.Bytes), c.Text) << c.Name << ": " << Hex(c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(EveryRecordType, BinaryRecord, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.Name); });

// The SOAP envelope of the format's own example, byte for byte as .NET
// writes it: dictionary strings for the envelope's names, the short
// prefixed records, OneText for mustUnderstand, and the end elements folded
// into the text records.
TEST(BinaryWriter, WritesTheEnvelopeAsDotNetDoes) {
  // The text is already in the form the reader gives: end tags are written in full, and xmlns:a
  // stands before xmlns:s as in the bytes. The last check needs this, because it compares the text
  // that comes back with this very string.
  const std::string text =
      "<s:Envelope xmlns:a=\"" + Addressing + "\" xmlns:s=\"" + Soap12 +
      "\"><s:Header><a:Action s:mustUnderstand=\"1\">action</a:Action></s:Header><s:Body><Inventory>0</Inventory>"
      "</s:Body></s:Envelope>";
  // 56 02 opens s:Envelope; 0B 01 61 06 and 0B 01 73 04 declare a and s by dictionary ids. 56 08
  // is s:Header and 44 0A is a:Action. 1E 00 is s:mustUnderstand, 1E being 0C hex plus 18 for the
  // letter s, with 82 for the value 1. 99 06 gives six characters and closes a:Action, 01 closes
  // the header, and 56 0E opens s:Body. 40 09 opens Inventory with its nine letters written out,
  // 81 writes 0 and closes it, and the last two 01 bytes close body and envelope.
  const std::string expected = H("56 02 0B 01 61 06 0B 01 73 04 56 08 44 0A 1E 00 82 99 06") + R("action") +
                               H("01 56 0E 40 09") + R("Inventory") + H("81 01 01");
  const std::string bytes = XmlBinaryWriter::FromText(text);
  EXPECT_EQ(Hex(bytes), Hex(expected));
  EXPECT_EQ(XmlBinaryReader::ToText(bytes), text);
}

// Pairs a text with the one byte form expected for it. Several cases lie close to where the choice
// changes: 300 is past the one-byte range and takes 8B with 2C 01, 007 and +7 stay characters
// because a number would read back as 7, and 1.50 would lose its zero. Internationalize has 16
// letters, all valid in Base64, yet is written as characters.
struct WriterCase {
  const char* Name;
  // Need not be in the reader's output form: an empty-element tag or a character reference is
  // fine, because the test compares bytes after the round trip and not this text.
  std::string Text;
  // The complete document. Where a value is the last content of its element, its record has the
  // odd type and no 01 follows; in MixedContent x takes 98 because an element comes after it, and
  // y takes 99.
  std::string Bytes;
};

// The record the writer picks for a text: typed only where the value reads
// back as the very same text.
const WriterCase WriterCases[] = {
    {"Zero", "<w>0</w>", H("40") + S("w") + H("81")},
    {"Int8", "<w>-34</w>", H("40") + S("w") + H("89 DE")},
    {"Int16", "<w>300</w>", H("40") + S("w") + H("8B 2C 01")},
    {"Int32", "<w>123456789</w>", H("40") + S("w") + H("8D 15 CD 5B 07")},
    {"Int64", "<w>2147483648</w>", H("40") + S("w") + H("8F 00 00 00 80 00 00 00 00")},
    {"UInt64", "<w>18446744073709551615</w>", H("40") + S("w") + H("B3 FF FF FF FF FF FF FF FF")},
    {"LeadingZeroStaysText", "<w>007</w>", H("40") + S("w") + H("99") + S("007")},
    {"PlusSignStaysText", "<w>+7</w>", H("40") + S("w") + H("99") + S("+7")},
    {"Booleans", "<w x=\"true\">false</w>", H("40") + S("w") + H("04") + S("x") + H("86 85")},
    {"Float", "<w>1.5</w>", H("40") + S("w") + H("91 00 00 C0 3F")},
    {"Double", "<w>3.14159265</w>", H("40") + S("w") + H("93 F1 D4 C8 53 FB 21 09 40")},
    {"TrailingZeroStaysText", "<w>1.50</w>", H("40") + S("w") + H("99") + S("1.50")},
    {"DateTime", "<w>2006-05-17T00:00:00</w>", H("40") + S("w") + H("97 00 40 8E F9 5B 47 C8 08")},
    {"DateTimeUtc", "<w>2006-05-17T00:00:00Z</w>", H("40") + S("w") + H("97 00 40 8E F9 5B 47 C8 48")},
    {"DateTimeWithOffsetStaysText", "<w>2006-05-17T00:00:00+02:00</w>",
     H("40") + S("w") + H("99") + S("2006-05-17T00:00:00+02:00")},
    {"Duration", "<w>PT3H20M</w>", H("40") + S("w") + H("AF 00 B0 8E F0 1B 00 00 00")},
    {"Guid", "<w>03020100-0504-0706-0809-0a0b0c0d0e0f</w>",
     H("40") + S("w") + H("B1 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F")},
    {"UpperCaseGuidStaysText", "<w>03020100-0504-0706-0809-0A0B0C0D0E0F</w>",
     H("40") + S("w") + H("99") + S("03020100-0504-0706-0809-0A0B0C0D0E0F")},
    {"UniqueId", "<w>urn:uuid:33221100-5544-7766-8899-aabbccddeeff</w>",
     H("40") + S("w") + H("AD 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF")},
    {"Base64", "<w>AAECAwQFBgcICQoLDA==</w>", H("40") + S("w") + H("9F 0D 00 01 02 03 04 05 06 07 08 09 0A 0B 0C")},
    {"WordStaysText", "<w>Internationalize</w>", H("40") + S("w") + H("99") + S("Internationalize")},
    {"DictionaryText", "<w>" + Addressing + "</w>", H("40") + S("w") + H("AB 06")},
    {"QName", "<w>s:Envelope</w>", H("40") + S("w") + H("BD 12 02")},
    {"EmptyElement", "<w/>", H("40") + S("w") + H("01")},
    {"EmptyAttribute", "<w x=\"\"/>", H("40") + S("w") + H("04") + S("x") + H("A8 01")},
    {"LongText", "<w>" + std::string(300, 'x') + "</w>", H("40") + S("w") + H("9B 2C 01") + std::string(300, 'x')},
    {"MixedContent", "<w>x<b/>y</w>", H("40") + S("w") + H("98") + S("x") + H("40") + S("b") + H("01 99") + S("y")},
    {"EscapesDecoded", "<w>&lt;&amp;&#xD;</w>", H("40") + S("w") + H("99 03 3C 26 0D")},
    {"LongPrefix", "<pre:w xmlns:pre=\"urn:x\" pre:b=\"v\"/>",
     H("41") + S("pre") + S("w") + H("09") + S("pre") + S("urn:x") + H("05") + S("pre") + S("b") + H("98") + S("v") +
         H("01")},
};

class BinaryWriterRecord : public testing::TestWithParam<WriterCase> {};

// Works in two steps: the bytes must match the table, and then must survive a trip through the
// reader and the writer. For LongText the 300 letters need 9B with a two-byte length, 2C 01, since
// one byte counts to 255 at most.
TEST_P(BinaryWriterRecord, PicksTheRecordAndReadsBack) {
  const WriterCase& c = GetParam();
  const std::string bytes = XmlBinaryWriter::FromText(c.Text);
  EXPECT_EQ(Hex(bytes), Hex(c.Bytes)) << c.Name;
  // The text form read back: the same document (an empty element gets its
  // end tag, references come back escaped as the text writer escapes).
  const std::string back = XmlBinaryReader::ToText(bytes);
  // The rewritten document has to come out the same, so the record chosen for a value must be
  // chosen again for the text that record reads as. A value read back in another spelling, such as
  // 1.5 for 1.50, would show up here as different bytes.
  EXPECT_EQ(XmlBinaryWriter::FromText(back), bytes) << c.Name << ": " << back;
}

// These run under Texts/BinaryWriterRecord, so names need to be unique within this table alone;
// DictionaryText, for one, stands in both tables.
INSTANTIATE_TEST_SUITE_P(Texts, BinaryWriterRecord, testing::ValuesIn(WriterCases),
                         [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.Name); });

// Calls the writer's methods directly instead of giving it a text. Each start call here is paired
// with an end call, the outer r being closed last; WriteArray writes its elements whole and takes
// no end call of its own.
TEST(BinaryWriter, WritesTypedValuesAndArrays) {
  std::string bytes;
  // The writer puts its output into this string, which therefore must outlive it; the bytes are
  // read below right after the last end element.
  XmlBinaryWriter writer(bytes);
  writer.WriteStartElement("", "r");
  writer.WriteStartElement("", "d");
  // Counted in steps of 100 nanoseconds from the start of year 1: 732447 days of 864000000000
  // steps make 2006-05-17 at midnight. The kind adds the Z.
  writer.WriteDateTime(632834208000000000ULL, XmlBinaryWriter::DateTimeKind::Utc);
  writer.WriteEndElement();
  writer.WriteStartElement("", "t");
  // In the same 100-nanosecond steps, 3440000000 is 344 seconds, or 5 minutes 44 seconds, and the
  // sign becomes a minus before the P.
  writer.WriteTimeSpan(-3440000000LL);
  writer.WriteEndElement();
  writer.WriteStartElement("", "g");
  // The first three groups are stored low byte first, so 0 1 2 3 reads as 03020100, 4 5 as 0504
  // and 6 7 as 0706; the last eight bytes keep their order.
  writer.WriteGuid({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  writer.WriteEndElement();
  writer.WriteStartElement("", "b");
  // Three bytes make exactly four Base64 characters, AQID, with no padding.
  writer.WriteBase64(std::string("\x01\x02\x03", 3));
  writer.WriteEndElement();
  writer.WriteStartElement("", "x");
  // For this value the text alone is checked, so the test leaves open which record carries it.
  writer.WriteValue(2.5);
  writer.WriteEndElement();
  // The element type of the array sets the record: 32-bit integers go out under 8D, four bytes
  // each.
  const std::int32_t numbers[] = {1, -1};
  writer.WriteArray("", "i", numbers);
  writer.WriteEndElement();
  EXPECT_EQ(XmlBinaryReader::ToText(bytes),
            "<r><d>2006-05-17T00:00:00Z</d><t>-PT5M44S</t><g>03020100-0504-0706-0809-0a0b0c0d0e0f</g><b>AQID</b>"
            "<x>2.5</x><i>1</i><i>-1</i></r>");
  // Two separate i elements would read back as the same text, so the bytes are searched for the
  // array record itself: 03, the element 40 01 69 with its end 01, the type 8D and the count 2.
  EXPECT_NE(bytes.find(H("03 40") + S("i") + H("01 8D 02")), std::string::npos) << Hex(bytes);
}

}  // namespace BinaryXmlRecordsTests
