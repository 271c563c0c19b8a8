// What the readers do with bad input: each case is a clear exception of a
// documented type, never a crash, and nothing is fetched from anywhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace MessageReadErrorsTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

// Names the catch clause a row must end in. Xml covers text that is not well-formed and values
// that cannot be read; Protocol covers well-formed XML that breaks the rules of a SOAP message.
enum class Expect { Xml, Quota, Protocol };

struct BadInput {
  // Also becomes the end of the test's name, so it must be unique in the table and consist of
  // letters, digits and underscores.
  const char* Name;
  // A std::string because some rows contain NUL bytes. Those rows pass their length, as in 8 for
  // "<e>", one NUL and "</e>"; without it the text would end at the NUL.
  std::string Text;
  Expect Error;
};

// The two opening tags differ in the namespace, which is what tells the reader the SOAP version.
// Both bind the prefix s, so End closes either of them.
const std::string Env12 = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">";
const std::string Env11 = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";
const std::string End = "</s:Envelope>";
// Reason12 and Code12 are together the least a SOAP 1.2 fault needs. Rows leave one out or repeat
// one to break a single rule at a time.
const std::string Reason12 = "<s:Reason><s:Text xml:lang=\"en\">r</s:Text></s:Reason>";
const std::string Code12 = "<s:Code><s:Value>s:Sender</s:Value></s:Code>";

// Wraps the inner text in a complete envelope, so that an error can come only from the fault's
// children.
std::string Fault12(const std::string& inner) {
  return Env12 + "<s:Body><s:Fault>" + inner + "</s:Fault></s:Body>" + End;
}
// The SOAP 1.1 counterpart. Its fault children belong to no namespace, so callers write
// "<faultcode>" without a prefix; the row with "<s:faultcode>" must be refused.
std::string Fault11(const std::string& inner) {
  return Env11 + "<s:Body><s:Fault>" + inner + "</s:Fault></s:Body>" + End;
}
// Code and reason are valid here, which leaves the detail as the only possible cause of an error.
// An empty argument still writes the s:Detail element, with nothing in it.
std::string WithDetail12(const std::string& detail) {
  return Fault12(Code12 + Reason12 + "<s:Detail>" + detail + "</s:Detail>");
}

class MessageReaderBadInputTest : public testing::TestWithParam<BadInput> {};

// An exception of another type matches no clause below and leaves the test body, which GoogleTest
// reports as a failure. A new kind of error thus cannot pass unnoticed.
TEST_P(MessageReaderBadInputTest, RaisesTheDocumentedException) {
  const BadInput& c = GetParam();
  try {
    Message::ReadFrom(c.Text);
    // FAIL records the failure and returns; it throws nothing that the clauses below could catch.
    FAIL() << "accepted: " << c.Text;
  } catch (const XmlReadException& error) {
    EXPECT_EQ(c.Error, Expect::Xml) << error.Message();
    EXPECT_FALSE(error.Message().empty());
  } catch (const QuotaExceededException& error) {
    EXPECT_EQ(c.Error, Expect::Quota) << error.Message();
  } catch (const ProtocolException& error) {
    EXPECT_EQ(c.Error, Expect::Protocol) << error.Message();
  }
}

