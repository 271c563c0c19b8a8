/*
 * Pins the exact XML a DataContractElement tree writes, what the reader accepts and refuses, and
 * how names, typed access and very deep trees behave. Most tests build a tree with the static
 * factories or the builder, compare ToXml with a literal, then pass text to ReadFrom and expect an
 * equal tree. XmlInspection gives some of them a second view of the output besides ReadFrom.
 * FaultRecord supplies records shaped like service faults, and NestedRecords stacks them into a
 * chain for the depth test.
 */
#include "valdra/platform/serialization/DataContractElement.h"

#include <gtest/gtest.h>

#include <string>

#include "XmlInspection.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace DataContractElementTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;

// FaultRecord puts its members in this namespace whatever namespace the root gets. The expected
// XML below spells the URIs out again, so a change here needs the same change in those literals.
const std::string WcfNs = "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF";
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";
const std::string XsiNs = "http://www.w3.org/2001/XMLSchema-instance";
// A type from this namespace is written with the prefix x, which the root declares only when such
// a type occurs in the tree.
const std::string XsdNs = "http://www.w3.org/2001/XMLSchema";

// A fault record the way WCFExceptionFaultBase's members lay it out.
DataContractElement FaultRecord(const std::string& localName, const std::string& ns, const std::string& message,
                                const std::string& type, std::optional<DataContractElement> inner,
                                std::optional<std::string> stackTrace = std::nullopt) {
  // The root takes the caller's name and namespace, while the five members belong to the class in
  // WcfNs. An absent inner record or stack trace still yields a member, written as nil, so a
  // record has five children in every case.
  DataContractBuilder builder(localName, ns);
  builder.BeginClass(WcfNs)
      .AddText("HelpLink", std::nullopt)
      .AddElement("InnerException", std::move(inner))
      .AddText("Message", message)
      .AddText("StackTrace", std::move(stackTrace))
      .AddText("Type", type);
  return std::move(builder).Build();
}

TEST(DataContractElementTest, NotFoundFaultHasTheSerializersExactForm) {
  // The inner record shares WcfNs with the member that holds it, so its own members inherit the
  // default namespace. The direct members of the outer record differ from their ShopNs root, and
  // each has to declare WcfNs again.
  const DataContractElement inner = FaultRecord("WCFExceptionFaultBase", WcfNs, "inner", "Shop.IoError", std::nullopt);
  // The message needs markup escaping, and the stack trace ends in CR LF. The CR has to be written
  // as a character reference, because an XML parser turns a literal CR LF into a single LF.
  const DataContractElement detail = FaultRecord("NotFoundFault", ShopNs, "M & <x>", "Shop.NotFoundError", inner,
                                                 "   at Shop.ShopService::Get(int)\r\n");
  EXPECT_EQ(
      detail.ToXml(),
      "<NotFoundFault xmlns=\"http://schemas.datacontract.org/2004/07/Shop\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<HelpLink i:nil=\"true\" xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\"/>"
      "<InnerException xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\">"
      "<HelpLink i:nil=\"true\"/><InnerException i:nil=\"true\"/><Message>inner</Message>"
      "<StackTrace i:nil=\"true\"/><Type>Shop.IoError</Type></InnerException>"
      "<Message xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\">M &amp; &lt;x&gt;</Message>"
      "<StackTrace xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\">"
      "   at Shop.ShopService::Get(int)&#xD;\n</StackTrace>"
      "<Type xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\">Shop.NotFoundError</Type>"
      "</NotFoundFault>");
}

