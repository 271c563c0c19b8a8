// PropertyWalker: the worker behind AssertPublicPropertiesEqual.
//
// One walker serves one comparison. The recursion of the comparison
// (AssertPublicPropertiesEqualCore calling itself for every property and
// element) runs on an explicit stack of frames, one per complex node on the
// current path, so graph depth costs heap memory instead of call stack. The
// visited-object stack is the set of frames that pushed their object, with a
// hash set beside it for the identity look-up. Node names are built only
// when an assertion fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "valdra/assertions/IgnoreProperties.h"
#include "valdra/platform/Object.h"

namespace Valdra::Common::Toolkit::UnitTest::internal {

class PropertyWalker {
 public:
  // `ignoreProperties` may be null (no exclusions).
  PropertyWalker(std::string_view message, const IgnoreProperties* ignoreProperties);

  // AssertPublicPropertiesEqualCore: compares `expected` and `actual` as the
  // node named `name` (the root name when empty), with everything below it.
  void AssertPublicPropertiesEqualCore(const Platform::Object& expected, const Platform::Object& actual,
                                       std::string_view name);

 private:
  // How a node hangs below its parent: a property (its name) or an element.
  struct Segment {
    const std::string* property = nullptr;
    std::int64_t index = -1;
  };
  struct Side {
    std::shared_ptr<void> owner;
    void* address;
    bool reference;
  };
  enum class Phase : std::uint8_t { Properties, Elements, Finish };
  struct Frame {
    Side expected;
    Side actual;
    const Platform::Type* type;
    const std::vector<const Platform::PropertyInfo*>* properties;
    std::int64_t next;  // the next property's position, then the element index
    Segment segment;
    Phase phase;
    bool pushed;
    bool allValue;
  };
  struct Identity {
    const void* address;
    const Platform::Type* type;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& identity) const noexcept {
      return std::hash<const void*>()(identity.address) ^ (std::hash<const void*>()(identity.type) << 1);
    }
  };

  // Steps 1 to 6 for one node; a simple node is finished here, a complex one
  // gets a frame that Advance continues.
  void Visit(const Platform::Object& expected, const Platform::Object& actual, Segment segment);
  // Continues the top frame until it pushes a child frame or finishes.
  void Advance();
  bool AdvanceProperties(Frame& frame);
  bool AdvanceElements(Frame& frame);
  void Finish(Frame& frame);

  // MarkVisited: true when `object` is already on the path; otherwise pushes
  // it when it is tracked (not a value, not text) and sets `pushed`.
  bool MarkVisited(const Platform::Object& object, bool& pushed);
  // UnmarkVisited: pops the object the frame pushed.
  void UnmarkVisited(const Frame& frame);

  std::string NodeName(const Segment* pending) const;
  std::string NodeText(const Segment* pending) const;

  std::string message_;
  const IgnoreProperties* ignoreProperties_;
  bool useExclusions_;
  std::string rootName_;
  std::vector<Frame> frames_;
  std::vector<std::pair<std::unique_ptr<Platform::Enumerator>, std::unique_ptr<Platform::Enumerator>>> enumerators_;
  std::pmr::unsynchronized_pool_resource pool_;
  std::pmr::unordered_set<Identity, IdentityHash> visitedObjects_;
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