// The rows also fix where Xml ends and Protocol begins. A fault code whose prefix is undeclared,
// or that is no name at all, is an Xml error because the value cannot be read as a qualified name;
// a missing, repeated or misplaced element is a Protocol error. A DOCTYPE is refused even when no
// entity is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageReaderBadInputTest,
    testing::Values(
        // Not XML, or not well-formed.
        BadInput{"empty", "", Expect::Xml}, BadInput{"white_space", "  \n", Expect::Xml},
        BadInput{"plain_text", "not xml", Expect::Xml}, BadInput{"unclosed", Env12 + "<s:Body>", Expect::Xml},
        BadInput{"mismatched_end", Env12 + "<s:Body></s:Header>" + End, Expect::Xml},
        BadInput{"two_roots", Env12 + "<s:Body/>" + End + "<x/>", Expect::Xml},
        BadInput{"text_after_root", Env12 + "<s:Body/>" + End + "tail", Expect::Xml},
        BadInput{"duplicate_attribute", "<s:Envelope xmlns:s=\"a\" xmlns:s=\"b\"/>", Expect::Xml},
        BadInput{"duplicate_expanded_attribute", "<e xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" p:a=\"1\" q:a=\"2\"/>",
                 Expect::Xml},
        BadInput{"less_than_in_attribute", "<e a=\"<\"/>", Expect::Xml},
        BadInput{"bare_ampersand", "<e>a & b</e>", Expect::Xml},
        BadInput{"cdata_end_in_text", "<e>a ]]> b</e>", Expect::Xml},
        BadInput{"undeclared_prefix", "<p:e/>", Expect::Xml},
        BadInput{"undeclared_attribute_prefix", "<e p:a=\"1\"/>", Expect::Xml},
        BadInput{"two_colons", "<a:b:c xmlns:a=\"urn:a\"/>", Expect::Xml},
        BadInput{"unbinding_a_prefix", "<p:e xmlns:p=\"urn:p\"><p:f xmlns:p=\"\"/></p:e>", Expect::Xml},
        BadInput{"rebinding_xml", "<e xmlns:xml=\"urn:x\"/>", Expect::Xml},
        BadInput{"binding_xmlns", "<e xmlns:xmlns=\"urn:x\"/>", Expect::Xml},
        BadInput{"invalid_utf8", "<e>caf\xE9</e>", Expect::Xml},
        BadInput{"control_character", "<e>\x01</e>", Expect::Xml},
        BadInput{"nul_byte", std::string("<e>\0</e>", 8), Expect::Xml},
        BadInput{"reference_to_control_character", "<e>&#x1;</e>", Expect::Xml},
        BadInput{"reference_to_nul", "<e>&#0;</e>", Expect::Xml},
        BadInput{"reference_to_surrogate", "<e>&#xD800;</e>", Expect::Xml},
        BadInput{"reference_out_of_range", "<e>&#x110000;</e>", Expect::Xml},
        BadInput{"malformed_reference", "<e>&#xZZ;</e>", Expect::Xml},
        BadInput{"latin1_declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><e/>", Expect::Xml},
        BadInput{"xml_1_1", "<?xml version=\"1.1\"?><e/>", Expect::Xml},
        BadInput{"late_declaration", " <?xml version=\"1.0\"?><e/>", Expect::Xml},
        BadInput{"utf16_bytes", std::string("\xFF\xFE<\0e\0/\0>\0", 10), Expect::Xml},
        // Constructs the reader refuses outright: no DTD, no entities.
        BadInput{"doctype", "<!DOCTYPE e><e/>", Expect::Xml},
        BadInput{"external_entity",
                 "<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + Env12 + "<s:Body>&x;</s:Body>" + End,
                 Expect::Xml},
        BadInput{"network_entity", "<!DOCTYPE e SYSTEM \"http://example.invalid/e.dtd\"><e/>", Expect::Xml},
        BadInput{"entity_expansion", "<!DOCTYPE e [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><e>&b;</e>",
                 Expect::Xml},
        BadInput{"undefined_entity", "<e>&nbsp;</e>", Expect::Xml},
        // Well-formed, but not a SOAP fault message.
        BadInput{"not_an_envelope", "<Fault xmlns=\"http://www.w3.org/2003/05/soap-envelope\"/>", Expect::Protocol},
        BadInput{"unknown_envelope_version", "<s:Envelope xmlns:s=\"urn:soap-3\"><s:Body/></s:Envelope>",
                 Expect::Protocol},
        BadInput{"unqualified_envelope", "<Envelope><Body/></Envelope>", Expect::Protocol},
        BadInput{"no_body", Env12 + End, Expect::Protocol},
        BadInput{"two_bodies", Env12 + "<s:Body/><s:Body/>" + End, Expect::Protocol},
        BadInput{"header_after_body", Env12 + "<s:Body/><s:Header/>" + End, Expect::Protocol},
        BadInput{"two_body_elements", Env12 + "<s:Body><a/><b/></s:Body>" + End, Expect::Protocol},
        BadInput{"text_in_body", Env12 + "<s:Body>text</s:Body>" + End, Expect::Protocol},
        BadInput{"foreign_envelope_child", Env12 + "<s:Body/><x/>" + End, Expect::Protocol},
        BadInput{"fault12_without_code", Fault12(Reason12), Expect::Protocol},
        BadInput{"fault12_without_reason", Fault12(Code12), Expect::Protocol},
        BadInput{"fault12_without_value", Fault12("<s:Code/>" + Reason12), Expect::Protocol},
        BadInput{"fault12_reason_without_text", Fault12(Code12 + "<s:Reason/>"), Expect::Protocol},
        BadInput{"fault12_two_codes", Fault12(Code12 + Code12 + Reason12), Expect::Protocol},
        BadInput{"fault12_foreign_child", Fault12(Code12 + Reason12 + "<x/>"), Expect::Protocol},
        BadInput{"fault12_soap11_children", Fault12("<faultcode>s:Client</faultcode><faultstring>r</faultstring>"),
                 Expect::Protocol},
        BadInput{"fault12_code_with_elements", Fault12("<s:Code><s:Value><b/></s:Value></s:Code>" + Reason12),
                 Expect::Protocol},
        BadInput{"fault11_without_faultcode", Fault11("<faultstring>r</faultstring>"), Expect::Protocol},
        BadInput{"fault11_without_faultstring", Fault11("<faultcode>s:Client</faultcode>"), Expect::Protocol},
        BadInput{"fault11_qualified_children",
                 Fault11("<s:faultcode>s:Client</s:faultcode><s:faultstring>r</s:faultstring>"), Expect::Protocol},
        BadInput{"fault11_code_with_undeclared_prefix",
                 Fault11("<faultcode>q:Client</faultcode><faultstring>r</faultstring>"), Expect::Xml},
        BadInput{"fault11_code_not_a_name", Fault11("<faultcode>not a name</faultcode><faultstring>r</faultstring>"),
                 Expect::Xml},
        BadInput{"two_detail_elements", WithDetail12("<a/><b/>"), Expect::Protocol},
        BadInput{"text_in_detail", WithDetail12("loose"), Expect::Protocol},
        // A detail a data contract cannot hold.
        BadInput{"mixed_content_detail", WithDetail12("<D>text<E/></D>"), Expect::Xml},
        BadInput{"nil_with_content",
                 WithDetail12("<D xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\">x</D>"),
                 Expect::Xml},
        BadInput{"nil_not_boolean",
                 WithDetail12("<D xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"yes\"/>"), Expect::Xml},
        BadInput{"type_with_undeclared_prefix",
                 WithDetail12("<D xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"q:T\"/>"),
                 Expect::Xml},
        BadInput{"type_in_no_namespace",
                 WithDetail12("<D xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:type=\"T\"/>"), Expect::Xml}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.Name); });

