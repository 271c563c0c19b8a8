#include "valdra/assertions/internal/PropertyWalker.h"

#include <algorithm>

#include "valdra/assertions/internal/AssertionTexts.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/unittesting/Assert.h"

namespace Valdra::Common::Toolkit::UnitTest::internal {

using Platform::Reflection::Object;
using Platform::Reflection::PropertyInfo;
using Platform::Reflection::Type;
using Platform::Reflection::internal::ObjectAccess;
using Platform::UnitTesting::Assert;

namespace {

bool IsComplex(const Type& type) {
  return !(type.IsPrimitive() || type.IsEnum() || type.IsString() || type.IsDateTime());
}


// The property can be read as the walk reads it: a public getter that is
// neither static nor an indexer.
bool IsReadable(const PropertyInfo& property) {
  const Platform::Reflection::MethodInfo* getter = property.GetGetMethod();
  return getter != nullptr && !getter->IsStatic() && getter->GetParameters().empty();
}

thread_local bool buffersGone = false;  // trivially destructible: readable to the end

}  // namespace

PropertyWalker::Buffers::~Buffers() { buffersGone = true; }

PropertyWalker::Buffers* PropertyWalker::ThreadBuffers() noexcept {
  if (buffersGone) return nullptr;
  thread_local Buffers buffers;
  return &buffers;
}

PropertyWalker::PropertyWalker(std::string_view message, const IgnoreProperties* ignoreProperties)
    : message_(message),
      ignoreProperties_(ignoreProperties),
      useExclusions_(ignoreProperties != nullptr && !ignoreProperties->empty()),
      visitedObjects_() {
  // A comparison started from inside another (by a getter, say) uses buffers
  // of its own.
  Buffers* buffers = ThreadBuffers();
  if (buffers != nullptr && !buffers->inUse) {
    buffers->inUse = true;
    frames_.swap(buffers->frames);
    tail_.swap(buffers->tail);
    visitedObjects_.Swap(buffers->visited);
    borrowed_ = buffers;
  }
}

PropertyWalker::~PropertyWalker() {
  while (!enumerators_.empty()) PopEnumerators();
  if (borrowed_ != nullptr) {
    // A failed comparison leaves its path behind. Each of these costs what
    // this comparison put in, not what the buffers once held.
    frames_.clear();
    tail_.clear();
    owners_.clear();
    visitedObjects_.Clear();
    if (frames_.capacity() * sizeof(Frame) + tail_.capacity() * sizeof(Retired) + visitedObjects_.MemoryBytes() <=
        kRetainedBytes) {
      frames_.swap(borrowed_->frames);
      tail_.swap(borrowed_->tail);
      visitedObjects_.Swap(borrowed_->visited);
    }
    borrowed_->inUse = false;
  }
}

void PropertyWalker::PopEnumerators() noexcept {
  const Enumerators entry = enumerators_.back();
  enumerators_.pop_back();
  entry.expected->~Enumerator();
  entry.actual->~Enumerator();
  pool_.deallocate(entry.storage, 2 * entry.size, alignof(std::max_align_t));
}

void PropertyWalker::AssertPublicPropertiesEqualCore(const Object& expected, const Object& actual, std::string_view name) {
  rootName_ = name.empty() ? std::string(AssertionTexts::Root) : std::string(name);
  Object expectedRoot = expected;
  Object actualRoot = actual;
  Visit(expectedRoot, actualRoot, Segment{}, false);
  while (!frames_.empty()) Advance();
}

bool PropertyWalker::Visit(Object& expected, Object& actual, Segment segment, bool replaceTop) {
  const Type* const type = expected.TypeOrNull();
  const Type* const actualType = actual.TypeOrNull();
  // Null-ness: passes only when both are null.
  if (type == nullptr || actualType == nullptr) {
    if (type != actualType) FailUnequal(expected, actual, segment);
    return false;
  }
  TypeFacts& facts = FactsOf(*type);

  if (!facts.complex) {
    // A simple node has no children, so it can never be an ancestor of
    // itself: the cycle check only matters for complex nodes.
    if (type != actualType) FailTypes(*type, *actualType, segment);
    const bool equal =
        facts.equals != nullptr ? facts.equals(expected.Address(), actual.Address()) : expected.Equals(actual);
    if (!equal) FailUnequal(expected, actual, segment);
    return false;
  }

  bool pushed = false;
  std::uint32_t entry = 0;
  // The pair may be remembered when both sides are reference objects of
  // the same type (see UnmarkVisited).
  const void* actualKey = actual.IsReference() && actualType == type ? actual.Address() : nullptr;
  // Reference objects (reached through a pointer) are tracked for cycles, by
  // identity; a value held directly is a value and is not, nor is text (a
  // simple type). Value containment cannot form a cycle, so every cycle
  // passes through a pointer and meets a tracked object.
  if (expected.IsReference()) {
    std::size_t pairs = 0;
    const IdentitySet::Mark mark = visitedObjects_.Enter(expected.Address(), facts.tag, actualKey, pairs, entry);
    // An object already remembered with a few others is not remembered with
    // more: an expected object met with very many actual ones would
    // otherwise make each look-up of it scan them all.
    if (pairs >= kPairsPerObject) actualKey = nullptr;
    switch (mark) {
      case IdentitySet::Mark::OnPath:
        if (!frames_.empty()) frames_.back().flags |= NodeFlags::MetCycle;
        return false;
      case IdentitySet::Mark::Done:
        return false;
      case IdentitySet::Mark::Added:
        pushed = true;
        break;
    }
  }

  if (type != actualType) FailTypes(*type, *actualType, segment);

  const Plan* plan = facts.plan;
  if (plan == nullptr) plan = &PlanOf(*type, facts, pushed, entry);
  // A view (a member, an element of a container) needs nothing kept; a
  // handle that owns its object (a getter's result) passes the owner on.
  void* expectedAddress = const_cast<void*>(expected.Address());
  void* actualAddress = const_cast<void*>(actual.Address());
  const bool owned = expected.OwnsObject() || actual.OwnsObject();
  if (owned) KeepOwners(expected, actual, expectedAddress, actualAddress, pushed, entry);
  const std::uint8_t flags = static_cast<std::uint8_t>(
      (pushed ? NodeFlags::Pushed : 0) | (actualKey != nullptr ? NodeFlags::Rememberable : 0) |
      (owned ? NodeFlags::Owned : 0) | (expected.IsReference() ? NodeFlags::ExpectedReference : 0) |
      (actual.IsReference() ? NodeFlags::ActualReference : 0));
  PlaceFrame(expectedAddress, actualAddress, *plan, segment, entry, flags, replaceTop);
  return true;
}

PropertyWalker::Quick PropertyWalker::TryQuick(const Object& expected, const Object& actual, Segment segment,
                                               bool replaceTop) {
  const Type* const type = expected.TypeOrNull();
  if (type == nullptr || type != actual.TypeOrNull()) return Quick::No;
  const TypeFacts& facts = FactsOf(*type);
  if (facts.equals != nullptr) return facts.equals(expected.Address(), actual.Address()) ? Quick::Passed : Quick::No;
  if (!facts.complex || facts.plan == nullptr || expected.OwnsObject() || actual.OwnsObject()) return Quick::No;
  const bool tracked = expected.IsReference();
  const void* const actualKey = actual.IsReference() ? actual.Address() : nullptr;
  std::uint32_t entry = 0;
  if (tracked && !visitedObjects_.EnterFresh(expected.Address(), facts.tag, actualKey, entry)) return Quick::No;
  const std::uint8_t flags = static_cast<std::uint8_t>(
      (tracked ? NodeFlags::Pushed | NodeFlags::ExpectedReference : 0) |
      (actualKey != nullptr ? NodeFlags::Rememberable | NodeFlags::ActualReference : 0));
  PlaceFrame(const_cast<void*>(expected.Address()), const_cast<void*>(actual.Address()), *facts.plan, segment, entry,
             flags, replaceTop);
  return Quick::Placed;
}

void PropertyWalker::PlaceFrame(void* expected, void* actual, const Plan& plan, Segment segment, std::uint32_t entry,
                                std::uint8_t flags, bool replaceTop) {
  try {
    Frame* frame;
    std::uint32_t tailBegin;
    if (replaceTop) {
      Frame& parent = frames_.back();
      tail_.push_back(Retired{parent.segment, parent.entry, parent.below,
                              static_cast<std::uint8_t>(parent.flags & NodeFlags::Retained)});
      tailBegin = parent.tailBegin;
      frame = &parent;
    } else {
      tailBegin = static_cast<std::uint32_t>(tail_.size());
      frame = &frames_.emplace_back();
    }
    frame->expected = expected;
    frame->actual = actual;
    frame->plan = &plan;
    frame->next = 0;
    frame->segment = segment;
    frame->entry = entry;
    frame->tailBegin = tailBegin;
    frame->below = 0;
    frame->phase = Phase::Properties;
    frame->flags = flags;
  } catch (...) {
    if ((flags & NodeFlags::Owned) != 0) owners_.pop_back();
    if ((flags & NodeFlags::Pushed) != 0) visitedObjects_.Leave(entry, false);
    throw;
  }
}

void PropertyWalker::KeepOwners(Object& expected, Object& actual, void*& expectedAddress, void*& actualAddress,
                                bool pushed, std::uint32_t entry) {
  try {
    Side expectedSide(expected);
    Side actualSide(actual);
    expectedAddress = expectedSide.address;
    actualAddress = actualSide.address;
    owners_.push_back(Owners{std::move(expectedSide.owner), std::move(actualSide.owner)});
  } catch (...) {
    if (pushed) visitedObjects_.Leave(entry, false);
    throw;
  }
}

void PropertyWalker::FailUnequal(const Object& expected, const Object& actual, Segment segment) const {
  Assert::AreEqual(expected, actual, NodeText(&segment));
}

void PropertyWalker::FailTypes(const Type& expected, const Type& actual, Segment segment) const {
  Assert::AreSame(Object::Ref(expected), Object::Ref(actual),
                  AssertionTexts::Format(AssertionTexts::TypeMismatch, NodeText(&segment)));
}

Object PropertyWalker::ExpectedObject(const Frame& frame) const {
  const bool owned = (frame.flags & NodeFlags::Owned) != 0;
  return ObjectAccess::Rebuild(owned ? owners_.back().expected : nullptr, frame.expected, frame.plan->type,
                               (frame.flags & NodeFlags::ExpectedReference) != 0);
}

Object PropertyWalker::ActualObject(const Frame& frame) const {
  const bool owned = (frame.flags & NodeFlags::Owned) != 0;
  return ObjectAccess::Rebuild(owned ? owners_.back().actual : nullptr, frame.actual, frame.plan->type,
                               (frame.flags & NodeFlags::ActualReference) != 0);
}

PropertyWalker::TypeFacts& PropertyWalker::FactsOfUncached(const Type& type) {
  CachedFacts& cached = factsCache_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % std::size(factsCache_)];
  auto found = facts_.find(&type);
  if (found == facts_.end()) {
    TypeFacts facts;
    facts.complex = IsComplex(type);
    if (!facts.complex) {
      const Platform::Reflection::internal::TypeOperations* operations =
          Platform::Reflection::internal::TypeAccess::Operations(type);
      if (operations != nullptr) facts.equals = operations->equals;
    }
    facts.tag = static_cast<std::uint32_t>(facts_.size());
    found = facts_.emplace(&type, facts).first;
  }
  cached = CachedFacts{&type, &found->second};
  return found->second;
}

