#include "valdra/platform/serialization/internal/XmlNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Valdra::Common::Toolkit::Platform::Serialization::internal::NamespaceScope;

// Scopes nested far past the depth where look-ups switch from the chain to
// the tree, each declaring a new prefix, some re-binding an outer one or
// the default namespace: every prefix resolves at every depth as the
// nearest declaration says, and nowhere above it.
TEST(XmlNamespaceScopeTest, NestedDeclarationsResolveToTheNearestAtEveryDepth) {
  constexpr int kDepth = 300;
  std::vector<std::shared_ptr<const NamespaceScope>> scopes;
  std::vector<std::map<std::string, std::string>> inScope;  // what each depth should see
  auto scope = std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{});
  std::map<std::string, std::string> expected;
  for (int level = 0; level < kDepth; ++level) {
    NamespaceScope::Bindings bindings;
    const auto bind = [&](const std::string& prefix, const std::string& ns) {
      bindings.push_back({prefix, std::make_shared<const std::string>(ns)});
      expected[prefix] = ns;
    };
    // Now and then a scope that declares nothing (the reader makes none,
    // but the chain must not care).
    if (level % 11 != 5) {
      bind("p" + std::to_string(level), "urn:level:" + std::to_string(level));
      if (level % 7 == 0) bind("a", "urn:a:" + std::to_string(level));       // re-bound now and then
      if (level % 50 == 3) bind("", "urn:default:" + std::to_string(level));  // the default namespace too
    }
    scope = std::make_shared<const NamespaceScope>(scope, std::move(bindings));
    scopes.push_back(scope);
    inScope.push_back(expected);
  }
  for (int level = 0; level < kDepth; level += (level < 12 ? 1 : 17)) {
    const NamespaceScope& at = *scopes[static_cast<std::size_t>(level)];
    const auto& want = inScope[static_cast<std::size_t>(level)];
    for (int prefix = 0; prefix < kDepth; ++prefix) {
      const std::string name = "p" + std::to_string(prefix);
      const std::string* found = at.Lookup(name);
      const auto wanted = want.find(name);
      if (wanted == want.end()) {
        EXPECT_EQ(found, nullptr) << name << " at depth " << level;
      } else {
        ASSERT_NE(found, nullptr) << name << " at depth " << level;
        EXPECT_EQ(*found, wanted->second) << name << " at depth " << level;
      }
    }
    for (const char* name : {"a", ""}) {
      const auto wanted = want.find(name);
      const std::string* found = at.Lookup(name);
      ASSERT_NE(found, nullptr) << "'" << name << "' at depth " << level;
      EXPECT_EQ(*found, wanted == want.end() ? std::string() : wanted->second) << "'" << name << "' at depth " << level;
    }
    ASSERT_NE(at.Lookup("xml"), nullptr);
    EXPECT_EQ(*at.Lookup("xml"), "http://www.w3.org/XML/1998/namespace");
    EXPECT_EQ(at.Lookup("undeclared"), nullptr);
  }
}

// A document's scopes made as a reader makes them (an element's after its
// parent's and after everything inside its earlier siblings), branching and
// re-binding prefixes, deep enough for the off-path tree. Every scope must
// resolve as its own chain says: when made (the reader's look-ups), and
// once the whole document is read, from scopes that are no longer on the
// path of the scope made last, from several threads at once.
class XmlNamespaceScopeTreeTest : public testing::Test {
 protected:
  struct Made {
    std::shared_ptr<const NamespaceScope> scope;
    std::map<std::string, std::string> expected;
  };

