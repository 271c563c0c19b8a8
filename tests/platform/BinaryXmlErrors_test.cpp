// What the binary reader does with bad input and documents over its
// quotas: a clear exception naming what was wrong and the byte where it was
// found, never a crash; and the session's string tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BinaryTestBytes.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/serialization/binary/XmlBinaryReader.h"
#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriterSession.h"
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace BinaryXmlErrorsTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Serialization::Binary;
using Valdra::Common::Toolkit::Platform::ServiceModel::QuotaExceededException;
using Valdra::Common::Toolkit::Platform::ServiceModel::XmlReadException;
using namespace BinaryTestBytes;
using Serialization::Binary::internal::BinaryXmlReader;

// Feeds damaged or oversized documents to the binary reader, and string tables to the session
// classes, and checks both the type of the exception and what it says. The table cases run through
// one parameterized test: it applies the case's quota change to a default set, reads the bytes,
// and compares the exception with the type, message part and offset the case names. The session
// tests depend on their order of steps, since a table that is accepted changes the session for
// what follows, and a table comes before the body that refers to it.
enum class Expect { Xml, Quota };

// Cases are filled by position, so fields left off at the end take their defaults, and a case that
// sets a quota must also give At, which it writes as -1.
struct BadInput {
  const char* Name;
  std::string Bytes;
  Expect Error;
  // A part of the message: what, and where.
  const char* Says;
  // The byte an XmlReadException names, or -1 to leave it unchecked.
  std::int64_t At = -1;
  // Changes one limit in an otherwise default quota set; an empty function leaves the defaults
  // alone.
  std::function<void(XmlDictionaryReaderQuotas&)> Quotas = {};
};

