// XmlWriter: the library's one way to write XML text. It streams start
// tags, attributes, text and end tags into a std::string, escaping as
// XmlText does, and keeps nothing but the names of the open elements; the
// envelopes, the data contracts and the WSDL are all written through it.
//
//   XmlWriter xml(out);
//   xml.StartElement("s:Body");
//   xml.Attribute("xmlns:s", ns);
//   xml.Text(value);  // <s:Body xmlns:s="...">value</s:Body>
//   xml.EndElement();
//
// An element given no content ends as <Name/>; one given text, even empty
// text, as <Name>...</Name>, so that what the wire carries is what it is
// told. Namespaces are the caller's: the writer checks no names and adds no
// declarations. Given an indent, the writer has the form of pugixml's
// indented output, for documents people read (the WSDL): each element
// starts on a line of its own, indented by its depth; an element with text
// stays on one line, and one without content ends as <Name />. A part of a document may be written on
// its own, at the depth where it goes, and placed with Markup.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

class XmlWriter {
 public:
  // `indent` is empty for the compact form the wire needs; `depth` is the
  // number of elements around what is written (for a part written apart).
  explicit XmlWriter(std::string& out, std::string_view indent = {}, std::size_t depth = 0) noexcept
      : out_(&out), indent_(indent), baseDepth_(depth) {}

  // Declaration: <?xml version="1.0" encoding="utf-8"?>, before the root.
  void Declaration();
  // StartElement: "<name", open for attributes until content follows.
  void StartElement(std::string_view name);
  // Attribute: name="value", the value escaped. Only right after
  // StartElement or another attribute.
  void Attribute(std::string_view name, std::string_view value);
  // NamespaceDeclaration: xmlns="ns" for an empty prefix, else xmlns:prefix="ns".
  void NamespaceDeclaration(std::string_view prefix, std::string_view ns);
  // Text: character data of the open element, escaped.
  void Text(std::string_view text);
  // Markup: elements another XmlWriter wrote, at this writer's depth, as
  // content of the open element.
  void Markup(std::string_view xml);
  // EndElement: closes the innermost open element.
  void EndElement();
  // Element: an element holding only `text`.
  void Element(std::string_view name, std::string_view text) {
    StartElement(name);
    Text(text);
    EndElement();
  }

  // Depth: the number of open elements.
  std::size_t Depth() const noexcept { return open_.size(); }

 private:
  struct Open {
    std::size_t nameOffset;  // in names_
    bool hasElements;
  };

  void CloseStartTag();
  void NewLine(std::size_t depth);

  std::string* out_;
  std::string_view indent_;
  std::size_t baseDepth_;
  std::string names_;  // the open elements' names, end to end
  std::vector<Open> open_;
  bool startTagOpen_ = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
