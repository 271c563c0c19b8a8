/*
 * Checks how a Message is written as SOAP XML and read back, for SOAP 1.1 and for SOAP 1.2 with
 * WS-Addressing. The usual path runs from a fault code, reason and detail to a MessageFault, then
 * to a Message and its text, and back through ReadFrom and CreateFault to the same parts. Exact
 * texts pin what is written, and round trips hold the reader to it. Further cases read the forms
 * of other SOAP stacks and check which headers are reported as not understood. The sample detail
 * exists as an object and as text, and the two must be changed together.
 */
#include "valdra/platform/servicemodel/channels/Message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlInspection.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"

namespace MessageTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

// The URIs are written out here and not taken from the library, so a changed constant there fails
// these tests.
const std::string Soap11Ns = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string Soap12Ns = "http://www.w3.org/2003/05/soap-envelope";
const std::string AddressingNs = "http://www.w3.org/2005/08/addressing";
// The action a SOAP 1.2 fault gets when it is created with an empty one.
const std::string DefaultFaultAction = "http://www.w3.org/2005/08/addressing/soap/fault";

// Holds a nil child and a text that needs escaping, the two cases where the writer must do more
// than copy. It is built once, on the first call.
const DataContractElement& Detail() {
  static const DataContractElement detail =
      DataContractElement::WithChildren("NotFoundFault", "urn:shop",
                                        {DataContractElement::Nil("HelpLink", "urn:wcf"),
                                         DataContractElement::WithText("Message", "urn:wcf", "M & <x>")});
  return detail;
}

// The exact text of Detail(). The i prefix is declared once on the outer element, and each child
// declares its own default namespace because it changes from urn:shop to urn:wcf. Comparisons are
// by character, so the order of attributes matters too.
const std::string DetailXml =
    "<NotFoundFault xmlns=\"urn:shop\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<HelpLink i:nil=\"true\" xmlns=\"urn:wcf\"/><Message xmlns=\"urn:wcf\">M &amp; "
    "&lt;x&gt;</Message></NotFoundFault>";

// The reason has the same text as the detail's Message, so escaping is checked in both places.
MessageFault SenderFault() {
  return MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("M & <x>"), Detail());
}

TEST(MessageTest, Soap11FaultHasTheExactEnvelope) {
  const Message message = Message::CreateMessage(MessageVersion::Soap11, SenderFault(), "urn:shop/GetNotFoundFault");
  // SOAP 1.1 calls the sender code Client and leaves the fault's children without a namespace. No
  // Header element is written, although an action was given.
  EXPECT_EQ(message.ToXml(),
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
            "<faultcode>s:Client</faultcode><faultstring xml:lang=\"en-US\">M &amp; &lt;x&gt;</faultstring>"
            "<detail>" +
                DetailXml + "</detail></s:Fault></s:Body></s:Envelope>");
  // The action stays with the message, for the transport's SOAPAction.
  EXPECT_EQ(message.Headers().Action(), "urn:shop/GetNotFoundFault");
  EXPECT_TRUE(message.IsFault());
  EXPECT_EQ(message.Version(), MessageVersion::Soap11);

  // The text is also parsed with pugixml, not with the library's own reader, so a mistake shared
  // by the library's writer and reader would still show.
  XmlInspection::Document document(message.ToXml());
  const pugi::xml_node code =
      document.Path({{Soap11Ns, "Envelope"}, {Soap11Ns, "Body"}, {Soap11Ns, "Fault"}, {"", "faultcode"}});
  ASSERT_TRUE(code);
  // The prefix in "s:Client" is part of the text, where an XML parser does not resolve it. This
  // confirms that s is bound to the SOAP 1.1 namespace at that element.
  EXPECT_EQ(XmlInspection::NamespaceOf(code, "s"), Soap11Ns);
  EXPECT_TRUE(document.Path({{Soap11Ns, "Envelope"},
                             {Soap11Ns, "Body"},
                             {Soap11Ns, "Fault"},
                             {"", "detail"},
                             {"urn:shop", "NotFoundFault"},
                             {"urn:wcf", "Message"}}));
}

