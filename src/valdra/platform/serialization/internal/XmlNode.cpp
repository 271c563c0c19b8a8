/*
 * Looks up attributes and resolves prefixed names for one parsed element. ResolveQualifiedName
 * splits the trimmed value at its first colon, checks both halves as NCNames, then asks the
 * element's Scope for the namespace. Nothing here modifies the node.
 */
#include "valdra/platform/serialization/internal/XmlNode.h"

#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using ServiceModel::XmlReadException;

namespace {
const std::string NoNamespace;
}  // namespace

// Both parts must match exactly. The pointer refers into Attributes, so it lasts only while that
// vector is unchanged.
const XmlAttributeNode* XmlNode::FindAttribute(std::string_view ns, std::string_view localName) const noexcept {
  for (const XmlAttributeNode& attribute : Attributes) {
    if (attribute.Name.Namespace() == ns && attribute.Name.Name() == localName) return &attribute;
  }
  return nullptr;
}

bool XmlNode::HasText() const noexcept { return !XmlText::IsWhitespace(Text); }

XmlQualifiedName XmlNode::ResolveQualifiedName(std::string_view value) const {
  const std::string_view trimmed = XmlText::Trim(value);
  const std::size_t colon = trimmed.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : trimmed.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? trimmed : trimmed.substr(colon + 1);
  // Testing colon as well as prefix rejects ":a", whose prefix is empty. "a:b:c" fails too,
  // because its local part "b:c" still holds a colon.
  if ((colon != std::string_view::npos && !XmlText::IsNcName(prefix)) || !XmlText::IsNcName(local)) {
    throw XmlReadException("\"" + XmlText::Excerpt(trimmed) + "\" is not a qualified name.", Offset);
  }
  const std::string* ns = Scope ? Scope->Lookup(prefix) : &NoNamespace;
  if (ns == nullptr) {
    throw XmlReadException("The prefix \"" + XmlText::Excerpt(prefix) + "\" is not declared.", Offset);
  }
  return XmlQualifiedName(std::string(local), *ns);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