// Offsets count from zero over the whole document. In UnknownRecordType00 the element record is
// byte 0, the name's length byte 1 and the letter v byte 2, so the bad record is byte 3.
// Multi-byte numbers carry seven bits a byte, low part first: FE 07 is 126 + 7 * 128 = 1022.
// ArrayLongerThanItsBytes declares 5 values of 4 bytes, 20 in all, with 5 bytes left. BytesPerRead
// counts 3 bytes for the element, 3 for the attribute's name and 8 for its value, 14 in total.
const BadInput Cases[] = {
    // Structures cut short or out of range.
    {"TruncatedMultiByteInt31", H("40 80"), Expect::Xml, "ends inside the multi-byte integer of element name", 1},
    {"MultiByteInt31Past31Bits", H("42 FF FF FF FF 0F"), Expect::Xml, "does not fit in 31 bits", 1},
    {"TruncatedString", H("40 05") + R("ab"), Expect::Xml, "ends inside element name"},
    {"TruncatedInt32Text", H("40") + S("v") + H("8D 01 02"), Expect::Xml, "ends inside an Int32Text record"},
    {"TruncatedChars", H("40") + S("v") + H("99 09") + R("abc"), Expect::Xml, "ends inside a text record's characters"},
    {"EndsInsideElement", H("40") + S("v") + H("40") + S("w"), Expect::Xml, "ends inside the element w, 2 element(s) deep"},
    {"Empty", "", Expect::Xml, "has no root element"},
    // Record types.
    {"UnknownRecordType00", H("40") + S("v") + H("00"), Expect::Xml, "record type 0x00 is unknown", 3},
    {"UnknownRecordType78", H("40") + S("v") + H("78"), Expect::Xml, "record type 0x78 is unknown", 3},
    {"UnknownRecordTypeA5", H("40") + S("v") + H("A5"), Expect::Xml, "record type 0xA5 is unknown"},
    {"UnknownRecordTypeBE", H("40") + S("v") + H("BE"), Expect::Xml, "record type 0xBE is unknown"},
    {"UnknownRecordTypeFF", H("40") + S("v") + H("FF"), Expect::Xml, "record type 0xFF is unknown"},
    {"AttributeAfterText", H("40") + S("v") + H("98") + S("t") + H("04") + S("x") + H("84 01"), Expect::Xml,
     "attribute record 0x04 follows no element or attribute record", 6},
    {"WithEndElementAsAttributeValue", H("40") + S("v") + H("04") + S("x") + H("85"), Expect::Xml,
     "cannot end an element (0x85)"},
    {"ElementAsAttributeValue", H("40") + S("v") + H("04") + S("x") + H("40"), Expect::Xml, "not a text record"},
    {"EndElementClosesNothing", H("01"), Expect::Xml, "closes no element", 0},
    {"TwoRoots", H("40") + S("v") + H("01 40") + S("w") + H("01"), Expect::Xml, "more than one root element", 4},
    {"TextOutsideRoot", H("98") + S("t"), Expect::Xml, "text outside its root element"},
    {"EndListWithoutStart", H("40") + S("v") + H("A6"), Expect::Xml, "ends no list"},
    {"ListInsideList", H("40") + S("v") + H("A4 A4 A6 A6"), Expect::Xml, "list holds the record 0xA4"},
    // Dictionary strings.
    {"StaticIdPastTheTable", H("42 FE 07 01"), Expect::Xml, "static dictionary has no string with id 1022", 1},
    {"OddIdWithoutSession", H("42 01 01"), Expect::Xml, "refers to a session, and the message has none"},
    {"DictionaryNameNotAName", H("42 04 01"), Expect::Xml, "is not a name"},
    {"DictionaryTextPastTheTable", H("40") + S("v") + H("AB 80 10"), Expect::Xml, "no string with id 2048"},
    // Arrays.
    {"ArrayLongerThanItsBytes", H("40") + S("r") + H("03 40") + S("a") + H("01 8D 05 01 00 00 00 01"), Expect::Xml,
     "declares 5 values of 4 bytes, more than the 5 bytes left", 3},
    {"ArrayOfUnknownType", H("40") + S("r") + H("03 40") + S("a") + H("01 99 01 00 01"), Expect::Xml,
     "value type 0x99 is not one arrays hold"},
    {"ArrayWithoutValues", H("40") + S("r") + H("03 40") + S("a") + H("01 8D 00 01"), Expect::Xml, "holds no values"},
    {"ArrayWithoutEndElement", H("40") + S("r") + H("03 40") + S("a") + H("8D 01 00 00 00 00 01"), Expect::Xml,
     "not followed by an EndElement"},
    {"ArrayOfText", H("40") + S("r") + H("03 98") + S("a"), Expect::Xml, "not an element record"},
    {"ArrayAsManyRoots", H("03 40") + S("a") + H("01 8D 02 01 00 00 00 02 00 00 00"), Expect::Xml,
     "more than one root element"},
    // Values.
    {"BoolTextOfTwo", H("40") + S("v") + H("B5 02"), Expect::Xml, "BoolText record holds 2"},
    {"DateTimeOfKindThree", H("40") + S("v") + H("97 00 00 00 00 00 00 00 C0"), Expect::Xml, "unknown kind"},
    {"DateTimePast9999", H("40") + S("v") + H("97 00 00 00 00 00 00 00 2C"), Expect::Xml, "past 9999"},
    {"DecimalScale29", H("40") + S("v") + H("95 00 00 1D 00 00 00 00 00 01 00 00 00 00 00 00 00"), Expect::Xml,
     "holds no decimal"},
    {"QNamePrefixPastZ", H("40") + S("v") + H("BD 1A 02"), Expect::Xml, "prefix 26 is not a letter"},
    {"NegativeChars32Length", H("40") + S("v") + H("9D FF FF FF FF"), Expect::Xml, "is negative"},
    {"OddUnicodeLength", H("40") + S("v") + H("B7 03 61 00 62"), Expect::Xml, "odd number of bytes"},
    {"UnpairedSurrogate", H("40") + S("v") + H("B7 02 00 D8"), Expect::Xml, "unpaired surrogate"},
    {"InvalidUtf8", H("40") + S("v") + H("99 02 C3 28"), Expect::Xml, "not UTF-8", 3},
    {"NulCharacter", H("40") + S("v") + H("99 01 00"), Expect::Xml, "character XML cannot carry"},
    {"CommentWithDashes", H("02") + S("a--b") + H("40") + S("v") + H("01"), Expect::Xml, "holds \"--\""},
    // Names and namespaces, as the text reader checks them.
    {"NameNotAName", H("40") + S("1v") + H("01"), Expect::Xml, "element name \"1v\" is not a name"},
    {"NameXmlns", H("40") + S("xmlns") + H("01"), Expect::Xml, "is not a name"},
    {"UndeclaredPrefix", H("41") + S("p") + S("v") + H("01"), Expect::Xml, "prefix \"p\" is not declared", 0},
    {"UndeclaredAttributePrefix", H("40") + S("v") + H("26") + S("x") + H("84 01"), Expect::Xml,
     "prefix \"a\" is not declared"},
    {"XmlPrefixRebound", H("40") + S("v") + H("09") + S("xml") + S("urn:x") + H("01"), Expect::Xml,
     "\"xml\" is bound to its own namespace only"},
    {"PrefixBoundToNothing", H("40") + S("v") + H("09") + S("p") + S("") + H("01"), Expect::Xml,
     "cannot be bound to no namespace"},
    {"DuplicateAttribute", H("40") + S("v") + H("04") + S("x") + H("84 04") + S("x") + H("86 01"), Expect::Xml,
     "\"x\" appears twice"},
    {"DuplicateDeclaration", H("40") + S("v") + H("09") + S("p") + S("urn:x") + H("09") + S("p") + S("urn:y") + H("01"),
     Expect::Xml, "\"xmlns:p\" appears twice"},
    {"SameAttributeTwoPrefixes",
     H("40") + S("v") + H("09") + S("p") + S("urn:x") + H("09") + S("q") + S("urn:x") + H("05") + S("p") + S("x") +
         H("84 05") + S("q") + S("x") + H("84 01"),
     Expect::Xml, "\"{urn:x}x\" appears twice"},
    // Quotas.
    {"Depth", H("40") + S("a") + H("40") + S("b") + H("40") + S("c") + H("01 01 01"), Expect::Quota,
     "deeper than MaxDepth (2) (at byte 6)", -1, [](auto& q) { q.MaxDepth = 2; }},
    {"StringContentLength", H("40") + S("v") + H("99") + S("hello"), Expect::Quota,
     "text record at byte 3 holds 5, more than MaxStringContentLength (4)",
     -1, [](auto& q) { q.MaxStringContentLength = 4; }},
    {"UnicodeContentLength", H("40") + S("v") + H("B7 06 61 00 62 00 63 00"), Expect::Quota,
     "more than MaxStringContentLength (2)", -1, [](auto& q) { q.MaxStringContentLength = 2; }},
    {"ArrayLength", H("40") + S("r") + H("03 40") + S("a") + H("01 B5 03 01 00 01 01"), Expect::Quota,
     "array record at byte 3 holds 3, more than MaxArrayLength (2)", -1, [](auto& q) { q.MaxArrayLength = 2; }},
    {"BytesLength", H("40") + S("v") + H("9F 03 01 02 03"), Expect::Quota, "more than MaxArrayLength (2)",
     -1, [](auto& q) { q.MaxArrayLength = 2; }},
    {"BytesPerRead", H("40") + S("v") + H("04") + S("x") + H("98") + S("abcdef") + H("01"), Expect::Quota,
     "start element at byte 0 takes 14 bytes with its attributes, more than MaxBytesPerRead (8)",
     -1, [](auto& q) { q.MaxBytesPerRead = 8; }},
    {"NameTable", H("40") + S("abc") + H("40") + S("defg") + H("01 01"), Expect::Quota,
     "names of the document reach 7 characters at byte 6, more than MaxNameTableCharCount (6)",
     -1, [](auto& q) { q.MaxNameTableCharCount = 6; }},
    {"DocumentSize", H("40") + S("abc") + H("01"), Expect::Quota, "6 bytes long, more than MaxDocumentSize (5)",
     -1, [](auto& q) { q.MaxDocumentSize = 5; }},
};

