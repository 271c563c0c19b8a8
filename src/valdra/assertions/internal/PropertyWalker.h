// PropertyWalker: the worker behind AssertPublicPropertiesEqual.
//
// One walker serves one comparison. The recursion of the comparison
// (AssertPublicPropertiesEqualCore calling itself for every property and
// element) runs on an explicit stack of frames, one per complex node on the
// current path, so graph depth costs heap memory instead of call stack. The
// visited-object stack is the set of frames that pushed their object, with a
// hash set beside it for the identity look-up. What the walk reads of each
// type (its readable, not excluded properties) is worked out once per
// comparison. Node names are built only
// when an assertion fails.
//
// Pairs of reference objects that compared equal are remembered for the
// rest of the comparison (the same exclusions hold throughout), so a graph
// that reaches one sub-object along many paths (a chain of diamonds) is
// compared once per pair instead of once per path. Only a pair whose walk
// met no cycle is remembered: such a result does not depend on the path it
// was reached by, so skipping it again changes no result and no message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "valdra/assertions/IgnoreProperties.h"
#include "valdra/assertions/internal/IdentitySet.h"
#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::UnitTest::internal {

class PropertyWalker {
 public:
  // `ignoreProperties` may be null (no exclusions).
  PropertyWalker(std::string_view message, const IgnoreProperties* ignoreProperties);
  PropertyWalker(const PropertyWalker&) = delete;
  PropertyWalker& operator=(const PropertyWalker&) = delete;
  ~PropertyWalker();

  // AssertPublicPropertiesEqualCore: compares `expected` and `actual` as the
  // node named `name` (the root name when empty), with everything below it.
  void AssertPublicPropertiesEqualCore(const Platform::Reflection::Object& expected,
                                       const Platform::Reflection::Object& actual, std::string_view name);

 private:
  // How a node hangs below its parent: a property (its name) or an element.
  struct Segment {
    const std::string* property = nullptr;
    std::int64_t index = -1;
  };
  struct Side {
    // Takes the owner out of `object`, which the walk no longer needs.
    Side(Platform::Reflection::Object& object)
        : address(const_cast<void*>(object.Address())), reference(object.IsReference()) {
      // A small value returned by a getter or an enumerator lives inside the
      // handle, which is gone before the frame's children are walked.
      if (Platform::Reflection::internal::ObjectAccess::IsInline(object)) {
        owner = Platform::Reflection::internal::ObjectAccess::InlineCopy(object);
        address = owner.get();
      } else {
        owner = Platform::Reflection::internal::ObjectAccess::TakeOwner(object);
      }
    }
    std::shared_ptr<void> owner;
    void* address;
    bool reference;
  };
  enum class Phase : std::uint8_t { Properties, Elements, Finish };
  // What the walk reads of a type, worked out once per comparison.
  struct Plan {
    struct Step {
      const Platform::Reflection::PropertyInfo* property;
      bool own;  // declared by the type itself, no cast needed
    };
    std::vector<Step> steps;  // readable and not excluded, in order
    bool allValue = false;
  };

  struct Frame {
    Frame(Platform::Reflection::Object& expectedObject, Platform::Reflection::Object& actualObject,
          const Platform::Reflection::Type& nodeType, const Plan& nodePlan, Segment nodeSegment, bool wasPushed,
          bool canRemember)
        : expected(expectedObject),
          actual(actualObject),
          type(&nodeType),
          plan(&nodePlan),
          next(0),
          segment(nodeSegment),
          phase(Phase::Properties),
          pushed(wasPushed),
          allValue(nodePlan.allValue),
          rememberable(canRemember) {}
    Side expected;
    Side actual;
    const Platform::Reflection::Type* type;
    const Plan* plan;
    std::int64_t next;  // the next property's position, then the element index
    Segment segment;
    Phase phase;
    bool pushed;
    bool allValue;
    bool rememberable;  // both sides reference objects of one type
    bool metCycle = false;  // somewhere below, a cycle was cut
    std::uint32_t below = 0;  // complex nodes walked below, up to kRememberBelow
  };
  // Pairs with fewer complex nodes below are not remembered.
  static constexpr std::uint32_t kRememberBelow = 4;
  // At most this many pairs are remembered for one expected object.
  static constexpr std::size_t kPairsPerObject = 8;
  const Plan& PlanOf(const Platform::Reflection::Type& type);

  // The frame stack and the visited set of the last comparison on this
  // thread, kept with their capacity: a deep graph otherwise pays for
  // fresh pages every call as they grow. Null once the thread's objects are
  // being destroyed.
  struct Buffers {
    std::vector<Frame> frames;
    IdentitySet visited;
    bool inUse = false;
    ~Buffers();
  };
  static Buffers* ThreadBuffers() noexcept;
  // Kept for the next comparison up to this size (frames and set together).
  static constexpr std::size_t kRetainedBytes = std::size_t{256} << 20;
  Buffers* borrowed_ = nullptr;

  // The two enumerators of the element walk of one frame, in storage from
  // the walker's pool.
  struct Enumerators {
    Platform::Reflection::Enumerator* expected = nullptr;
    Platform::Reflection::Enumerator* actual = nullptr;
    void* storage = nullptr;
    std::size_t size = 0;
  };

  // Steps 1 to 6 for one node; a simple node is finished here, a complex one
  // gets a frame that Advance continues.
  // Visit takes the handles' owners (the caller's handles are temporaries).
  void Visit(Platform::Reflection::Object& expected, Platform::Reflection::Object& actual, Segment segment);
  // Continues the top frame until it pushes a child frame or finishes.
  void Advance();
  bool AdvanceProperties(Frame& frame);
  bool AdvanceElements(Frame& frame);
  void Finish(Frame& frame);

  // UnmarkVisited: pops the object the frame pushed, remembering its pair
  // when that is sound.
  void UnmarkVisited(Frame& frame);

  std::string NodeName(const Segment* pending) const;
  std::string NodeText(const Segment* pending) const;

  std::string message_;
  const IgnoreProperties* ignoreProperties_;
  bool useExclusions_;
  std::string rootName_;
  std::vector<Frame> frames_;
  void PopEnumerators() noexcept;

  std::pmr::unsynchronized_pool_resource pool_;
  std::vector<Enumerators> enumerators_;
  IdentitySet visitedObjects_;
  std::unordered_map<const Platform::Reflection::Type*, Plan> plans_;
  // A direct-mapped cache in front of plans_: a walk meets few types, many times.
  struct CachedPlan {
    const Platform::Reflection::Type* type = nullptr;
    const Plan* plan = nullptr;
  };
  CachedPlan planCache_[64];
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