  // Depth-first: `children` scopes below each scope down to `depth`, with
  // a new prefix per scope and "a" and the default namespace re-bound now
  // and then.
  void Make(const std::shared_ptr<const NamespaceScope>& parent, const std::map<std::string, std::string>& inScope,
            int depth, int children) {
    if (depth == 0) return;
    for (int child = 0; child < children; ++child) {
      const int serial = next_++;
      NamespaceScope::Bindings bindings;
      std::map<std::string, std::string> expected = inScope;
      const auto bind = [&](const std::string& prefix) {
        const std::string ns = "urn:" + prefix + ":" + std::to_string(serial);
        bindings.push_back({prefix, std::make_shared<const std::string>(ns)});
        expected[prefix] = ns;
      };
      if (serial % 9 != 4) bind("p" + std::to_string(serial));
      if (serial % 5 == 0) bind("a");
      if (serial % 13 == 1) bind("");
      auto scope = std::make_shared<const NamespaceScope>(parent, std::move(bindings));
      Check(*scope, expected, "when made");
      made_.push_back({scope, expected});
      // Mostly one child per level, a few wide levels, so that some
      // scopes end up off the path and deep.
      Make(scope, expected, depth - 1, depth % 10 == 5 ? 3 : 1);
    }
  }

  void Check(const NamespaceScope& scope, const std::map<std::string, std::string>& expected, const char* when) {
    // Every prefix in scope, and a sample of those bound elsewhere.
    std::vector<std::string> prefixes;
    for (const auto& [prefix, ns] : expected) prefixes.push_back(prefix);
    for (int serial = 0; serial < next_; serial += 37) prefixes.push_back("p" + std::to_string(serial));
    for (const std::string& prefix : prefixes) {
      const auto wanted = expected.find(prefix);
      const std::string* found = scope.Lookup(prefix);
      if (wanted == expected.end()) {
        ASSERT_EQ(found, nullptr) << prefix << " " << when;
      } else {
        ASSERT_NE(found, nullptr) << prefix << " " << when;
        ASSERT_EQ(*found, wanted->second) << prefix << " " << when;
      }
    }
    for (const char* prefix : {"a", ""}) {
      const auto wanted = expected.find(prefix);
      const std::string* found = scope.Lookup(prefix);
      if (wanted == expected.end() && *prefix != '\0') {
        ASSERT_EQ(found, nullptr) << "'" << prefix << "' " << when;
      } else {
        ASSERT_NE(found, nullptr) << "'" << prefix << "' " << when;
        ASSERT_EQ(*found, wanted == expected.end() ? std::string() : wanted->second) << "'" << prefix << "' " << when;
      }
    }
  }

  int next_ = 0;
  std::vector<Made> made_;
};

TEST_F(XmlNamespaceScopeTreeTest, ResolveAsTheirChainWhenMadeAndAfterTheDocument) {
  const auto root = std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{});
  Make(root, {}, 40, 2);
  ASSERT_GT(made_.size(), 200u);
  // After the document, in an order unlike the reader's.
  for (std::size_t i = made_.size(); i-- > 0;) Check(*made_[i].scope, made_[i].expected, "afterwards");
}

TEST_F(XmlNamespaceScopeTreeTest, ResolveFromSeveralThreadsAfterTheDocument) {
  const auto root = std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{});
  Make(root, {}, 30, 2);
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 4; ++reader) {
    readers.emplace_back([this, reader] {
      for (std::size_t i = static_cast<std::size_t>(reader); i < made_.size(); i += 3) {
        Check(*made_[i].scope, made_[i].expected, "from a thread");
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
}

// Scopes made out of document order (a child of a scope whose document has
// moved on) still resolve through their parent.
TEST_F(XmlNamespaceScopeTreeTest, AScopeMadeOutOfDocumentOrderResolvesThroughItsParent) {
  const auto root = std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{});
  Make(root, {}, 20, 2);
  for (const std::size_t at : {std::size_t{0}, made_.size() / 3, made_.size() / 2, made_.size() - 1}) {
    const Made parent = made_[at];
    NamespaceScope::Bindings bindings;
    bindings.push_back({"late", std::make_shared<const std::string>("urn:late")});
    bindings.push_back({"a", std::make_shared<const std::string>("urn:a:late")});
    const auto late = std::make_shared<const NamespaceScope>(parent.scope, std::move(bindings));
    std::map<std::string, std::string> expected = parent.expected;
    expected["a"] = "urn:a:late";
    Check(*late, expected, "out of order");
    ASSERT_NE(late->Lookup("late"), nullptr);
    EXPECT_EQ(*late->Lookup("late"), "urn:late");
    Check(*parent.scope, parent.expected, "the parent, out of order");
  }
}

}  // namespace