const PropertyWalker::Plan& PropertyWalker::PlanOf(const Type& type, TypeFacts& facts, bool pushed,
                                                   std::uint32_t entry) {
  try {
    return MakePlan(type, facts);
  } catch (...) {
    if (pushed) visitedObjects_.Leave(entry, false);
    throw;
  }
}

const PropertyWalker::Plan& PropertyWalker::MakePlan(const Type& type, TypeFacts& facts) {
  auto plan = std::make_unique<Plan>();
  plan->type = &type;
  plan->enumerable = type.IsEnumerable();
  // All-value runs over every property, the skipped ones included.
  plan->allValue = type.IsValueType();
  for (const PropertyInfo* property : type.GetProperties()) {
    plan->allValue = plan->allValue && property->IsValueTyped();
    if (!IsReadable(*property)) continue;
    // The exclusions ask about the object's run-time type, which is `type`.
    if (useExclusions_ && ignoreProperties_->IgnoreProperty(type, property->Name())) continue;
    plan->steps.push_back(Plan::Step{property, &property->DeclaringType() == &type});
  }
  plan->ownEquality = plan->allValue && type.HasEqualityOperator();
  plan->retirable = !plan->enumerable && !plan->ownEquality;
  plans_.push_back(std::move(plan));
  facts.plan = plans_.back().get();
  return *facts.plan;
}