// A valid message shared by several tests. It is built on the first call and returned by reference
// to a const string, so a test that needs a variation must work on a copy.
const std::string& GoodMessage() {
  static const std::string xml = [] {
    // The detail has a nil child, a text with characters that need escaping, and a second Message
    // one level further down. A lookup that searched deeper than the direct children could return
    // "inner".
    DataContractElement detail = DataContractElement::WithChildren(
        "NotFoundFault", "urn:shop",
        {DataContractElement::Nil("HelpLink", "urn:wcf"),
         DataContractElement::WithText("Message", "urn:wcf", "a & b\r\n"),
         DataContractElement::WithChildren("InnerException", "urn:wcf",
                                           {DataContractElement::WithText("Message", "urn:wcf", "inner")})});
    return Message::CreateMessage(MessageVersion::Soap12WSAddressing10,
                                  MessageFault::CreateFault(FaultCode::CreateSenderFaultCode("Sub", "urn:sub"),
                                                            FaultReason("caf\xC3\xA9"), detail),
                                  "urn:act")
        .ToXml();
  }();
  return xml;
}

// Tries every proper prefix of a valid message. The loop stops short of the full size, since the
// complete text is the one that must be accepted.
TEST(MessageReaderTest, EveryTruncationIsRefusedCleanly) {
  const std::string& xml = GoodMessage();
  // If the full message were refused as well, the loop would prove nothing, so the test stops here
  // in that case.
  ASSERT_NO_THROW(Message::ReadFrom(xml));
  for (std::size_t length = 0; length < xml.size(); ++length) {
    // The view ends inside a larger buffer with no NUL at the cut, so a reader that looked past
    // its length would find the rest of the message. One of the cuts falls between the two bytes
    // of the accented letter in the reason.
    EXPECT_THROW(Message::ReadFrom(std::string_view(xml).substr(0, length)), CommunicationException) << length;
  }
}