TEST(MessageTest, Soap12FaultHasTheExactEnvelopeWithTheDefaultFaultAction) {
  const Message message = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, SenderFault(), "");
  // The empty action has already been replaced in the message object, before any text is written.
  EXPECT_EQ(message.Headers().Action(), DefaultFaultAction);
  // Unlike SOAP 1.1, the fault's parts are all in the envelope's namespace, the code and the
  // reason have a further element around their text, and the action travels as an addressing
  // header.
  EXPECT_EQ(
      message.ToXml(),
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:a=\"http://www.w3.org/2005/08/addressing\">"
      "<s:Header><a:Action s:mustUnderstand=\"1\">http://www.w3.org/2005/08/addressing/soap/fault</a:Action></s:Header>"
      "<s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en-US\">"
      "M &amp; &lt;x&gt;</s:Text></s:Reason><s:Detail>" +
          DetailXml + "</s:Detail></s:Fault></s:Body></s:Envelope>");

  XmlInspection::Document document(message.ToXml());
  const pugi::xml_node action = document.Path({{Soap12Ns, "Envelope"}, {Soap12Ns, "Header"}, {AddressingNs, "Action"}});
  ASSERT_TRUE(action);
  // Both sides are C strings, so EXPECT_STREQ is needed to compare their characters; EXPECT_EQ
  // would compare the pointers.
  EXPECT_STREQ(action.text().get(), DefaultFaultAction.c_str());
  EXPECT_TRUE(document.Path({{Soap12Ns, "Envelope"},
                             {Soap12Ns, "Body"},
                             {Soap12Ns, "Fault"},
                             {Soap12Ns, "Detail"},
                             {"urn:shop", "NotFoundFault"}}));
}

TEST(MessageTest, AGivenActionIsKeptAndEscaped) {
  const Message message =
      Message::CreateMessage(MessageVersion::Soap12WSAddressing10, SenderFault(), "urn:shop?a=1&b=<2>");
  EXPECT_NE(message.ToXml().find("<a:Action s:mustUnderstand=\"1\">urn:shop?a=1&amp;b=&lt;2&gt;</a:Action>"),
            std::string::npos);
  // Reading must undo the escaping, so that the receiver sees the action as it was given.
  EXPECT_EQ(Message::ReadFrom(message.ToXml()).Headers().Action(), "urn:shop?a=1&b=<2>");
  // SOAP 1.1 has no default fault action.
  EXPECT_EQ(Message::CreateMessage(MessageVersion::Soap11, SenderFault(), "").Headers().Action(), "");
}

// Runs each round trip once per SOAP version. Where the versions differ, the test body branches on
// the parameter.
class RoundTripTest : public testing::TestWithParam<MessageVersion> {};

TEST_P(RoundTripTest, AFaultReadsBackWithCodeReasonAndDetail) {
  const MessageVersion version = GetParam();
  const Message written = Message::CreateMessage(version, SenderFault(), "urn:action");
  const Message read = Message::ReadFrom(written.ToXml());
  EXPECT_EQ(read.Version(), version);
  EXPECT_TRUE(read.IsFault());
  // The SOAP 1.1 text does not contain the action, so it cannot come back from there.
  EXPECT_EQ(read.Headers().Action(), version == MessageVersion::Soap11 ? "" : "urn:action");
  const MessageFault fault = MessageFault::CreateFault(read);
  EXPECT_TRUE(fault.Code().IsSenderFault());
  EXPECT_EQ(fault.Reason().GetMatchingTranslation().Text(), "M & <x>");
  EXPECT_EQ(fault.Reason().GetMatchingTranslation().XmlLang(), "en-US");
  ASSERT_TRUE(fault.HasDetail());
  EXPECT_EQ(fault.GetDetail<DataContractElement>(), Detail());
  // Writing the message that was read must give the same text again, which shows that reading lost
  // nothing the writer puts out.
  EXPECT_EQ(read.ToXml(), written.ToXml());
}

TEST_P(RoundTripTest, CodesWithSubcodesAndReceiverCodes) {
  const MessageVersion version = GetParam();
  const FaultCode receiver = FaultCode::CreateReceiverFaultCode();
  // SOAP 1.1 names this code Server, so the equality holds for both versions only if the reader
  // maps the name back.
  EXPECT_EQ(MessageFault::CreateFault(
                Message::ReadFrom(
                    Message::CreateMessage(version, MessageFault::CreateFault(receiver, FaultReason("r")), "").ToXml()))
                .Code(),
            receiver);

  const FaultCode withSub = FaultCode::CreateSenderFaultCode("NotFound", "urn:shop/codes");
  const Message message = Message::CreateMessage(version, MessageFault::CreateFault(withSub, FaultReason("r")), "");
  const FaultCode read = MessageFault::CreateFault(Message::ReadFrom(message.ToXml())).Code();
  if (version == MessageVersion::Soap11) {
    // One code in SOAP 1.1: the subcode.
    EXPECT_NE(message.ToXml().find("<faultcode xmlns:a=\"urn:shop/codes\">a:NotFound</faultcode>"), std::string::npos)
        << message.ToXml();
    // The sender part is not in the text and cannot be restored, so the subcode returns as the
    // main code and is compared with a code of one part.
    EXPECT_EQ(read, FaultCode("NotFound", "urn:shop/codes"));
  } else {
    // The prefix a is declared on the inner s:Value and hides the envelope's a, which stands for
    // addressing. The reader must therefore resolve the subcode's prefix at that element.
    EXPECT_NE(message.ToXml().find("<s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value xmlns:a=\"urn:shop/codes\">"
                                   "a:NotFound</s:Value></s:Subcode></s:Code>"),
              std::string::npos)
        << message.ToXml();
    EXPECT_EQ(read, withSub);
  }
}

