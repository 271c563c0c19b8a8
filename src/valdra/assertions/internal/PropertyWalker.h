// PropertyWalker: the worker behind AssertPublicPropertiesEqual.
//
// One walker serves one comparison. The recursion of the comparison
// (AssertPublicPropertiesEqualCore calling itself for every property and
// element) runs on an explicit stack, one entry per complex node on the
// current path, so graph depth costs heap memory instead of call stack: a
// frame for a node that still has work to do, a 16-byte record for one
// whose last child is being walked (a list keeps only those). The
// visited-object stack is the set of path nodes that entered their object
// in the identity set. What the walk reads of each type (its readable, not
// excluded properties) is worked out once per comparison. Node names are
// built only when an assertion fails.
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
  // How a node hangs below its parent: a property (its name), an element
  // (its index) or neither (the root), in one word: a frame is kept for
  // every node of the current path, which in a deep graph is millions.
  class Segment {
   public:
    Segment() noexcept = default;
    static Segment OfProperty(const std::string& name) noexcept {
      return Segment(reinterpret_cast<std::uintptr_t>(&name));
    }
    static Segment OfElement(std::int64_t index) noexcept {
      return Segment((static_cast<std::uintptr_t>(index) << 1) | 1);
    }
    // Property: the name, or null for an element or the root.
    const std::string* Property() const noexcept {
      return (bits_ & 1) == 0 ? reinterpret_cast<const std::string*>(bits_) : nullptr;
    }
    // Index: the element's position, or -1.
    std::int64_t Index() const noexcept { return (bits_ & 1) != 0 ? static_cast<std::int64_t>(bits_ >> 1) : -1; }

   private:
    explicit Segment(std::uintptr_t bits) noexcept : bits_(bits) {}
    std::uintptr_t bits_ = 0;
  };
  // One side of a node as the visit found it. A handle that owns its object
  // (a getter's result) passes the owner on; a view (a member, an element
  // of a container) has none.
  struct Side {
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
  // What the walk reads of a complex type, worked out once per comparison.
  struct Plan {
    struct Step {
      const Platform::Reflection::PropertyInfo* property;
      bool own;  // declared by the type itself, no cast needed
    };
    std::vector<Step> steps;  // readable and not excluded, in order
    const Platform::Reflection::Type* type = nullptr;
    bool allValue = false;
    bool enumerable = false;
    bool ownEquality = false;  // all-value with an operator== of its own: checked on finishing
    bool retirable = false;    // nothing to do after the last step (see Retired)
  };
  // What every node of a type needs, looked up once per comparison.
  struct TypeFacts {
    bool complex = false;
    // A simple type's equality, when it has one of its own.
    bool (*equals)(const void*, const void*) = nullptr;
    std::uint32_t tag = 0;  // the type's number in the identity set
    const Plan* plan = nullptr;  // made when the first node of the type is walked
  };

  // What is known of a complex node on the path, as bits.
  struct NodeFlags {
    static constexpr std::uint8_t Pushed = 1;        // its object entered the identity set
    static constexpr std::uint8_t Rememberable = 2;  // both sides reference objects of one type
    static constexpr std::uint8_t MetCycle = 4;      // somewhere below, a cycle was cut
    static constexpr std::uint8_t Owned = 8;         // its sides' owners are the last entry of owners_
    static constexpr std::uint8_t ExpectedReference = 16;
    static constexpr std::uint8_t ActualReference = 32;
    // What a retired frame keeps.
    static constexpr std::uint8_t Retained = Pushed | Rememberable | MetCycle | Owned;
  };
  // A complex node on the current path. Kept small (56 bytes): the owners
  // of the few sides that have one live in owners_, not here.
  struct Frame {
    void* expected;
    void* actual;
    const Plan* plan;
    std::int64_t next;  // the next property's position, then the element index
    Segment segment;
    std::uint32_t entry;      // its object's entry in the identity set, when pushed
    std::uint32_t tailBegin;  // its retired ancestors start here in tail_ (see Retired)
    std::uint8_t below;       // complex nodes walked below, up to kRememberBelow
    Phase phase;
    std::uint8_t flags;  // NodeFlags
  };
  // A frame whose last child is being walked and that has nothing left to
  // do after it (its last property, no elements, no equality of its own)
  // gives its place to the child and keeps only what finishing it needs: a
  // list compared node by node then keeps 16 bytes a node on its path
  // instead of a frame. The retired ancestors of frames_[i] below
  // frames_[i - 1] are tail_[frames_[i].tailBegin, frames_[i + 1].tailBegin)
  // (up to the end of tail_ for the top frame), outermost first.
  struct Retired {
    Segment segment;
    std::uint32_t entry;
    std::uint8_t below;
    std::uint8_t flags;  // NodeFlags::Retained
  };
  // The owners of an owned frame's sides (either may be null).
  struct Owners {
    std::shared_ptr<void> expected;
    std::shared_ptr<void> actual;
  };
  // The handles of a frame's sides, for the calls that take an Object.
  Platform::Reflection::Object ExpectedObject(const Frame& frame) const;
  Platform::Reflection::Object ActualObject(const Frame& frame) const;
  // Pairs with fewer complex nodes below are not remembered.
  static constexpr std::uint8_t kRememberBelow = 4;
  // At most this many pairs are remembered for one expected object.
  static constexpr std::size_t kPairsPerObject = 8;
  TypeFacts& FactsOf(const Platform::Reflection::Type& type) {
    CachedFacts& cached = factsCache_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % std::size(factsCache_)];
    return cached.type == &type ? *cached.facts : FactsOfUncached(type);
  }
  [[gnu::noinline]] TypeFacts& FactsOfUncached(const Platform::Reflection::Type& type);
  // PlanOf: the plan of `type`, made now; on an error the node's entry (when
  // `pushed`) leaves the identity set again.
  [[gnu::noinline]] const Plan& PlanOf(const Platform::Reflection::Type& type, TypeFacts& facts, bool pushed,
                                       std::uint32_t entry);
  const Plan& MakePlan(const Platform::Reflection::Type& type, TypeFacts& facts);

  // The frame stacks and the visited set of the last comparison on this
  // thread, kept with their capacity: a deep graph otherwise pays for
  // fresh pages every call as they grow. Null once the thread's objects are
  // being destroyed.
  struct Buffers {
    std::vector<Frame> frames;
    std::vector<Retired> tail;
    IdentitySet visited;
    bool inUse = false;
    ~Buffers();
  };
  static Buffers* ThreadBuffers() noexcept;
  // Kept for the next comparison up to this size (frames, retired frames and
  // set together).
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
  // gets a frame that Advance continues: pushed, or in place of the top
  // frame with `replaceTop` (which retires it). Returns whether the node got
  // a frame. Visit takes the handles' owners (the caller's handles are
  // temporaries).
  bool Visit(Platform::Reflection::Object& expected, Platform::Reflection::Object& actual, Segment segment,
             bool replaceTop);
  // The rare parts of a visit, kept out of its way.
  [[gnu::noinline]] void KeepOwners(Platform::Reflection::Object& expected, Platform::Reflection::Object& actual,
                                    void*& expectedAddress, void*& actualAddress, bool pushed, std::uint32_t entry);
  [[gnu::noinline]] void FailUnequal(const Platform::Reflection::Object& expected,
                                     const Platform::Reflection::Object& actual, Segment segment) const;
  [[gnu::noinline]] void FailTypes(const Platform::Reflection::Type& expected, const Platform::Reflection::Type& actual,
                                   Segment segment) const;
  // TryQuick: Visit for its most common cases, small enough to be inlined:
  // a simple value of one type on both sides equal by its own equality
  // (Passed: nothing to do), or a complex node of one type on both sides, of
  // a type already planned, whose sides own nothing and whose expected
  // object was never met in this comparison or is a value (Placed: its
  // frame is in place). No (having done nothing the full visit does not do
  // again) for any other node.
  enum class Quick : std::uint8_t { No, Passed, Placed };
  [[gnu::always_inline]] inline Quick TryQuick(const Platform::Reflection::Object& expected,
                                               const Platform::Reflection::Object& actual, Segment segment,
                                               bool replaceTop);
  // PlaceFrame: the frame of a complex node, pushed or in place of the top
  // one (which retires).
  [[gnu::always_inline]] inline void PlaceFrame(void* expected, void* actual, const Plan& plan, Segment segment,
                                                std::uint32_t entry, std::uint8_t flags, bool replaceTop);
  // Continues the top frame until it pushes a child frame or finishes.
  void Advance();
  bool AdvanceProperties(Frame& frame);
  bool AdvanceElements(Frame& frame);
  void Finish(Frame& frame);

  // Unmark: a finished node leaves the identity set, when it entered it
  // (remembering its pair when that is sound), and lets go of its owners.
  void Unmark(std::uint8_t flags, std::uint32_t entry, std::uint8_t below) {
    if ((flags & NodeFlags::Pushed) != 0) {
      // Compared equal without meeting a cycle: the same walk from anywhere
      // else would pass the same way. Only above a few nodes, which are
      // cheaper to walk again than to remember.
      bool remember = (flags & (NodeFlags::Rememberable | NodeFlags::MetCycle)) == NodeFlags::Rememberable &&
                      below >= kRememberBelow;
      if (remember && (flags & NodeFlags::Owned) != 0) remember = OwnersOutlive();
      visitedObjects_.Leave(entry, remember);
    }
    if ((flags & NodeFlags::Owned) != 0) owners_.pop_back();
  }
  // OwnersOutlive: the objects of the last owned node outlive it.
  bool OwnersOutlive() const noexcept;

  std::string NodeName(const Segment* pending) const;
  std::string NodeText(const Segment* pending) const;

  std::string message_;
  const IgnoreProperties* ignoreProperties_;
  bool useExclusions_;
  std::string rootName_;
  std::vector<Frame> frames_;
  std::vector<Retired> tail_;
  std::vector<Owners> owners_;
  void PopEnumerators() noexcept;

  std::pmr::unsynchronized_pool_resource pool_;
  std::vector<Enumerators> enumerators_;
  IdentitySet visitedObjects_;
  std::unordered_map<const Platform::Reflection::Type*, TypeFacts> facts_;
  std::vector<std::unique_ptr<Plan>> plans_;
  // A direct-mapped cache in front of facts_: a walk meets few types, many times.
  struct CachedFacts {
    const Platform::Reflection::Type* type = nullptr;
    TypeFacts* facts = nullptr;
  };
  CachedFacts factsCache_[64];
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