// Offsets count bytes from 0. The first element takes bytes 0 to 8 and the "<" of the second root
// is byte 9, so the error points at the name behind it, byte 10.
TEST(MessageReaderTest, ReadErrorsNameTheirOffset) {
  try {
    Message::ReadFrom("<e>ok</e><f/>");
    FAIL();
  } catch (const XmlReadException& error) {
    EXPECT_EQ(error.Offset(), 10);
    EXPECT_NE(error.Message().find("at byte 10"), std::string::npos) << error.Message();
  }
  try {
    Message::ReadFrom("\xEF\xBB\xBF<e>\x01</e>");
    FAIL();
  } catch (const XmlReadException& error) {
    // The byte order mark counts too: three bytes for it and three for "<e>" put the control
    // character at byte 6.
    EXPECT_EQ(error.Offset(), 6);
  }
}

TEST(MessageReaderTest, DocumentSizeQuota) {
  const std::string& xml = GoodMessage();
  // The limit is inclusive: a document of exactly MaxDocumentSize bytes is read, and one byte less
  // of quota refuses it.
  EXPECT_NO_THROW(Message::ReadFrom(xml, {.MaxDocumentSize = xml.size()}));
  EXPECT_THROW(Message::ReadFrom(xml, {.MaxDocumentSize = xml.size() - 1}), QuotaExceededException);
  // The default is 1 MiB.
  const std::string padding(1024 * 1024, ' ');
  // White space after the root element is allowed, so the size alone is what fails here.
  EXPECT_THROW(Message::ReadFrom(xml + padding), QuotaExceededException);
  // The padding is shortened by the length of the message, which makes the total exactly 1,048,576
  // bytes, the largest size the default accepts.
  EXPECT_NO_THROW(Message::ReadFrom(xml + padding.substr(xml.size())));
}

TEST(MessageReaderTest, DepthQuota) {
  // Builds elements inside one another: a depth of 2 gives "<D><D></D></D>".
  auto nested = [](std::size_t depth) {
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < depth; ++i) {
      open += "<D>";
      close.insert(0, "</D>");
    }
    return open + close;
  };
  // Envelope, Body, Fault, Detail above the detail's own levels.
  const auto message = [&](std::size_t detailDepth) { return WithDetail12(nested(detailDepth)); };
  // The default is 128 levels, as Microsoft's WCF client for .NET reads.
  EXPECT_NO_THROW(Message::ReadFrom(message(124)));
  // The four SOAP levels count as well: 124 + 4 is the 128 that passes above, and 125 + 4 is 129,
  // one too many.
  EXPECT_THROW(Message::ReadFrom(message(125)), QuotaExceededException);
  // A caller may raise the limit, and it stays exact: 200 + 4 is 204.
  EXPECT_NO_THROW(Message::ReadFrom(message(200), {.MaxDepth = 204}));
  // Far deeper than any quota, and still no stack trouble.
  EXPECT_THROW(DataContractElement::ReadFrom(nested(100000)), QuotaExceededException);
  // A detail read on its own has no envelope above it, so all 1024 levels are its own. They must
  // fit within the highest depth a caller may ask for.
  EXPECT_NO_THROW(DataContractElement::ReadFrom(nested(1024), {.MaxDepth = XmlReaderQuotas::MaxDepthLimit}));
}

