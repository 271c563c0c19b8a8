// XmlInspection: looks into written XML with pugixml, independently of the
// toolkit's own reader, resolving namespaces by walking up the xmlns
// declarations of each element.
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace XmlInspection {

// The namespace bound to `prefix` at `node` ("" is the default namespace).
inline std::string NamespaceOf(pugi::xml_node node, std::string_view prefix) {
  const std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute declaration = node.attribute(attribute.c_str())) return declaration.value();
  }
  return {};
}

inline std::string LocalName(pugi::xml_node node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

inline std::string NamespaceOf(pugi::xml_node node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return NamespaceOf(node, colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
}

// A parsed document; fails the test when the text is not well-formed.
class Document {
 public:
  explicit Document(const std::string& xml) {
    const pugi::xml_parse_result result =
        document_.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
    EXPECT_TRUE(result) << result.description() << " at " << result.offset << " in\n" << xml;
  }

  pugi::xml_node Root() const { return document_.document_element(); }

  // Child: the first child element of `node` with that namespace and name.
  static pugi::xml_node Child(pugi::xml_node node, std::string_view ns, std::string_view localName) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element && LocalName(child) == localName && NamespaceOf(child) == ns) return child;
    }
    return {};
  }

  // Path: follows (namespace, name) steps from the root, which is the first.
  pugi::xml_node Path(const std::vector<std::pair<std::string, std::string>>& steps) const {
    pugi::xml_node node = Root();
    if (steps.empty() || LocalName(node) != steps[0].second || NamespaceOf(node) != steps[0].first) return {};
    for (std::size_t i = 1; i < steps.size() && node; ++i) node = Child(node, steps[i].first, steps[i].second);
    return node;
  }

  // ChildNames: "{ns}name" of each child element, in order.
  static std::vector<std::string> ChildNames(pugi::xml_node node) {
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_element) names.push_back("{" + NamespaceOf(child) + "}" + LocalName(child));
    }
    return names;
  }

 private:
  pugi::xml_document document_;
};

}  // namespace XmlInspection