class BinaryBadInput : public testing::TestWithParam<BadInput> {};

// Reads without a session and with the Soap payload setting. An exception of another type is not
// caught here, and GoogleTest then reports the test as failed.
TEST_P(BinaryBadInput, IsRefusedWithWhatAndWhere) {
  const BadInput& c = GetParam();
  XmlDictionaryReaderQuotas quotas;
  // Calling an empty std::function throws std::bad_function_call, so cases without a quota change
  // must skip the call.
  if (c.Quotas) c.Quotas(quotas);
  const auto read = [&] {
    (void)BinaryXmlReader::Read(c.Bytes, quotas, nullptr, BinaryXmlReader::Payloads::Soap);
  };
  // EXPECT_THROW would check the type alone; the catch blocks also need the message and the
  // offset. The explicit failure after the read is needed because the other expectations run only
  // when something is thrown.
  try {
    read();
    ADD_FAILURE() << c.Name << ": no exception";
  } catch (const QuotaExceededException& e) {
    // Both exception types are caught for each case, so a quota error where a format error was
    // expected, or the reverse, fails with the actual message shown. Quota errors have no offset
    // check of their own; where the byte matters it is part of the expected text, as in "at byte
    // 6".
    EXPECT_EQ(c.Error, Expect::Quota) << c.Name << ": " << e.Message();
    EXPECT_NE(e.Message().find(c.Says), std::string::npos) << c.Name << ": " << e.Message();
  } catch (const XmlReadException& e) {
    EXPECT_EQ(c.Error, Expect::Xml) << c.Name << ": " << e.Message();
    // Offset 0 is a real position, as for an end element that closes nothing, so a negative value
    // has to stand for unchecked.
    if (c.At >= 0) {
      EXPECT_EQ(e.Offset(), c.At) << c.Name << ": " << e.Message();
    }
    EXPECT_NE(e.Message().find(c.Says), std::string::npos) << c.Name << ": " << e.Message();
  }
}