TEST_P(RoundTripTest, AMessageThatIsNotAFault) {
  const MessageVersion version = GetParam();
  const Message reply = Message::CreateMessage(version, "urn:shop/GetResponse", Detail());
  const Message read = Message::ReadFrom(reply.ToXml());
  EXPECT_FALSE(read.IsFault());
  ASSERT_TRUE(read.Body().has_value());
  EXPECT_EQ(*read.Body(), Detail());
  // Asking an ordinary reply for its fault is an error; it does not give an empty fault.
  EXPECT_THROW(MessageFault::CreateFault(read), ProtocolException);

  // The default action is for faults alone. With an empty action and no fault there is nothing to
  // put in a header, so not even SOAP 1.2 writes one.
  const Message empty = Message::CreateMessage(version, "");
  EXPECT_NE(empty.ToXml().find("<s:Body/>"), std::string::npos);
  EXPECT_EQ(empty.ToXml().find("Header"), std::string::npos);
  // An empty s:Body reads back as no body element, an empty optional.
  EXPECT_FALSE(Message::ReadFrom(empty.ToXml()).Body().has_value());
}

INSTANTIATE_TEST_SUITE_P(Versions, RoundTripTest,
                         testing::Values(MessageVersion::Soap11, MessageVersion::Soap12WSAddressing10),
                         [](const testing::TestParamInfo<MessageVersion>& info) {
                           // Names each test after its version. GoogleTest accepts letters, digits
                           // and underscores here, so ToString must not return anything else.
                           return std::string(info.param.ToString());
                         });

TEST(MessageTest, Soap12CarriesEveryReasonTranslationSoap11TheFirst) {
  const FaultReason reason({FaultReasonText("not found", "en-US"), FaultReasonText("introuvable", "fr-FR")});
  const MessageFault fault = MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), reason);
  const MessageFault read12 = MessageFault::CreateFault(
      Message::ReadFrom(Message::CreateMessage(MessageVersion::Soap12WSAddressing10, fault, "").ToXml()));
  // Both translations come back, and in their order; the order matters because the first one
  // serves as the fallback.
  EXPECT_EQ(read12.Reason(), reason);
  // Language tags are matched without regard to case.
  EXPECT_EQ(read12.Reason().GetMatchingTranslation("FR-fr").Text(), "introuvable");
  // No translation fits "de", so the first one is returned.
  EXPECT_EQ(read12.Reason().GetMatchingTranslation("de").Text(), "not found");
  EXPECT_FALSE(read12.HasDetail());
  EXPECT_THROW(read12.GetDetail<DataContractElement>(), SerializationException);

  const MessageFault read11 =
      MessageFault::CreateFault(Message::ReadFrom(Message::CreateMessage(MessageVersion::Soap11, fault, "").ToXml()));
  EXPECT_EQ(read11.Reason(), FaultReason("not found", "en-US"));
  // A reason needs at least one translation. Without one there would be nothing to fall back on.
  EXPECT_THROW(FaultReason(std::vector<FaultReasonText>{}), ArgumentException);
}

TEST(MessageTest, ExceptionDetailTravelsAsATypedDetail) {
  const ExceptionDataContract error("Shop.OtherError", "order 42 & more");
  const Message message = Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10,
      MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("order 42 & more"), error.ToElement()),
      "");
  const MessageFault fault = MessageFault::CreateFault(Message::ReadFrom(message.ToXml()));
  // The typed read must restore an equal object, including the "&" that was escaped on the way.
  EXPECT_EQ(fault.GetDetail<ExceptionDataContract>(), error);
  // A detail of another kind is a SerializationException, not a crash.
  const MessageFault other = MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("r"), Detail());
  // The detail is well-formed but describes a NotFoundFault, so the conversion has to check what
  // it is given.
  EXPECT_THROW(other.GetDetail<ExceptionDataContract>(), SerializationException);
}