TEST(DataContractElementTest, EveryElementResolvesToItsOwnNamespace) {
  // Same stays in its parent's namespace, Other enters urn:b, Back returns to urn:a inside it, and
  // None has no namespace at all. None therefore needs an empty xmlns to cancel the default it
  // would otherwise inherit from Root.
  const DataContractElement detail = DataContractElement::WithChildren(
      "Root", "urn:a",
      {DataContractElement::WithChildren("Same", "urn:a", {DataContractElement::WithText("Deeper", "urn:a", "1")}),
       DataContractElement::WithChildren(
           "Other", "urn:b",
           {DataContractElement::Nil("Inherited", "urn:b"), DataContractElement::WithText("Back", "urn:a", "2")}),
       DataContractElement::WithText("None", "", "3")});
  const std::string xml = detail.ToXml();
  XmlInspection::Document document(xml);
  EXPECT_EQ(XmlInspection::Document::ChildNames(document.Root()),
            (std::vector<std::string>{"{urn:a}Same", "{urn:b}Other", "{}None"}));
  // The paths go by resolved namespace and not by the text of the tags. If Back lost its
  // declaration, it would fall into urn:b and the third path would find nothing.
  EXPECT_TRUE(document.Path({{"urn:a", "Root"}, {"urn:a", "Same"}, {"urn:a", "Deeper"}}));
  EXPECT_TRUE(document.Path({{"urn:a", "Root"}, {"urn:b", "Other"}, {"urn:b", "Inherited"}}));
  EXPECT_TRUE(document.Path({{"urn:a", "Root"}, {"urn:b", "Other"}, {"urn:a", "Back"}}));
  // Declarations only where the namespace changes.
  EXPECT_EQ(
      xml,
      "<Root xmlns=\"urn:a\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><Same><Deeper>1</Deeper></Same>"
      "<Other xmlns=\"urn:b\"><Inherited i:nil=\"true\"/><Back xmlns=\"urn:a\">2</Back></Other>"
      "<None xmlns=\"\">3</None></Root>");
  EXPECT_EQ(DataContractElement::ReadFrom(xml), detail);
}

// Text goes into the element, Written is the expected output and ReadBack is what a parser
// returns. Written differs from ReadBack where reading undoes an escape; Text differs from
// ReadBack where octets had to be replaced.
struct EscapeCase {
  // Becomes the last part of the test's name, so it must be unique in the list and hold only
  // letters, digits and underscores.
  const char* Name;
  std::string Text;
  std::string Written;  // as it stands between the tags
  std::string ReadBack;
};

class TextEscapingTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(TextEscapingTest, WritesAsDotNetAndReadsBack) {
  const EscapeCase& c = GetParam();
  const DataContractElement element = DataContractElement::WithText("T", "urn:t", c.Text);
  const std::string xml = element.ToXml();
  // The root declares xmlns:i even though a plain text element makes no use of it.
  const std::string prefix = "<T xmlns=\"urn:t\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">";
  EXPECT_EQ(xml, prefix + c.Written + "</T>");
  XmlInspection::Document document(xml);
  // Both readers must agree on the text, so the escapes are right for XML in general and not just
  // for ReadFrom.
  EXPECT_EQ(document.Root().text().get(), c.ReadBack);
  EXPECT_EQ(DataContractElement::ReadFrom(xml).Text(), c.ReadBack);
}

// UTF-8 form of U+FFFD, the replacement character. It takes the place of octets that are not valid
// UTF-8 and of characters XML 1.0 does not allow.
const std::string Replacement = "\xEF\xBF\xBD";

// The number of replacements matters. E2 82 is the start of a valid sequence that was cut off and
// gives one. C0 can start no sequence and ED cannot be followed by A0, so C0 AF gives two and ED
// A0 80 gives three, one for each octet. EF BF BE is well-formed but encodes U+FFFE, which XML
// excludes, so it gives one. DEL stays, since XML 1.0 permits it. The nul case passes the length
// 3, because a string made from the bare literal would end at the zero octet.
INSTANTIATE_TEST_SUITE_P(
    Characters, TextEscapingTest,
    testing::Values(EscapeCase{"markup", "a & b < c > d", "a &amp; b &lt; c &gt; d", "a & b < c > d"},
                    EscapeCase{"quotes", "\"q\" 'a'", "\"q\" 'a'", "\"q\" 'a'"},
                    EscapeCase{"carriage_return", "l1\r\nl2\rl3", "l1&#xD;\nl2&#xD;l3", "l1\r\nl2\rl3"},
                    EscapeCase{"tab_and_line_feed", "a\tb\nc", "a\tb\nc", "a\tb\nc"},
                    EscapeCase{"non_ascii", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                    EscapeCase{"delete_is_a_character", "a\x7F", "a\x7F", "a\x7F"},
                    EscapeCase{"control_character", std::string("a\x01z\x1B[0m"),
                               "a" + Replacement + "z" + Replacement + "[0m",
                               "a" + Replacement + "z" + Replacement + "[0m"},
                    EscapeCase{"nul", std::string("a\0b", 3), "a" + Replacement + "b", "a" + Replacement + "b"},
                    EscapeCase{"non_character", "a\xEF\xBF\xBE", "a" + Replacement, "a" + Replacement},
                    EscapeCase{"truncated_sequence", "a\xE2\x82", "a" + Replacement, "a" + Replacement},
                    EscapeCase{"overlong_form", "\xC0\xAF", Replacement + Replacement, Replacement + Replacement},
                    EscapeCase{"surrogate", "\xED\xA0\x80", Replacement + Replacement + Replacement,
                               Replacement + Replacement + Replacement},
                    EscapeCase{"latin1_byte", "caf\xE9", "caf" + Replacement, "caf" + Replacement}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.Name); });

