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
//
// A scope below only a few declaring ancestors looks a prefix up along the
// chain. Deeper ones (a document that declares a new prefix on every level
// of its nesting) keep every binding in scope in a persistent search tree
// that shares all but one path with the parent's, so that a look-up costs
// O(log bindings) however deep the element, and making the scope
// O(b log bindings) for its own b bindings.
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
  NamespaceScope(const NamespaceScope&) = delete;
  NamespaceScope& operator=(const NamespaceScope&) = delete;

  // Lookup: the namespace bound to `prefix`, or null. "xml" is always
  // bound; the default namespace, undeclared, is the empty one.
  const std::string* Lookup(std::string_view prefix) const;
  // LookupShared: the same as the shared string, or null.
  const std::shared_ptr<const std::string>* LookupShared(std::string_view prefix) const;
  // Declared: the bindings this scope's element declares, by prefix.
  const Bindings& Declared() const noexcept { return bindings_; }

 private:
  // A node of the persistent tree: ordered by a salted hash of the prefix
  // (which keeps it balanced on average), then by the prefix. Its binding
  // belongs to the scope that declared it, which the tree's scope keeps
  // alive through its parents.
  struct TreeNode {
    std::uint64_t key;
    const Binding* binding;
    std::shared_ptr<const TreeNode> left;
    std::shared_ptr<const TreeNode> right;
  };
  // Declaring scopes up to this deep look along the chain.
  static constexpr std::size_t kChained = 8;

  static std::uint64_t KeyOf(std::string_view prefix) noexcept;
  static std::shared_ptr<const TreeNode> Insert(const std::shared_ptr<const TreeNode>& node, std::uint64_t key,
                                                const Binding& binding);
  void AddToTree(const NamespaceScope& scope);

  std::shared_ptr<const NamespaceScope> parent_;
  Bindings bindings_;
  std::size_t depth_;  // declaring scopes from the root to this one
  std::shared_ptr<const TreeNode> tree_;  // every binding in scope, from kChained deep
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
