// XmlNode: one element of a document as the wire layer's readers see it,
// with every name resolved to its namespace URI.
//
// Built by XmlTreeReader. Namespace declarations are not attributes here;
// they live in the element's scope, which stays available to resolve names
// that appear inside values (a fault code "s:Sender", an i:type "x:string").
#pragma once

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/XmlQualifiedName.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

// NamespaceScope: the prefix bindings one element declares, chained to those
// of its ancestors. The empty prefix is the default namespace.
class NamespaceScope {
 public:
  struct Binding {
    std::string Prefix;
    // Shared, so that every element read in the namespace refers to one
    // string.
    std::shared_ptr<const std::string> Namespace;
  };

  // The bindings' prefixes are unique (the reader refuses a repeated
  // declaration before it gets here).
  // Most declaring elements declare one or two prefixes: they are kept
  // inside the scope, without an allocation of their own.
  using Bindings = boost::container::small_vector<Binding, 2>;

  NamespaceScope(std::shared_ptr<const NamespaceScope> parent, Bindings bindings);

  // Lookup: the namespace bound to `prefix`, or null. O(log b) per
  // declaring ancestor. "xml" is always bound;
  // the default namespace, undeclared, is the empty one.
  const std::string* Lookup(std::string_view prefix) const;
  // LookupShared: the same as the shared string, or null.
  const std::shared_ptr<const std::string>* LookupShared(std::string_view prefix) const;

 private:
  std::shared_ptr<const NamespaceScope> parent_;
  Bindings bindings_;
};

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
