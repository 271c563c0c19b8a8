/*
 * Checks an XML writer by the strings it builds: compact output, escaping in text and attributes,
 * the indented form held against pugixml's, a fragment written apart, and calls that must throw. A
 * writer appends to a string the caller owns, so a test makes its calls and then compares that
 * string. Attributes and namespace declarations belong between StartElement and the first content,
 * since content ends the start tag. An EndElement closes the innermost open element, and the calls
 * must balance for the depth to return to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/serialization/internal/XmlWriter.h"

namespace {

using Valdra::Common::Toolkit::Platform::InvalidOperationException;
using Valdra::Common::Toolkit::Platform::Serialization::internal::XmlWriter;

// The compact form is what envelopes and data contracts carry: each case's
// bytes are the wire's.
TEST(XmlWriterTest, WritesTheCompactFormByteForByte) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below can capture nothing and work only through the
    // writer they are given.
    void (*write)(XmlWriter&);
    const char* expected;
  };
  const Case cases[] = {
      {"no content ends the start tag", [](XmlWriter& xml) {
         xml.StartElement("s:Body");
         xml.EndElement();
       }, "<s:Body/>"},
      {"empty text is content", [](XmlWriter& xml) { xml.Element("faultstring", ""); }, "<faultstring></faultstring>"},
      {"attributes before namespace declarations, in call order",
       [](XmlWriter& xml) {
         xml.StartElement("HelpLink");
         xml.Attribute("i:nil", "true");
         // An empty prefix gives the default declaration, xmlns="urn:a"; a prefix such as i gives
         // xmlns:i.
         xml.NamespaceDeclaration("", "urn:a");
         xml.NamespaceDeclaration("i", "urn:i");
         xml.EndElement();
       },
       "<HelpLink i:nil=\"true\" xmlns=\"urn:a\" xmlns:i=\"urn:i\"/>"},
      {"nested elements close innermost first", [](XmlWriter& xml) {
         xml.StartElement("a:ReplyTo");
         xml.Element("a:Address", "urn:x");
         xml.StartElement("b");
         xml.EndElement();
         xml.EndElement();
       }, "<a:ReplyTo><a:Address>urn:x</a:Address><b/></a:ReplyTo>"},
      {"markup of another writer is content", [](XmlWriter& xml) {
         xml.StartElement("s:Detail");
         // Goes in unescaped but still counts as content, so the end is a full end tag and not the
         // short form.
         xml.Markup("<D/>");
         xml.EndElement();
       }, "<s:Detail><D/></s:Detail>"},
  };
  for (const Case& c : cases) {
    // Starts non-empty to show that the writer appends and keeps what the string already holds.
    std::string out = "prefix";
    XmlWriter xml(out);
    c.write(xml);
    EXPECT_EQ(out, std::string("prefix") + c.expected) << c.name;
    EXPECT_EQ(xml.Depth(), 0u) << c.name;
  }
}

// The escaping's exact references are XmlText's (tested there); here the
// text and attributes must read back as they were given.
TEST(XmlWriterTest, TextAndAttributesReadBackAsGiven) {
  const std::string text = "1 < 2 && \"3\" > 'x'\r\n\ttab";
  std::string out;
  XmlWriter xml(out);
  xml.StartElement("root");
  xml.Attribute("value", text);
  xml.Text(text);
  xml.EndElement();
  pugi::xml_document document;
  // Only references are expanded on reading: line-end and attribute whitespace conversion stay off
  // in pugixml, so a difference comes from what the writer wrote.
  ASSERT_TRUE(document.load_buffer(out.data(), out.size(), pugi::parse_minimal | pugi::parse_escapes));
  EXPECT_EQ(std::string(document.child("root").attribute("value").value()), text);
  EXPECT_EQ(std::string(document.child("root").text().get()), text);
}

// Plain runs are copied eight bytes at a time: each byte that needs a
// reference (or a replacement) is found wherever it stands in a run, at
// every offset from a word's start, in text and in attribute values.
TEST(XmlWriterTest, EscapesEachByteWhereverItStandsInARun) {
  struct Case {
    const char* name;
    std::string raw;
    const char* inText;
    // Differs from inText for three cases: a quote would end the value, and a parser turns a raw
    // line feed or tab in an attribute into a space. A raw carriage return is lost in text too, so
    // both forms use a reference.
    const char* inAttribute;
  };
  const Case cases[] = {
      {"ampersand", "&", "&amp;", "&amp;"},
      {"less-than", "<", "&lt;", "&lt;"},
      {"greater-than", ">", "&gt;", "&gt;"},
      {"quote", "\"", "\"", "&quot;"},
      {"carriage return", "\r", "&#xD;", "&#xD;"},
      {"line feed", "\n", "\n", "&#xA;"},
      {"tab", "\t", "\t", "&#x9;"},
      {"control character", "\x01", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"invalid UTF-8", "\x80", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"two-byte character", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"apostrophe stands", "'", "'", "'"},
      {"DEL stands", "\x7F", "\x7F", "\x7F"},
  };
  // Nineteen bytes are two whole words of eight and three left over. Inserting at 0 to 19 puts the
  // byte at each offset in a word, in the tail and at both ends; at 7 the two-byte character spans
  // the first word boundary.
  const std::string run(19, 'a');
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= run.size(); ++at) {
      const std::string raw = run.substr(0, at) + c.raw + run.substr(at);
      std::string text;
      XmlWriter textWriter(text);
      textWriter.Element("e", raw);
      EXPECT_EQ(text, "<e>" + run.substr(0, at) + c.inText + run.substr(at) + "</e>") << c.name << " at " << at;
      std::string attribute;
      XmlWriter attributeWriter(attribute);
      attributeWriter.StartElement("e");
      attributeWriter.Attribute("v", raw);
      attributeWriter.EndElement();
      EXPECT_EQ(attribute, "<e v=\"" + run.substr(0, at) + c.inAttribute + run.substr(at) + "\"/>")
          << c.name << " at " << at;
    }
  }
}

// The indented form is pugixml's, as the WSDL has always been published.
TEST(XmlWriterTest, IndentsAsPugixmlDoes) {
  const auto write = [](XmlWriter& xml) {
    xml.StartElement("wsdl:definitions");
    xml.NamespaceDeclaration("wsdl", "urn:w");
    xml.StartElement("wsdl:types");
    xml.StartElement("xsd:schema");
    xml.EndElement();
    xml.Element("IsDictionary", "true");
    xml.EndElement();
    xml.StartElement("wsdl:service");
    xml.EndElement();
    xml.EndElement();
  };
  std::string ours;
  XmlWriter xml(ours, "  ");
  xml.Declaration();
  write(xml);

  pugi::xml_document document;
  pugi::xml_node definitions = document.append_child("wsdl:definitions");
  definitions.append_attribute("xmlns:wsdl") = "urn:w";
  pugi::xml_node types = definitions.append_child("wsdl:types");
  types.append_child("xsd:schema");
  types.append_child("IsDictionary").text() = "true";
  definitions.append_child("wsdl:service");
  // pugixml may hand over its output in several pieces, so each is appended.
  struct Sink : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
  } sink;
  // pugixml's own declaration is suppressed because the expected string below supplies the one the
  // writer must produce.
  document.save(sink, "  ", pugi::format_indent | pugi::format_no_declaration);
  // pugixml ends the document with a line break and the writer does not, hence the one added to
  // ours.
  EXPECT_EQ(ours + "\n", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + sink.text);
}

// A part written apart, at the depth where it goes, reads as if written in
// place.
TEST(XmlWriterTest, APartWrittenApartFitsItsPlace) {
  std::string part;
  // The third argument is the depth the part starts at: c goes inside a and b, so depth 2 with two
  // spaces a level indents it by four.
  XmlWriter inner(part, "  ", 2);
  inner.StartElement("c");
  inner.EndElement();

  std::string whole;
  XmlWriter xml(whole, "  ");
  xml.StartElement("a");
  xml.StartElement("b");
  xml.Markup(part);
  xml.EndElement();
  xml.EndElement();

  std::string direct;
  XmlWriter reference(direct, "  ");
  reference.StartElement("a");
  reference.StartElement("b");
  reference.StartElement("c");
  reference.EndElement();
  reference.EndElement();
  reference.EndElement();
  EXPECT_EQ(whole, direct);
  EXPECT_EQ(whole, "<a>\n  <b>\n    <c />\n  </b>\n</a>");
}

// Before any element is open there is nothing to end and nowhere to put content; once text is
// written, the start tag is closed to attributes and declarations. The last check shows that the
// refused calls left no bytes behind and that the writer stays usable after them.
TEST(XmlWriterTest, RefusesWhatWouldNotBeWellFormed) {
  std::string out;
  XmlWriter xml(out);
  EXPECT_THROW(xml.EndElement(), InvalidOperationException);
  EXPECT_THROW(xml.Text("loose"), InvalidOperationException);
  EXPECT_THROW(xml.Markup("<a/>"), InvalidOperationException);
  xml.StartElement("a");
  xml.Text("t");
  EXPECT_THROW(xml.Attribute("late", "1"), InvalidOperationException);
  EXPECT_THROW(xml.NamespaceDeclaration("p", "urn:p"), InvalidOperationException);
  xml.EndElement();
  EXPECT_EQ(out, "<a>t</a>");
}

}  // namespace
