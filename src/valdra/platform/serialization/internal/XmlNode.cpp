#include "valdra/platform/serialization/internal/XmlNode.h"

#include <algorithm>

#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using ServiceModel::XmlReadException;

namespace {
const auto SharedXmlNamespace = std::make_shared<const std::string>("http://www.w3.org/XML/1998/namespace");
const auto SharedNoNamespace = std::make_shared<const std::string>();
const std::string NoNamespace;
}  // namespace

NamespaceScope::NamespaceScope(std::shared_ptr<const NamespaceScope> parent, Bindings bindings)
    : parent_(std::move(parent)), bindings_(std::move(bindings)) {
  // Sorted for a binary search: an element may declare very many prefixes.
  std::sort(bindings_.begin(), bindings_.end(),
            [](const Binding& left, const Binding& right) { return left.Prefix < right.Prefix; });
}

const std::string* NamespaceScope::Lookup(std::string_view prefix) const {
  const std::shared_ptr<const std::string>* found = LookupShared(prefix);
  return found == nullptr ? nullptr : found->get();
}

const std::shared_ptr<const std::string>* NamespaceScope::LookupShared(std::string_view prefix) const {
  if (prefix == "xml") return &SharedXmlNamespace;
  for (const NamespaceScope* scope = this; scope != nullptr; scope = scope->parent_.get()) {
    if (scope->bindings_.empty()) continue;
    const auto found =
        std::lower_bound(scope->bindings_.begin(), scope->bindings_.end(), prefix,
                         [](const Binding& binding, std::string_view key) { return binding.Prefix < key; });
    if (found != scope->bindings_.end() && found->Prefix == prefix) return &found->Namespace;
  }
  return prefix.empty() ? &SharedNoNamespace : nullptr;
}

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