// How other SOAP stacks write the same faults.
TEST(MessageTest, ReadsOtherStacksForms) {
  // Mono: an unqualified code, an Action header without addressing, xml:lang="".
  const Message mono11 = Message::ReadFrom(
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header><Action s:mustUnderstand=\"1\" "
      "xmlns=\"http://schemas.microsoft.com/ws/2005/05/addressing/none\">urn:act</Action></s:Header><s:Body><s:Fault>"
      "<faultcode>Sender</faultcode><faultstring xml:lang=\"\">R</faultstring><detail><string "
      "xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">detail text</string></detail></s:Fault></s:Body>"
      "</s:Envelope>");
  // The reader takes this action from a SOAP 1.1 header, although the library writes none there
  // itself.
  EXPECT_EQ(mono11.Headers().Action(), "urn:act");
  const MessageFault fault11 = MessageFault::CreateFault(mono11);
  // The code has no prefix and uses the SOAP 1.2 name in a SOAP 1.1 envelope, and still counts as
  // the sender code.
  EXPECT_TRUE(fault11.Code().IsSenderFault());
  // An empty xml:lang stays empty and is not replaced by "en-US".
  EXPECT_EQ(fault11.Reason(), FaultReason("R", ""));
  EXPECT_EQ(fault11.Detail()->Text(), "detail text");

  const Message mono12 = Message::ReadFrom(
      "<s:Envelope xmlns:a=\"http://www.w3.org/2005/08/addressing\" "
      "xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<s:Header><a:Action s:mustUnderstand=\"1\">urn:act</a:Action></s:Header><s:Body><s:Fault><s:Code><s:Value>Sender"
      "</s:Value><s:Subcode><s:Value xmlns:a=\"urn:sub\">a:Sub</s:Value></s:Subcode></s:Code><s:Reason><s:Text "
      "xml:lang=\"\">R</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>");
  // The subcode must resolve to urn:sub: the prefix a is declared again on its s:Value, while the
  // envelope binds it to addressing.
  EXPECT_EQ(MessageFault::CreateFault(mono12).Code(), FaultCode::CreateSenderFaultCode("Sub", "urn:sub"));

  // Pretty-printed, other prefixes, an XML declaration, extra headers, a
  // SOAP 1.1 server code and an actor.
  const Message pretty = Message::ReadFrom(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
      "  <soap:Header><t:Trace xmlns:t=\"urn:trace\">1</t:Trace></soap:Header>\n"
      "  <soap:Body>\n    <soap:Fault>\n      <faultcode>soap:Server</faultcode>\n"
      "      <faultstring>boom</faultstring>\n      <faultactor>urn:me</faultactor>\n"
      "      <detail>\n        <d:E xmlns:d=\"urn:d\">x</d:E>\n      </detail>\n    </soap:Fault>\n  </soap:Body>\n"
      "</soap:Envelope>\n");
  const MessageFault prettyFault = MessageFault::CreateFault(pretty);
  EXPECT_TRUE(prettyFault.Code().IsReceiverFault());
  // Without an xml:lang attribute the language is empty as well.
  EXPECT_EQ(prettyFault.Reason(), FaultReason("boom", ""));
  // The line breaks and blanks around the d:E element are not taken as loose text in the detail.
  // The prefix d plays no part in the comparison, since the expected element is built without one.
  EXPECT_EQ(*prettyFault.Detail(), DataContractElement::WithText("E", "urn:d", "x"));
  EXPECT_EQ(pretty.Headers().Action(), "");
}