TEST(MessageReaderTest, DuplicatesAmongVeryManyAttributesAndPrefixes) {
  // The start tag is left open, so that each case can add its last attributes and close it.
  std::string many = "<e xmlns:p=\"urn:x\" xmlns:q=\"urn:x\"";
  // Comparing each of some 40,000 attributes with every other would take about 800 million
  // comparisons, so a duplicate check that works in pairs shows as a very slow test.
  for (int i = 0; i < 20000; ++i) many += " a" + std::to_string(i) + "=\"\"";
  for (int i = 0; i < 20000; ++i) many += " xmlns:n" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
  // 20,001 distinct namespaces: far above the default quota of distinct
  // namespaces, which is not what this test is about.
  const XmlReaderQuotas quotas{.MaxNamespaces = 20001};
  // Uses the prefix declared last, so the lookup must still find it among more than 20,000.
  EXPECT_NO_THROW(DataContractElement::ReadFrom(many + " n19999:b=\"1\"/>", quotas));
  // A duplicate by its written name: a7 is already among the attributes added by the first loop.
  EXPECT_THROW(DataContractElement::ReadFrom(many + " a7=\"\"/>", quotas), XmlReadException);
  // A duplicate that shows only after prefixes are resolved: p and q are both bound to urn:x, so
  // p:b and q:b are the same attribute.
  EXPECT_THROW(DataContractElement::ReadFrom(many + " p:b=\"1\" q:b=\"2\"/>", quotas), XmlReadException);
}

