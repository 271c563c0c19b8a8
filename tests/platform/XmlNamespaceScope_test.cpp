#include "valdra/platform/serialization/internal/XmlNode.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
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

}  // namespace