void PropertyWalker::Advance() {
  Frame& frame = frames_.back();
  if (frame.phase == Phase::Properties) {
    if (AdvanceProperties(frame)) return;
    frame.phase = frame.plan->enumerable ? Phase::Elements : Phase::Finish;
    frame.next = -1;
  }
  if (frame.phase == Phase::Elements) {
    if (AdvanceElements(frame)) return;
    frame.phase = Phase::Finish;
  }
  Finish(frame);
}

bool PropertyWalker::AdvanceProperties(Frame& frame) {
  while (true) {
    const Plan& plan = *frame.plan;
    const std::int64_t count = static_cast<std::int64_t>(plan.steps.size());
    bool replaced = false;
    while (frame.next < count) {
      const Plan::Step& step = plan.steps[static_cast<std::size_t>(frame.next++)];
      const PropertyInfo& property = *step.property;
      const Type& declaring = property.DeclaringType();
      Object expected = property.GetValueAt(step.own ? frame.expected : plan.type->CastTo(frame.expected, declaring));
      Object actual = property.GetValueAt(step.own ? frame.actual : plan.type->CastTo(frame.actual, declaring));
      // The last child of a frame with nothing left to do takes its place.
      const bool last = frame.next == count && plan.retirable;
      const Segment segment = Segment::OfProperty(property.Name());
      const Quick quick = TryQuick(expected, actual, segment, last);
      if (quick == Quick::Passed) continue;
      if (quick == Quick::Placed || Visit(expected, actual, segment, last)) {
        // A pushed child may have moved `frame`: the caller continues with
        // it. A child in the frame's place is continued here.
        if (!last) return true;
        replaced = true;
        break;
      }
    }
    if (!replaced) return false;
  }
}