// The case name becomes the last part of the test name, so it must be unique in the table and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Documents, BinaryBadInput, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.Name); });

TEST(BinaryQuotas, OutOfRangeAreRefused) {
  // The document itself is well formed, one empty element v, so the exception comes from the quota
  // value and not from the bytes.
  EXPECT_THROW(XmlBinaryReader::ToText(H("40") + S("v") + H("01"), {.MaxDepth = 0}), ArgumentOutOfRangeException);
  EXPECT_THROW(XmlBinaryReader::ToText(H("40") + S("v") + H("01"), {.MaxStringContentLength = 0}),
               ArgumentOutOfRangeException);
}

// A document nested to the depth quota reads without recursion.
TEST(BinaryQuotas, DeepDocumentReadsToTheLimit) {
  const std::size_t depth = 1000;
  std::string bytes;
  for (std::size_t i = 0; i < depth; ++i) bytes += H("40") + S("e");
  bytes += std::string(depth, '\x01');
  XmlDictionaryReaderQuotas quotas;
  // The limit is inclusive: 1000 nested elements pass with MaxDepth 1000, and the same bytes fail
  // with 999.
  quotas.MaxDepth = depth;
  EXPECT_NO_THROW((void)BinaryXmlReader::Read(bytes, quotas, nullptr, BinaryXmlReader::Payloads::None));
  quotas.MaxDepth = depth - 1;
  EXPECT_THROW((void)XmlBinaryReader::ToText(bytes, quotas), QuotaExceededException);
}

// ---- sessions -------------------------------------------------------------

// Two messages of one session: the first brings "action" and "Inventory"
// (ids 1 and 3), the second one more string and refers to all three.
TEST(BinarySession, StringTablesCarryOverFromMessageToMessage) {
  XmlBinaryReaderSession session;
  const std::string first = H("11") + S("action") + S("Inventory") + H("42 03 AB 01");
  // The size byte 0x11 covers 17 bytes: 1 + 6 for action and 1 + 9 for Inventory. The returned
  // count includes the size byte itself, giving 18, which is where the document starts.
  std::size_t used = session.ReadStringTable(first);
  EXPECT_EQ(used, 18u);
  // Odd ids refer to the session and grow by two per string. 42 03 opens Inventory, and AB 01
  // gives the text action and closes the element.
  EXPECT_EQ(XmlBinaryReader::ToText(std::string_view(first).substr(used), {}, &session),
            "<Inventory>action</Inventory>");

  // This table holds four bytes, the new string Qty with its length, which gets id 5. The document
  // opens Inventory by 03 and Qty by 05, 81 writes 0 and closes Qty, and 01 closes Inventory.
  const std::string second = H("04") + S("Qty") + H("42 03 42 05 81 01");
  used = session.ReadStringTable(second);
  EXPECT_EQ(XmlBinaryReader::ToText(std::string_view(second).substr(used), {}, &session),
            "<Inventory><Qty>0</Qty></Inventory>");
  EXPECT_EQ(session.Count(), 3u);
  // Over HTTP, without the session, the same document is refused.
  EXPECT_THROW(XmlBinaryReader::ToText(std::string_view(second).substr(used)), XmlReadException);
}