// Which headers a read message lists as mandatory and not understood:
// mustUnderstand true ("1", "true", with white space) and meant for this
// node, and not one of the headers the reader processes.
TEST(MessageTest, HeadersThatMustBeUnderstoodAndAreNot) {
  const std::string wsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
  // Binds a and o in every envelope, so a row can use these prefixes without declaring them. The
  // prefix s follows the SOAP version.
  const auto envelope = [](const std::string& ns, const std::string& headers) {
    return "<s:Envelope xmlns:s=\"" + ns + "\" xmlns:a=\"" + AddressingNs + "\" xmlns:o=\"urn:other\"><s:Header>" +
           headers + "</s:Header><s:Body/></s:Envelope>";
  };
  // The attributes are appended right behind a closing quote, so a caller's text must begin with a
  // space.
  const auto security = [&](const std::string& attributes) {
    return "<wsse:Security xmlns:wsse=\"" + wsse + "\"" + attributes + "/>";
  };
  const XmlQualifiedName security11("Security", wsse);
  struct Case {
    const char* Name;
    // A reference to one of the constants at the top of the namespace, which live longer than any
    // row.
    const std::string& Ns;
    std::string Headers;
    // The names in document order. An empty list means that nothing stands in the way of
    // processing the message.
    std::vector<XmlQualifiedName> Expected;
  };
  // In the first rows the header names no actor or role, and it is then meant for this node. The
  // same holds for the next actor or role and for the ultimate receiver. A header for another
  // actor, or for the none role, is left out even when mustUnderstand is true.
  const Case cases[] = {
      {"1.1 \"1\"", Soap11Ns, security(" s:mustUnderstand=\"1\""), {security11}},
      {"1.1 \"true\"", Soap11Ns, security(" s:mustUnderstand=\"true\""), {security11}},
      {"1.2 \"true\"", Soap12Ns, security(" s:mustUnderstand=\"true\""), {security11}},
      {"1.2 \" 1 \"", Soap12Ns, security(" s:mustUnderstand=\" 1 \""), {security11}},
      {"1.2 \"0\"", Soap12Ns, security(" s:mustUnderstand=\"0\""), {}},
      {"1.1 \"false\"", Soap11Ns, security(" s:mustUnderstand=\"false\""), {}},
      {"no attribute", Soap12Ns, security(""), {}},
      // The attribute counts only in the envelope's namespace.
      {"another namespace's mustUnderstand", Soap12Ns, security(" o:mustUnderstand=\"1\""), {}},
      {"1.1 the next actor", Soap11Ns,
       security(" s:mustUnderstand=\"1\" s:actor=\"http://schemas.xmlsoap.org/soap/actor/next\""), {security11}},
      {"1.1 another actor", Soap11Ns, security(" s:mustUnderstand=\"1\" s:actor=\"urn:gateway\""), {}},
      {"1.2 the ultimate receiver", Soap12Ns,
       security(" s:mustUnderstand=\"true\" s:role=\"http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver\""),
       {security11}},
      {"1.2 the next role", Soap12Ns,
       security(" s:mustUnderstand=\"1\" s:role=\"http://www.w3.org/2003/05/soap-envelope/role/next\""), {security11}},
      {"1.2 the none role", Soap12Ns,
       security(" s:mustUnderstand=\"1\" s:role=\"http://www.w3.org/2003/05/soap-envelope/role/none\""), {}},
      // What the reader processes is understood.
      {"1.2 addressing", Soap12Ns,
       "<a:Action s:mustUnderstand=\"1\">urn:x</a:Action><a:MessageID s:mustUnderstand=\"1\">urn:m</a:MessageID>"
       "<a:To s:mustUnderstand=\"true\">urn:to</a:To><a:RelatesTo s:mustUnderstand=\"1\">urn:r</a:RelatesTo>"
       "<a:ReplyTo s:mustUnderstand=\"1\"><a:Address>urn:back</a:Address></a:ReplyTo>",
       {}},
      {"1.1 Mono's Action", Soap11Ns,
       "<Action s:mustUnderstand=\"1\" xmlns=\"http://schemas.microsoft.com/ws/2005/05/addressing/none\">urn:x"
       "</Action>",
       {}},
      // SOAP 1.1 reads no addressing header but the Action; WS-Addressing's
      // FaultTo is read in neither.
      {"1.1 a:To", Soap11Ns, "<a:To s:mustUnderstand=\"1\">urn:to</a:To>", {XmlQualifiedName("To", AddressingNs)}},
      {"1.2 a:FaultTo", Soap12Ns, "<a:FaultTo s:mustUnderstand=\"1\"><a:Address>urn:f</a:Address></a:FaultTo>",
       {XmlQualifiedName("FaultTo", AddressingNs)}},
      {"several, in order", Soap12Ns,
       "<o:First s:mustUnderstand=\"1\"/><o:Optional/>" + security(" s:mustUnderstand=\"1\"") +
           "<Bare s:mustUnderstand=\"1\"/>",
       {XmlQualifiedName("First", "urn:other"), security11, XmlQualifiedName("Bare", "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Message message = Message::ReadFrom(envelope(c.Ns, c.Headers));
    // Compares whole lists, so a wrong order, an extra name or a missing one fails the row.
    EXPECT_EQ(message.Headers().MandatoryNotUnderstood(), c.Expected);
  }
  // A value that is no boolean cannot be taken as either.
  EXPECT_THROW(Message::ReadFrom(envelope(Soap12Ns, security(" s:mustUnderstand=\"yes\""))), ProtocolException);
  // A message made here has none.
  EXPECT_TRUE(Message::CreateMessage(MessageVersion::Soap12WSAddressing10, "urn:x").Headers().MandatoryNotUnderstood().empty());
}

// The NotUnderstood headers of a SOAP 1.2 MustUnderstand fault: written after
// the Action, one per header, with the qname's prefix declared on the header
// itself; read back to the same names. SOAP 1.1 has no such header.
TEST(MessageTest, NotUnderstoodHeadersOfAMustUnderstandFault) {
  // One name with a namespace and one without, because they are written differently: the first
  // needs a prefix, while the second must have none.
  const std::vector<XmlQualifiedName> names = {XmlQualifiedName("Security", "urn:wsse"),
                                               XmlQualifiedName("Bare", "")};
  const MessageFault fault = MessageFault::CreateFault(FaultCode("MustUnderstand"), FaultReason("not understood"));
  // Not const, because the headers are set after the message has been made.
  Message fault12 = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, fault, "");
  fault12.Headers().SetNotUnderstood(names);
  fault12.Headers().SetRelatesTo("urn:uuid:1");
  const std::string xml = fault12.ToXml();
  // For "Bare" the header carries xmlns="", which makes a name without a prefix belong to no
  // namespace. RelatesTo comes after the NotUnderstood headers.
  EXPECT_NE(xml.find("<s:Header><a:Action s:mustUnderstand=\"1\">" + DefaultFaultAction +
                     "</a:Action><s:NotUnderstood qname=\"h:Security\" xmlns:h=\"urn:wsse\"/>"
                     "<s:NotUnderstood qname=\"Bare\" xmlns=\"\"/><a:RelatesTo>urn:uuid:1</a:RelatesTo></s:Header>"),
            std::string::npos)
      << xml;
  const Message back = Message::ReadFrom(xml);
  EXPECT_EQ(back.Headers().NotUnderstood(), names);
  // The Action is marked mustUnderstand but is processed by the reader, and the NotUnderstood
  // headers carry no such mark, so nothing is left to report.
  EXPECT_TRUE(back.Headers().MandatoryNotUnderstood().empty());
  // Equality covers the headers too, so the names and RelatesTo must all have survived the trip.
  EXPECT_EQ(back, fault12);
  EXPECT_EQ(MessageFault::CreateFault(back).Code().Name(), "MustUnderstand");

  Message fault11 = Message::CreateMessage(MessageVersion::Soap11, fault, "");
  fault11.Headers().SetNotUnderstood(names);
  // The names may be set on a SOAP 1.1 message without an error; the writer leaves them out of the
  // text.
  EXPECT_EQ(fault11.ToXml().find("NotUnderstood"), std::string::npos);
  EXPECT_EQ(Message::ReadFrom(fault11.ToXml()).Headers().NotUnderstood(), std::vector<XmlQualifiedName>{});
}

TEST(FaultCodeTest, ConstructionAndEquality) {
  EXPECT_TRUE(FaultCode::CreateSenderFaultCode().IsSenderFault());
  EXPECT_TRUE(FaultCode::CreateReceiverFaultCode().IsReceiverFault());
  // The namespace counts as well as the name: "Sender" in a foreign namespace is a custom code.
  EXPECT_FALSE(FaultCode("Sender", "urn:x").IsSenderFault());
  EXPECT_EQ(FaultCode::CreateSenderFaultCode("A", "urn:a"), FaultCode::CreateSenderFaultCode("A", "urn:a"));
  // Codes with and without a subcode differ, even though both are sender codes.
  EXPECT_NE(FaultCode::CreateSenderFaultCode("A", "urn:a"), FaultCode::CreateSenderFaultCode());
  EXPECT_NE(FaultCode::CreateSenderFaultCode("A", "urn:a"), FaultCode::CreateSenderFaultCode("A", "urn:b"));
  // The name must be a local name. A prefix is refused here because the namespace is passed on its
  // own.
  EXPECT_THROW(FaultCode("s:Sender"), ArgumentException);
  EXPECT_THROW(FaultCode(""), ArgumentException);
}

}  // namespace MessageTests