// A flood of namespace declarations: each distinct URI counts once, under
// whatever prefix and on whichever element it is declared, in the envelope,
// a header or the payload; one more than MaxNamespaces is refused.
TEST(MessageReaderTest, DistinctNamespacesQuota) {
  // `count` distinct URIs (urn:n0, urn:n1, ...), each declared `repeats`
  // times under prefixes of its own.
  const auto declarations = [](int count, int repeats = 1) {
    std::string text;
    // The round number is part of the prefix. Without it the second round would repeat attribute
    // names, and the text would be refused as malformed before the quota matters.
    for (int r = 0; r < repeats; ++r) {
      for (int i = 0; i < count; ++i) {
        text += " xmlns:p" + std::to_string(r) + "_" + std::to_string(i) + "=\"urn:n" + std::to_string(i) + "\"";
      }
    }
    return text;
  };
  const auto nested = [](int count) {
    std::string open;
    std::string close;
    for (int i = 0; i < count; ++i) {
      // Each level replaces the default namespace with a new one. The count must go on rising from
      // level to level, although just one default is in force at a time.
      open += "<e xmlns=\"urn:n" + std::to_string(i) + "\">";
      close.insert(0, "</e>");
    }
    return open + close;
  };
  // The envelope's namespace is one of those a message counts.
  const auto inHeader = [&](int count) {
    // A header with 4 declarations makes 5 namespaces, the envelope's included.
    return Env12 + "<s:Header><h" + declarations(count) + "/></s:Header><s:Body/>" + End;
  };
  const auto inPayload = [&](int count) {
    // Here the envelope's namespace and urn:b come on top, so 3 declarations make 5.
    return Env12 + "<s:Body><b xmlns=\"urn:b\"><m" + declarations(count) + "/></b></s:Body>" + End;
  };
  struct Case {
    const char* Name;
    // Takes the quotas as an argument, so the same read can run once at the limit and once just
    // below it.
    std::function<void(const XmlReaderQuotas&)> Read;
    // The exact number of distinct URIs in the text. A number too high or too low fails one of the
    // two reads.
    std::size_t Namespaces;
  };
  const std::vector<Case> cases = {
      {"one element", [&](const XmlReaderQuotas& q) { DataContractElement::ReadFrom("<r" + declarations(5) + "/>", q); }, 5},
      {"one URI under many prefixes",
       [&](const XmlReaderQuotas& q) { DataContractElement::ReadFrom("<r" + declarations(5, 50) + "/>", q); }, 5},
      {"nested defaults", [&](const XmlReaderQuotas& q) { DataContractElement::ReadFrom(nested(5), q); }, 5},
      {"a header", [&](const XmlReaderQuotas& q) { Message::ReadFrom(inHeader(4), q); }, 5},
      {"the payload", [&](const XmlReaderQuotas& q) { Message::ReadFrom(inPayload(3), q); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_NO_THROW(c.Read({.MaxNamespaces = c.Namespaces}));
    try {
      c.Read({.MaxNamespaces = c.Namespaces - 1});
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no quota error";
    } catch (const QuotaExceededException& error) {
      // The message must name the quota that was set, not the number found. The byte offset that
      // follows is left open.
      EXPECT_TRUE(error.Message().starts_with("The document declares more than the maximum of " +
                                              std::to_string(c.Namespaces - 1) + " distinct namespaces (at byte "))
          << error.Message();
    }
  }
  // The default is 1024: the envelope and 1023 others pass; a flood of
  // 30,000 in less than the default document size is refused.
  EXPECT_NO_THROW(Message::ReadFrom(inHeader(1023)));
  // 1024 declarations and the envelope's namespace make 1025, one above the default.
  EXPECT_THROW(Message::ReadFrom(inHeader(1024)), QuotaExceededException);
  try {
    // A declaration takes at most 28 bytes here, so 30,000 of them stay near 840,000 bytes, below
    // 1 MiB. The size quota therefore cannot be the one that stops the read.
    Message::ReadFrom(inHeader(30000));
    ADD_FAILURE() << "no quota error";
  } catch (const QuotaExceededException& error) {
    EXPECT_NE(error.Message().find(" 1024 distinct namespaces"), std::string::npos) << error.Message();
  }
}

// A quota of zero does not mean "no limit". It is refused as a bad argument, and so is a depth
// above MaxDepthLimit, even though the message itself is valid.
TEST(MessageReaderTest, QuotasOutOfRange) {
  EXPECT_THROW(Message::ReadFrom(GoodMessage(), {.MaxDocumentSize = 0}), ArgumentOutOfRangeException);
  EXPECT_THROW(Message::ReadFrom(GoodMessage(), {.MaxDepth = 0}), ArgumentOutOfRangeException);
  EXPECT_THROW(Message::ReadFrom(GoodMessage(), {.MaxNamespaces = 0}), ArgumentOutOfRangeException);
  EXPECT_THROW(Message::ReadFrom(GoodMessage(), {.MaxDepth = XmlReaderQuotas::MaxDepthLimit + 1}),
               ArgumentOutOfRangeException);
}

TEST(MessageReaderTest, UnknownOrMissingDetailIsASerializationError) {
  struct Contract {
    std::string Message;
  };
  // The name is checked before any child is read, so an element of another kind fails at once with
  // an error about its name.
  const auto readContract = [](const DataContractElement& element) {
    element.ExpectName("NotFoundFault", "urn:shop");
    return Contract{element.GetChild("Message", "urn:wcf").ReadText()};
  };
  const MessageFault fault = MessageFault::CreateFault(Message::ReadFrom(GoodMessage()));
  // XML readers turn a raw CR LF into LF, so the CR returns only if the writer put it out as a
  // character reference.
  EXPECT_EQ(readContract(*fault.Detail()).Message, "a & b\r\n");

  // The namespace is right and the local name is not; both have to match.
  const MessageFault unknown =
      MessageFault::CreateFault(Message::ReadFrom(WithDetail12("<Other xmlns=\"urn:shop\"/>")));
  EXPECT_THROW(readContract(*unknown.Detail()), SerializationException);

  const MessageFault none = MessageFault::CreateFault(Message::ReadFrom(WithDetail12("")));
  // An s:Detail element without content counts as no detail. Asking for it raises an error and
  // does not return an empty element.
  EXPECT_FALSE(none.HasDetail());
  EXPECT_THROW(none.GetDetail<DataContractElement>(), SerializationException);
}

}  // namespace MessageReadErrorsTests
