// NamespaceScope: the prefix bindings one element declares, chained to those
// of its ancestors. The empty prefix is the default namespace.
//
// Readers make the scopes of a document in document order: an element's
// scope after its parent's, and after the scopes inside its earlier
// siblings. The scopes so made share one table (prefix to the stack of its
// bindings on the path to the scope made last, with undo records per
// scope): making a scope first undoes those of the scopes that are not its
// ancestors, then pushes its own, and a look-up in a scope on that path is
// one hash look-up (a binary search of the prefix's stack where the prefix
// is bound again below it). Each scope is pushed and undone once, so
// making one costs O(b) amortised for its b bindings, however deep.
//
// A scope that is no longer on the path (a look-up after its element's
// siblings were read, say) looks along the chain below eight declaring
// ancestors; deeper, it builds once, on demand, a persistent search tree of
// every binding in scope that shares all but one path with its parent's,
// so that such look-ups cost O(log bindings) too.
//
// A scope may be read from many threads once its document has been read;
// the children of one scope are made by one thread at a time (its reader).
#pragma once

#include <boost/container/small_vector.hpp>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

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
  ~NamespaceScope();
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
  class PathTable;
  struct TreeNode;
  // Declaring scopes up to this deep look along the chain when off the
  // path.
  static constexpr std::size_t kChained = 8;

  // The binding of `prefix` in this scope's own declarations, or null.
  const Binding* Own(std::string_view prefix) const noexcept;
  const Binding* OffPath(std::string_view prefix) const;
  const TreeNode* Tree() const;
  static std::uint64_t KeyOf(std::string_view prefix) noexcept;
  static std::shared_ptr<const TreeNode> Insert(const std::shared_ptr<const TreeNode>& node, std::uint64_t key,
                                                const Binding& binding);

  std::shared_ptr<const NamespaceScope> parent_;
  Bindings bindings_;
  std::size_t depth_;  // declaring scopes from the root to this one
  // The table of this scope's document, and this scope's level in it;
  // null for a root that declares nothing (a reader's empty scope, shared
  // by the documents it reads).
  std::shared_ptr<PathTable> table_;
  std::size_t level_ = 0;
  // Every binding in scope, from kChained deep: built by the first
  // look-up off the path, under the table's lock, then only read.
  mutable std::shared_ptr<const TreeNode> tree_;
  mutable std::atomic<bool> treeBuilt_{false};
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
