#include "valdra/platform/serialization/internal/XmlNode.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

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
    : parent_(std::move(parent)), bindings_(std::move(bindings)), depth_(parent_ ? parent_->depth_ + 1 : 1) {
  // Sorted for a binary search: an element may declare very many prefixes.
  std::sort(bindings_.begin(), bindings_.end(),
            [](const Binding& left, const Binding& right) { return left.Prefix < right.Prefix; });
  if (depth_ < kChained) return;
  if (parent_ && parent_->depth_ >= kChained) {
    tree_ = parent_->tree_;
    AddToTree(*this);
    return;
  }
  // The first scope this deep: the chain's bindings, the outermost first so
  // that nearer ones replace them.
  std::vector<const NamespaceScope*> chain;
  for (const NamespaceScope* scope = this; scope != nullptr; scope = scope->parent_.get()) chain.push_back(scope);
  for (auto scope = chain.rbegin(); scope != chain.rend(); ++scope) AddToTree(**scope);
}

std::uint64_t NamespaceScope::KeyOf(std::string_view prefix) noexcept {
  // Salted per process, so that a document cannot choose prefixes that
  // line the tree up into a list.
  static const std::uint64_t salt =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&salt)) * 0x9E3779B97F4A7C15ULL;
  std::uint64_t key = static_cast<std::uint64_t>(std::hash<std::string_view>{}(prefix)) ^ salt;
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDULL;
  key ^= key >> 33;
  key *= 0xC4CEB9FE1A85EC53ULL;
  key ^= key >> 33;
  return key;
}

std::shared_ptr<const NamespaceScope::TreeNode> NamespaceScope::Insert(const std::shared_ptr<const TreeNode>& node,
                                                                       std::uint64_t key, const Binding& binding) {
  if (node == nullptr) return std::make_shared<const TreeNode>(TreeNode{key, &binding, nullptr, nullptr});
  if (key == node->key && node->binding->Prefix == binding.Prefix) {
    return std::make_shared<const TreeNode>(TreeNode{key, &binding, node->left, node->right});
  }
  const bool left = key < node->key || (key == node->key && binding.Prefix < node->binding->Prefix);
  if (left) {
    return std::make_shared<const TreeNode>(
        TreeNode{node->key, node->binding, Insert(node->left, key, binding), node->right});
  }
  return std::make_shared<const TreeNode>(
      TreeNode{node->key, node->binding, node->left, Insert(node->right, key, binding)});
}

void NamespaceScope::AddToTree(const NamespaceScope& scope) {
  for (const Binding& binding : scope.bindings_) tree_ = Insert(tree_, KeyOf(binding.Prefix), binding);
}

const std::string* NamespaceScope::Lookup(std::string_view prefix) const {
  const std::shared_ptr<const std::string>* found = LookupShared(prefix);
  return found == nullptr ? nullptr : found->get();
}

const std::shared_ptr<const std::string>* NamespaceScope::LookupShared(std::string_view prefix) const {
  if (prefix == "xml") return &SharedXmlNamespace;
  if (depth_ >= kChained) {
    const std::uint64_t key = KeyOf(prefix);
    for (const TreeNode* node = tree_.get(); node != nullptr;) {
      if (key == node->key && node->binding->Prefix == prefix) return &node->binding->Namespace;
      const bool left = key < node->key || (key == node->key && prefix < node->binding->Prefix);
      node = left ? node->left.get() : node->right.get();
    }
    return prefix.empty() ? &SharedNoNamespace : nullptr;
  }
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
