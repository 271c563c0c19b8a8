#include "valdra/platform/serialization/internal/NamespaceScope.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

namespace {

const auto SharedXmlNamespace = std::make_shared<const std::string>("http://www.w3.org/XML/1998/namespace");
const auto SharedNoNamespace = std::make_shared<const std::string>();

struct PrefixHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view prefix) const noexcept { return std::hash<std::string_view>{}(prefix); }
};

// Builds the trees of scopes looked up off the path; rare, so one lock for
// all documents.
std::mutex treeBuild;

}  // namespace

// A node of the persistent tree: ordered by a salted hash of the prefix
// (which keeps it balanced on average), then by the prefix. Its binding
// belongs to the scope that declared it, which the tree's scope keeps alive
// through its parents.
struct NamespaceScope::TreeNode {
  std::uint64_t key;
  const Binding* binding;
  std::shared_ptr<const TreeNode> left;
  std::shared_ptr<const TreeNode> right;
};

// The bindings on the path from a document's first scope to the one made
// last. Nothing here is read through a scope that has been undone: such a
// scope may be gone.
class NamespaceScope::PathTable {
 public:
  explicit PathTable(const NamespaceScope* base) noexcept : base_(base) {}

  // The scope above the table's first one (its parent), or null.
  const NamespaceScope* Base() const noexcept { return base_; }

  // Whether `scope` (of this table) is on the path, so that the table
  // answers for it. path_[level] is a scope's only while no scope that is
  // not its descendant was made since, and a live scope's address is its
  // own.
  bool OnPath(const NamespaceScope& scope) const noexcept {
    return scope.level_ < path_.size() && path_[scope.level_] == &scope;
  }

  // Undoes the scopes from `level` down.
  void Truncate(std::size_t level) noexcept {
    while (path_.size() > level) {
      const std::size_t start = undoFrom_.back();
      while (undo_.size() > start) {
        undo_.back()->pop_back();
        undo_.pop_back();
      }
      undoFrom_.pop_back();
      path_.pop_back();
    }
  }

  void Push(const NamespaceScope& scope) {
    const std::size_t level = path_.size();
    undoFrom_.push_back(undo_.size());
    path_.push_back(&scope);
    for (const Binding& binding : scope.bindings_) {
      auto found = byPrefix_.find(std::string_view(binding.Prefix));
      if (found == byPrefix_.end()) found = byPrefix_.try_emplace(binding.Prefix).first;
      found->second.push_back({level, &binding});
      undo_.push_back(&found->second);
    }
  }

  // The binding of `prefix` seen at `level` of the path, or null when no
  // scope of the table up to there binds it.
  const Binding* Find(std::string_view prefix, std::size_t level) const {
    const auto found = byPrefix_.find(prefix);
    if (found == byPrefix_.end() || found->second.empty()) return nullptr;
    const Stack& stack = found->second;
    if (stack.back().level <= level) return stack.back().binding;
    // Bound again below `level`: the last binding at or above it.
    const auto after = std::upper_bound(stack.begin(), stack.end(), level,
                                        [](std::size_t at, const Entry& entry) { return at < entry.level; });
    return after == stack.begin() ? nullptr : std::prev(after)->binding;
  }

 private:
  struct Entry {
    std::size_t level;
    const Binding* binding;
  };
  // Most prefixes are bound once on a path: kept in the map's node.
  using Stack = boost::container::small_vector<Entry, 1>;

  const NamespaceScope* base_;
  std::unordered_map<std::string, Stack, PrefixHash, std::equal_to<>> byPrefix_;
  std::vector<const NamespaceScope*> path_;
  // Per level, where its records in undo_ begin; undo_ names the stack of
  // each binding pushed (map nodes do not move).
  std::vector<std::size_t> undoFrom_;
  std::vector<Stack*> undo_;
};