bool PropertyWalker::AdvanceElements(Frame& frame) {
  if (frame.next < 0) {
    // Sequences of simple values held directly: when all elements are equal
    // in order, the element walk would pass without a word, so it is
    // skipped; otherwise it runs to report the first difference.
    const Platform::Reflection::internal::TypeOperations* fast =
        Platform::Reflection::internal::TypeAccess::Operations(*frame.plan->type);
    if (fast != nullptr && fast->simpleElementsEqual != nullptr &&
        fast->simpleElementsEqual(frame.expected, frame.actual)) {
      return false;
    }
    const Object expected = ExpectedObject(frame);
    const Object actual = ActualObject(frame);
    const Platform::Reflection::internal::TypeOperations* operations =
        Platform::Reflection::internal::TypeAccess::Operations(*frame.plan->type);
    if (operations == nullptr || operations->enumerateAt == nullptr) (void)expected.GetEnumerator();  // throws
    Enumerators entry;
    entry.size = (operations->enumeratorSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t);
    entry.storage = pool_.allocate(2 * entry.size, alignof(std::max_align_t));
    try {
      entry.expected = operations->enumerateAt(expected, entry.storage);
      entry.actual = operations->enumerateAt(actual, static_cast<char*>(entry.storage) + entry.size);
    } catch (...) {
      if (entry.expected != nullptr) entry.expected->~Enumerator();
      pool_.deallocate(entry.storage, 2 * entry.size, alignof(std::max_align_t));
      throw;
    }
    enumerators_.push_back(entry);
    frame.next = 0;
  }
  Platform::Reflection::Enumerator* const expectedElements = enumerators_.back().expected;
  Platform::Reflection::Enumerator* const actualElements = enumerators_.back().actual;
  while (true) {
    if (expectedElements->MoveNext()) {
      if (!actualElements->MoveNext()) {
        Assert::IsTrue(false, AssertionTexts::Format(AssertionTexts::MissingElement, std::to_string(frame.next),
                                                     NodeText(nullptr)));
      }
      const std::int64_t index = frame.next++;
      Object expected = expectedElements->Current();
      Object actual = actualElements->Current();
      const Segment segment = Segment::OfElement(index);
      const Quick quick = TryQuick(expected, actual, segment, false);
      if (quick == Quick::Passed) continue;
      if (quick == Quick::Placed || Visit(expected, actual, segment, false)) return true;
    } else {
      if (actualElements->MoveNext()) {
        Assert::IsFalse(true, AssertionTexts::Format(AssertionTexts::ExtraElement, std::to_string(frame.next),
                                                     NodeText(nullptr)));
      }
      PopEnumerators();
      return false;
    }
  }
}