TEST(BinarySession, BadTablesAreRefusedAndAddNothing) {
  // The limit of 16 counts the bytes of the strings, without their length bytes.
  XmlBinaryReaderSession session(16);
  EXPECT_THROW(session.ReadStringTable(H("11") + S("action")), XmlReadException);             // size past the message
  EXPECT_THROW(session.ReadStringTable(H("05") + H("09") + R("abc")), XmlReadException);      // string past the table
  EXPECT_THROW(session.ReadStringTable(H("80")), XmlReadException);                           // truncated size
  // The size allows 3 bytes, but the entry needs 4: its length byte and abc.
  EXPECT_THROW(session.ReadStringTable(H("03") + S("abc") + R("c")), XmlReadException);       // string past the size
  // The first abc is a sound entry, so together with the count of zero below this shows that a
  // refused table drops even the strings read before the error.
  EXPECT_THROW(session.ReadStringTable(H("08") + S("abc") + S("abc")), XmlReadException);     // repeated
  // C3 starts a two-byte character and 28 is no continuation byte.
  EXPECT_THROW(session.ReadStringTable(H("03 02 C3 28")), XmlReadException);                  // not UTF-8
  EXPECT_EQ(session.Count(), 0u);

  session.ReadStringTable(H("0A") + S("abcdefghi"));
  EXPECT_NO_THROW(session.ReadStringTable(H("08") + S("jklmnop")));  // 9 + 7 bytes fill the 16
  try {
    // One more character makes 9 + 7 + 1 = 17. The message names byte 1 because the size is byte
    // 0.
    session.ReadStringTable(H("02") + S("q"));
    ADD_FAILURE() << "the session is full";
  } catch (const QuotaExceededException& e) {
    EXPECT_NE(e.Message().find("string-table entry at byte 1 brings the session to 17 bytes"), std::string::npos)
        << e.Message();
  }
  EXPECT_THROW(session.ReadStringTable(H("04") + S("abc")), QuotaExceededException);
  try {
    // Both limits are broken here, as the session is full already. The expected message names the
    // string limit, so that check has to come ahead of the session limit.
    session.ReadStringTable(H("04") + S("abc"), {.MaxStringContentLength = 2});
    ADD_FAILURE();
  } catch (const QuotaExceededException& e) {
    EXPECT_NE(e.Message().find("MaxStringContentLength"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(session.Count(), 2u);
  // Nine more bytes would also overfill the session, yet the expected type is XmlReadException, so
  // a repeat must be found before the size is counted.
  EXPECT_THROW(session.ReadStringTable(H("0A") + S("abcdefghi")), XmlReadException);  // known already
}

// The writer's session: names join it and go out in the next table once;
// a full session writes names inline; the reader's session follows.
TEST(BinarySession, WriterAndReaderSessionsAgree) {
  // Order and urn:shop take 5 + 8 = 13 bytes, the whole limit. The reader gets the same limit,
  // since a smaller one would make it refuse a table the writer fills.
  XmlBinaryWriterSession writerSession(13);
  XmlBinaryReaderSession readerSession(13);
  const std::string text = "<Order xmlns=\"urn:shop\"><Quantity>3</Quantity></Order>";
  std::string tables;
  for (int message = 0; message < 3; ++message) {
    // The body is written first because writing it is what adds names to the session; the table is
    // then taken from the session and put ahead of the body on the wire.
    const std::string body = XmlBinaryWriter::FromText(text, &writerSession);
    std::string wire;
    writerSession.WriteStringTable(wire);
    wire += body;
    if (message == 0) tables = wire.substr(0, wire.size() - body.size());
    if (message > 0) {
      // A table without strings is a single size byte of zero.
      EXPECT_EQ(static_cast<unsigned char>(wire[0]), 0u) << "nothing new after the first message";
    }
    // Read for every message, empty table included, because the result tells where the body
    // begins.
    const std::size_t used = readerSession.ReadStringTable(wire);
    EXPECT_EQ(XmlBinaryReader::ToText(std::string_view(wire).substr(used), {}, &readerSession),
              "<Order xmlns=\"urn:shop\"><Quantity>3</Quantity></Order>");
  }
  // "Order" and "urn:shop" fit the 13 bytes; "Quantity" does not.
  EXPECT_EQ(Hex(tables), Hex(H("0F") + S("Order") + S("urn:shop")));
}

}  // namespace BinaryXmlErrorsTests