NamespaceScope::NamespaceScope(std::shared_ptr<const NamespaceScope> parent, Bindings bindings)
    : parent_(std::move(parent)), bindings_(std::move(bindings)), depth_(parent_ ? parent_->depth_ + 1 : 1) {
  // Sorted for a binary search: an element may declare very many prefixes.
  std::sort(bindings_.begin(), bindings_.end(),
            [](const Binding& left, const Binding& right) { return left.Prefix < right.Prefix; });
  if (parent_ == nullptr && bindings_.empty()) return;
  if (parent_ != nullptr && parent_->table_ != nullptr && parent_->table_->OnPath(*parent_)) {
    table_ = parent_->table_;
    level_ = parent_->level_ + 1;
    table_->Truncate(level_);  // the scopes inside the earlier siblings
  } else {
    // The first scope of a document, or one made out of document order:
    // a table of its own, which leaves the rest to the parent.
    table_ = std::make_shared<PathTable>(parent_.get());
  }
  table_->Push(*this);
}

NamespaceScope::~NamespaceScope() = default;

const NamespaceScope::Binding* NamespaceScope::Own(std::string_view prefix) const noexcept {
  const auto found = std::lower_bound(bindings_.begin(), bindings_.end(), prefix,
                                      [](const Binding& binding, std::string_view key) { return binding.Prefix < key; });
  return found != bindings_.end() && found->Prefix == prefix ? &*found : nullptr;
}

const std::string* NamespaceScope::Lookup(std::string_view prefix) const {
  const std::shared_ptr<const std::string>* found = LookupShared(prefix);
  return found == nullptr ? nullptr : found->get();
}

const std::shared_ptr<const std::string>* NamespaceScope::LookupShared(std::string_view prefix) const {
  if (prefix == "xml") return &SharedXmlNamespace;
  if (table_ != nullptr && table_->OnPath(*this)) {
    if (const Binding* found = table_->Find(prefix, level_)) return &found->Namespace;
    if (const NamespaceScope* base = table_->Base()) return base->LookupShared(prefix);
  } else if (const Binding* found = OffPath(prefix)) {
    return &found->Namespace;
  }
  return prefix.empty() ? &SharedNoNamespace : nullptr;
}

const NamespaceScope::Binding* NamespaceScope::OffPath(std::string_view prefix) const {
  if (depth_ < kChained) {
    for (const NamespaceScope* scope = this; scope != nullptr; scope = scope->parent_.get()) {
      if (const Binding* found = scope->Own(prefix)) return found;
    }
    return nullptr;
  }
  const std::uint64_t key = KeyOf(prefix);
  for (const TreeNode* node = Tree(); node != nullptr;) {
    if (key == node->key && node->binding->Prefix == prefix) return node->binding;
    const bool left = key < node->key || (key == node->key && prefix < node->binding->Prefix);
    node = left ? node->left.get() : node->right.get();
  }
  return nullptr;
}

const NamespaceScope::TreeNode* NamespaceScope::Tree() const {
  if (treeBuilt_.load(std::memory_order_acquire)) return tree_.get();
  std::lock_guard lock(treeBuild);
  // The scopes without a tree yet, from this one up to the first deep one
  // or one that has its tree.
  std::vector<const NamespaceScope*> pending;
  for (const NamespaceScope* scope = this; scope != nullptr && scope->depth_ >= kChained &&
                                           !scope->treeBuilt_.load(std::memory_order_relaxed);
       scope = scope->parent_.get()) {
    pending.push_back(scope);
  }
  for (auto scope = pending.rbegin(); scope != pending.rend(); ++scope) {
    const NamespaceScope& at = **scope;
    std::shared_ptr<const TreeNode> tree;
    if (at.parent_ != nullptr && at.parent_->depth_ >= kChained) {
      tree = at.parent_->tree_;
      for (const Binding& binding : at.bindings_) tree = Insert(tree, KeyOf(binding.Prefix), binding);
    } else {
      // The first scope this deep: the chain's bindings, the outermost
      // first so that nearer ones replace them.
      std::vector<const NamespaceScope*> chain;
      for (const NamespaceScope* up = &at; up != nullptr; up = up->parent_.get()) chain.push_back(up);
      for (auto up = chain.rbegin(); up != chain.rend(); ++up) {
        for (const Binding& binding : (*up)->bindings_) tree = Insert(tree, KeyOf(binding.Prefix), binding);
      }
    }
    at.tree_ = std::move(tree);
    at.treeBuilt_.store(true, std::memory_order_release);
  }
  return tree_.get();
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

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