void PropertyWalker::Finish(Frame& frame) {
  // A value type without an operator== of its own is equal when its
  // properties are, which the walk has just compared (honouring the
  // exclusions); only its own equality can add anything.
  if (frame.plan->ownEquality) {
    const Object expected = ExpectedObject(frame);
    const Object actual = ActualObject(frame);
    if (!expected.Equals(actual)) Assert::AreEqual(expected, actual, NodeText(nullptr));
  }
  std::uint8_t flags = frame.flags;
  std::uint8_t below = frame.below;
  Unmark(flags, frame.entry, below);
  const std::size_t retiredBegin = frame.tailBegin;
  frames_.pop_back();
  // A cut below a node is below its parent too.
  const auto addChild = [](std::uint8_t parentBelow, std::uint8_t childBelow) {
    return static_cast<std::uint8_t>(std::min(parentBelow + childBelow + 1, int{kRememberBelow}));
  };
  // The retired ancestors finish with it, innermost first.
  while (tail_.size() > retiredBegin) {
    const Retired& retired = tail_.back();
    flags = static_cast<std::uint8_t>(retired.flags | (flags & NodeFlags::MetCycle));
    below = addChild(retired.below, below);
    Unmark(flags, retired.entry, below);
    tail_.pop_back();
  }
  if (!frames_.empty()) {
    Frame& parent = frames_.back();
    parent.flags |= flags & NodeFlags::MetCycle;
    parent.below = addChild(parent.below, below);
  }
}

bool PropertyWalker::OwnersOutlive() const noexcept {
  // Remembered only when the objects outlive their frame (the graph holds
  // them, so that no other object can take their address meanwhile; a
  // getter's fresh object is never met twice anyway).
  const auto outlives = [](const std::shared_ptr<void>& owner) { return owner == nullptr || owner.use_count() > 1; };
  return outlives(owners_.back().expected) && outlives(owners_.back().actual);
}

std::string PropertyWalker::NodeName(const Segment* pending) const {
  // Appends in place: a name a million segments deep is built in linear time.
  std::string name = rootName_;
  const auto append = [&name](const Segment& segment) {
    if (const std::string* property = segment.Property()) {
      AssertionTexts::AppendFormat(name, AssertionTexts::Property, *property);
    } else if (segment.Index() >= 0) {
      AssertionTexts::AppendFormat(name, AssertionTexts::Element, std::to_string(segment.Index()));
    }
  };
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const std::size_t retiredEnd = i + 1 < frames_.size() ? frames_[i + 1].tailBegin : tail_.size();
    for (std::size_t j = frames_[i].tailBegin; j < retiredEnd; ++j) append(tail_[j].segment);
    append(frames_[i].segment);
  }
  if (pending != nullptr) append(*pending);
  return name;
}

std::string PropertyWalker::NodeText(const Segment* pending) const {
  const std::string name = NodeName(pending);
  std::string text;
  if (!name.empty()) text = std::string(AssertionTexts::Pre) + name + std::string(AssertionTexts::Post);
  if (!message_.empty()) {
    if (!text.empty()) text += AssertionTexts::Separator;
    text += message_;
  }
  return text;
}

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
