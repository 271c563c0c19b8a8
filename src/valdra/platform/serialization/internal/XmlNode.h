// XmlNode: one element of a document as the wire layer's readers see it,
// with every name resolved to its namespace URI.
//
// Built by XmlTreeReader. Namespace declarations are not attributes here;
// they live in the element's scope, which stays available to resolve names
// that appear inside values (a fault code "s:Sender", an i:type "x:string").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/XmlQualifiedName.h"
#include "valdra/platform/serialization/internal/NamespaceScope.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

struct XmlAttributeNode {
  XmlQualifiedName Name;
  std::string Value;
};

struct XmlNode {
  XmlQualifiedName Name;
  std::vector<XmlAttributeNode> Attributes;
  std::vector<XmlNode> Children;
  // Text: all character data of the element itself (not of its children),
  // references decoded, CDATA included.
  std::string Text;
  std::shared_ptr<const NamespaceScope> Scope;
  // Offset: the byte offset of the element in the document, or -1.
  std::int64_t Offset = -1;
  // Payload: for an element the reader was asked to read as a data
  // contract (a SOAP body's payload, a fault's detail), its tree, built
  // straight from the text; Children, Text and Attributes stay empty. Taken
  // (moved out) once by DataContractXml::FromNode.
  mutable std::optional<DataContractElement> Payload;

  const XmlAttributeNode* FindAttribute(std::string_view ns, std::string_view localName) const noexcept;
  bool HasText() const noexcept;
  // ResolveQualifiedName: a "prefix:name" or "name" value resolved in this
  // element's scope (an unprefixed value takes the default namespace, as
  // XML Schema's QName does). XmlReadException when the value is not a
  // qualified name or its prefix is undeclared.
  XmlQualifiedName ResolveQualifiedName(std::string_view value) const;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