TEST(DataContractElementTest, NamespacesAreEscapedAsAttributes) {
  // Tab, line feed and carriage return need character references here, although the first two stay
  // literal in element text: a parser turns literal ones in an attribute into spaces, and the
  // namespace would read back changed. The single quote can stay, as the value stands in double
  // quotes.
  const std::string ns = "urn:a\"&<>\t\n\r'";
  const DataContractElement element =
      DataContractElement::WithChildren("R", ns, {DataContractElement::Nil("C", "urn:b")});
  const std::string xml = element.ToXml();
  EXPECT_NE(xml.find("xmlns=\"urn:a&quot;&amp;&lt;&gt;&#x9;&#xA;&#xD;'\""), std::string::npos) << xml;
  XmlInspection::Document document(xml);
  // The comparison with the unescaped string shows that each escape is undone exactly once.
  EXPECT_EQ(XmlInspection::NamespaceOf(document.Root()), ns);
  EXPECT_EQ(DataContractElement::ReadFrom(xml), element);
}

TEST(DataContractElementTest, EmptyNilAndUnqualifiedForms) {
  // The nil attribute comes before the declaration of its prefix. XML allows this, because a
  // declaration covers the whole start tag it stands in.
  EXPECT_EQ(DataContractElement::Nil("N", "urn:n").ToXml(),
            "<N i:nil=\"true\" xmlns=\"urn:n\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"/>");
  EXPECT_EQ(DataContractElement::WithText("E", "urn:e", "").ToXml(),
            "<E xmlns=\"urn:e\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"/>");
  // A root without a namespace gets no xmlns, since there is no outer default to cancel.
  EXPECT_EQ(DataContractElement("O", "").ToXml(), "<O xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"/>");
  // Nothing between the tags reads back as the empty text, which equals an
  // object without members.
  const DataContractElement read = DataContractElement::ReadFrom("<E xmlns=\"urn:e\"></E>");
  EXPECT_EQ(read.Kind(), DataContractElement::ContentKind::Text);
  EXPECT_EQ(read, DataContractElement("E", "urn:e"));
  // Nil remains a value of its own, so an absent text and an empty one are not confused.
  EXPECT_NE(read, DataContractElement::Nil("E", "urn:e"));
}

TEST(DataContractElementTest, XsiTypesDeclareTheirPrefixes) {
  // Both children have no namespace and cancel the default of R. Without a default, an unprefixed
  // type name would mean no namespace, so IoError needs a declared prefix even though its
  // namespace is the one R is in.
  DataContractElement typed = DataContractElement::WithText("Count", "", "7");
  typed.SetXsiType(XmlQualifiedName("int", XsdNs));
  DataContractElement custom = DataContractElement("Inner", "");
  custom.SetXsiType(XmlQualifiedName("IoError", ShopNs));
  const DataContractElement root = DataContractElement::WithChildren("R", ShopNs, {typed, custom});
  const std::string xml = root.ToXml();
  EXPECT_EQ(
      xml,
      "<R xmlns=\"http://schemas.datacontract.org/2004/07/Shop\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:x=\"http://www.w3.org/2001/XMLSchema\"><Count i:type=\"x:int\" xmlns=\"\">7</Count>"
      "<Inner i:type=\"d2p1:IoError\" xmlns=\"\" xmlns:d2p1=\"http://schemas.datacontract.org/2004/07/Shop\"/></R>");
  const DataContractElement read = DataContractElement::ReadFrom(xml);
  EXPECT_EQ(read, root);
  // The type is held as a resolved name. The prefix d2p1 exists only in the written text and plays
  // no part in equality.
  EXPECT_EQ(read.Children()[1].XsiType(), XmlQualifiedName("IoError", ShopNs));
  // Without an XML Schema type there is no xmlns:x.
  EXPECT_EQ(DataContractElement::WithChildren("R", "urn:r", {custom}).ToXml().find("xmlns:x"), std::string::npos);
}

TEST(DataContractElementTest, ReaderResolvesNamespacesNotPrefixes) {
  // One nil member in a foreign namespace, one text in the root's namespace and one text in none,
  // so a mistake in any kind of lookup changes the tree.
  const DataContractElement expected = DataContractElement::WithChildren(
      "Fault", "urn:a",
      {DataContractElement::Nil("Member", "urn:b"), DataContractElement::WithText("Other", "urn:a", "t"),
       DataContractElement::WithText("Plain", "", "u")});
  // Four spellings of the same tree. The first uses prefixes and nil as 1. The second uses default
  // namespaces, CDATA and line breaks between members, which are dropped. The third has an XML
  // declaration and blanks around the nil value, which are trimmed. The fourth starts with a byte
  // order mark and uses single quotes and character references. Where Plain carries no xmlns, no
  // default namespace is in scope, so it is in none.
  const char* forms[] = {
      "<p:Fault xmlns:p=\"urn:a\" xmlns:q=\"urn:b\" xmlns:n=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<q:Member n:nil=\"1\"/><p:Other>t</p:Other><Plain>u</Plain></p:Fault>",
      "<Fault xmlns=\"urn:a\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">\n  <Member xmlns=\"urn:b\" "
      "i:nil=\"true\"></Member>\n  <Other>t</Other>\n  <Plain xmlns=\"\"><![CDATA[u]]></Plain>\n</Fault>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><a:Fault xmlns:a=\"urn:a\"><b:Member xmlns:b=\"urn:b\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\" true \"/><Other xmlns=\"urn:a\">t</Other>"
      "<Plain>u</Plain></a:Fault>",
      "\xEF\xBB\xBF<Fault xmlns='urn:a'><Member xmlns='urn:b' xmlns:i='http://www.w3.org/2001/XMLSchema-instance' "
      "i:nil='true'/><Other>&#116;</Other><Plain xmlns=''>&#x75;</Plain></Fault>",
  };
  for (const char* form : forms) {
    EXPECT_EQ(DataContractElement::ReadFrom(form), expected) << form;
  }
  // The same prefix bound to the wrong namespace is a different element.
  EXPECT_NE(DataContractElement::ReadFrom("<p:Fault xmlns:p=\"urn:b\"/>"), DataContractElement("Fault", "urn:a"));
}

// Siblings whose declarations look alike: each resolves its names by its
// own, whether the binding repeats the one before, differs in prefix or
// namespace only, or comes with more.
TEST(DataContractElementTest, SiblingsResolveByTheirOwnDeclarations) {
  using E = DataContractElement;
  // F and K belong to urn:r but follow siblings in urn:y and urn:x. A binding left over from the
  // sibling before would move them to the wrong namespace.
  const E expected = E::WithChildren(
      "R", "urn:r",
      {E::WithText("A", "urn:x", "1"), E::WithChildren("B", "urn:x", {E::WithText("C", "urn:x", "2")}),
       E::WithText("D", "urn:y", "3"), E::WithText("F", "urn:r", "4"), E::Nil("G", "urn:x"),
       E::WithText("H", "urn:x", "5"), E::WithText("K", "urn:r", "6")});
  // In the second form q means urn:x on B, urn:y on D and urn:x again on G. F and K declare q
  // without using it, so they must still take the default namespace of R.
  const char* forms[] = {
      // The same default namespace on each sibling, one of them another.
      "<R xmlns=\"urn:r\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><A xmlns=\"urn:x\">1</A>"
      "<B xmlns=\"urn:x\"><C>2</C></B><D xmlns=\"urn:y\">3</D><F>4</F><G xmlns=\"urn:x\" i:nil=\"true\"/>"
      "<H xmlns=\"urn:x\">5</H><K>6</K></R>",
      // The same namespace under another prefix, and a prefix rebound.
      "<R xmlns=\"urn:r\"><p:A xmlns:p=\"urn:x\">1</p:A><q:B xmlns:q=\"urn:x\"><q:C>2</q:C></q:B>"
      "<q:D xmlns:q=\"urn:y\">3</q:D><F xmlns:q=\"urn:x\">4</F>"
      "<q:G xmlns:q=\"urn:x\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"1\"/>"
      "<q:H xmlns:q=\"urn:x\">5</q:H><K xmlns:q=\"urn:y\">6</K></R>",
  };
  for (const char* form : forms) {
    EXPECT_EQ(DataContractElement::ReadFrom(form), expected) << form;
  }
  // A sibling that repeats the binding before it is still checked whole.
  EXPECT_THROW(DataContractElement::ReadFrom("<R><A xmlns=\"urn:x\"/><B xmlns=\"urn:x\" a=\"1\" a=\"2\"/></R>"),
               XmlReadException);
  // The second sibling repeats the binding of p but uses q, which is declared nowhere.
  EXPECT_THROW(DataContractElement::ReadFrom("<R><p:A xmlns:p=\"urn:x\"/><q:B xmlns:p=\"urn:x\"/></R>"),
               XmlReadException);
  // The repeated attribute carries a prefix this time, bound by the same declaration as on the
  // sibling before.
  EXPECT_THROW(DataContractElement::ReadFrom("<R><A xmlns:p=\"urn:x\"/><B xmlns:p=\"urn:x\" p:x=\"1\" p:x=\"2\"/></R>"),
               XmlReadException);
}

TEST(DataContractElementTest, ReaderKeepsLeafWhiteSpaceAndFollowsEndOfLineRules) {
  // R has child elements, so the white space between them is dropped. Blank and Lines are leaves
  // and keep theirs.
  const DataContractElement read = DataContractElement::ReadFrom(
      "<R xmlns=\"urn:r\">\r\n <Blank>  </Blank>\r\n <Lines>a\r\nb\rc&#xD;&#xA;d</Lines>\r\n</R>");
  ASSERT_EQ(read.Children().size(), 2u);
  EXPECT_EQ(read.Children()[0].Text(), "  ");
  // The literal CR LF after a and the lone CR after b each become one LF. The CR and LF written as
  // references are not normalized and stay a pair.
  EXPECT_EQ(read.Children()[1].Text(), "a\nb\nc\r\nd");
}

TEST(DataContractElementTest, RejectsNamesThatAreNotXmlNames) {
  // A colon is refused even at the end, because a local name has no prefix. Digits, hyphens and
  // dots may follow but not start a name. C3 is a sequence cut off and 80 a lone continuation
  // octet, neither valid UTF-8. That literal is split because a hex escape would otherwise take
  // the b as another digit.
  for (const std::string name : {"", "a:b", "1a", "a b", "-a", "a\xC3", "ab:", "abc/", "a\x80" "b", ".a"}) {
    EXPECT_THROW(DataContractElement(name, "urn:x"), ArgumentException) << name;
  }
  for (const std::string name : {"caf\xC3\xA9.Name_1-2", "_", "a.", "A-1", "\xC3\xA9t\xC3\xA9"}) {
    EXPECT_NO_THROW(DataContractElement(name, "urn:x")) << name;
  }
  // A namespace is checked whenever it is new to the element, also after
  // the same text was refused before and when renaming.
  EXPECT_THROW(DataContractElement("a", "urn:\x01"), ArgumentException);
  // The name stays b and only the namespace is new, so this refusal comes from the namespace check
  // alone.
  EXPECT_THROW(DataContractElement("b", "urn:x").Renamed("b", "urn:\x01"), ArgumentException);
  EXPECT_THROW(DataContractElement("a", "urn:\x01"), ArgumentException);
  // FF occurs nowhere in UTF-8, whereas the 01 above is valid UTF-8 but no XML character. Both
  // kinds are refused, while element text has them replaced.
  EXPECT_THROW(DataContractElement("a", "urn:\xFF"), ArgumentException);
  DataContractElement element("a", "urn:x");
  // A type name must have a namespace, unlike an element name, and its local part may not bring a
  // prefix along.
  EXPECT_THROW(element.SetXsiType(XmlQualifiedName("int", "")), ArgumentException);
  EXPECT_THROW(element.SetXsiType(XmlQualifiedName("x:int", XsdNs)), ArgumentException);
  // The two refused calls left no type behind.
  EXPECT_FALSE(element.XsiType().has_value());
  EXPECT_THROW(element.Renamed("a:b", "urn:x"), ArgumentException);
}

TEST(DataContractElementTest, TypedReadingHelpers) {
  const DataContractElement record = FaultRecord("WCFExceptionFaultBase", WcfNs, "m", "T", std::nullopt);
  EXPECT_EQ(record.GetChild("Message", WcfNs).ReadText(), "m");
  // A nil member is present but has no value: the optional read gives nullopt, while ReadText
  // below throws.
  EXPECT_EQ(record.GetChild("HelpLink", WcfNs).ReadOptionalText(), std::nullopt);
  // A miss is a null pointer from FindChild but an exception from GetChild. The namespace counts
  // as much as the name.
  EXPECT_EQ(record.FindChild("Message", ShopNs), nullptr);
  EXPECT_THROW(record.GetChild("Message", ShopNs), SerializationException);
  EXPECT_THROW(record.GetChild("HelpLink", WcfNs).ReadText(), SerializationException);
  // The record holds members and no text, which is an error even for the optional read; only nil
  // gives nullopt.
  EXPECT_THROW(record.ReadOptionalText(), SerializationException);
  EXPECT_EQ(DataContractElement("Empty", "").ReadText(), "");
  EXPECT_NO_THROW(record.ExpectName("WCFExceptionFaultBase", WcfNs));
  // The catch is needed to compare the message, and FAIL covers the case that nothing is thrown.
  try {
    record.ExpectName("NotFoundFault", ShopNs);
    FAIL() << "ExpectName accepted another name";
  } catch (const SerializationException& error) {
    EXPECT_EQ(error.Message(),
              "Expecting element 'NotFoundFault' from namespace 'http://schemas.datacontract.org/2004/07/Shop'. "
              "Encountered element 'WCFExceptionFaultBase' from namespace "
              "'http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF'.");
  }
}

// A chain of `depth` nested fault records built bottom-up without
// recursion, the innermost carrying `innermost` as its message.
DataContractElement NestedRecords(int depth, const std::string& innermost) {
  // Empty on the first pass, so the innermost record gets a nil InnerException. The caller must
  // pass a depth of at least 1, or there is no record to return.
  std::optional<DataContractElement> chain;
  // Counts from the inside out. With depth 3, level 3 carries the given message, then levels 2 and
  // 1 wrap it, both with the text "level".
  for (int level = depth; level >= 1; --level) {
    chain = FaultRecord("WCFExceptionFaultBase", WcfNs, level == depth ? innermost : "level", "Shop.IoError",
                        std::move(chain));
  }
  return std::move(*chain);
}

// Copy, comparison, writing and destruction keep their own stack: a tree
// 100,000 levels deep needs no call stack of that depth.
TEST(DataContractElementTest, AVeryDeepTreeIsCopiedComparedWrittenAndDestroyed) {
  constexpr int kDepth = 100000;
  const DataContractElement tree = NestedRecords(kDepth, "innermost");
  const DataContractElement copy = tree;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_TRUE(copy == tree);
  // The two trees differ only in the innermost message, so a comparison that stopped early would
  // call them equal.
  EXPECT_FALSE(NestedRecords(kDepth, "other") == tree);
  // Assignment replaces an element that already has a value, a different path from the copy
  // construction above.
  DataContractElement assigned("x", "");
  assigned = copy;
  EXPECT_TRUE(assigned == tree);

  // Walks the copy and not the original, with a loop so that the test needs no deep call stack
  // either. The count starts at 1 for the root and grows with each inner record, so 100,000
  // records take 99,999 steps. The innermost record has an InnerException too, but a nil one, and
  // the check for nil ends the walk there.
  const DataContractElement* walk = &copy;
  int depth = 1;
  while (const DataContractElement* inner = walk->FindChild("InnerException", WcfNs)) {
    if (inner->IsNil()) break;
    walk = inner;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(walk->GetChild("Message", WcfNs).ReadText(), "innermost");

  const std::string xml = tree.ToXml();
  EXPECT_TRUE(xml.starts_with("<WCFExceptionFaultBase xmlns=\"" + WcfNs + "\""));
  EXPECT_NE(xml.find("<Message>innermost</Message>"), std::string::npos);
  // Nested records close as InnerException, because the member name replaced their own. Only the
  // outermost one still closes under WCFExceptionFaultBase.
  const std::string closing = "</InnerException><Message>level</Message><StackTrace i:nil=\"true\"/>"
                              "<Type>Shop.IoError</Type></WCFExceptionFaultBase>";
  // A failure prints the last 200 characters and not the whole document.
  EXPECT_TRUE(xml.ends_with(closing)) << xml.substr(xml.size() - 200);
  // The reader's depth quota refuses such a document before building it.
  EXPECT_THROW(DataContractElement::ReadFrom(xml, {.MaxDocumentSize = xml.size()}), QuotaExceededException);
}

}  // namespace DataContractElementTests
