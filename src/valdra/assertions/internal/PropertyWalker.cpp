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

// Reference objects (reached through a pointer) are tracked for cycles, by
// identity; a value held directly is a value and is not, nor is text. Value
// containment cannot form a cycle, so every cycle passes through a pointer
// and meets a tracked object.
bool IsTracked(const Object& object) { return object.IsReference() && !object.TypeOrNull()->IsString(); }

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
    owners_.clear();
    visitedObjects_.Clear();
    if (frames_.capacity() * sizeof(Frame) + visitedObjects_.MemoryBytes() <= kRetainedBytes) {
      frames_.swap(borrowed_->frames);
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
  Visit(expectedRoot, actualRoot, Segment{});
  while (!frames_.empty()) Advance();
}

void PropertyWalker::Visit(Object& expected, Object& actual, Segment segment) {
  // Null-ness: passes only when both are null.
  if (expected.IsNull() || actual.IsNull()) {
    if (!(expected.IsNull() && actual.IsNull())) Assert::AreEqual(expected, actual, NodeText(&segment));
    return;
  }
  const Type& type = *expected.TypeOrNull();
  const Type& actualType = *actual.TypeOrNull();
  const bool complex = IsComplex(type);

  // A simple node has no children, so it can never be an ancestor of
  // itself: the cycle check only matters for complex nodes.
  bool pushed = false;
  // The pair may be remembered when both sides are reference objects of
  // the same type (see UnmarkVisited).
  const void* actualKey = actual.IsReference() && &actualType == &type ? actual.Address() : nullptr;
  if (complex && IsTracked(expected)) {
    std::size_t pairs = 0;
    const IdentitySet::Mark mark = visitedObjects_.Enter(expected.Address(), TagOf(type), actualKey, pairs);
    // An object already remembered with a few others is not remembered with
    // more: an expected object met with very many actual ones would
    // otherwise make each look-up of it scan them all.
    if (pairs >= kPairsPerObject) actualKey = nullptr;
    switch (mark) {
      case IdentitySet::Mark::OnPath:
        if (!frames_.empty()) frames_.back().metCycle = true;
        return;
      case IdentitySet::Mark::Done:
        return;
      case IdentitySet::Mark::Added:
        pushed = true;
        break;
    }
  }

  if (&type != &actualType) {
    Assert::AreSame(Object::Ref(type), Object::Ref(actualType),
                    AssertionTexts::Format(AssertionTexts::TypeMismatch, NodeText(&segment)));
  }

  if (!complex) {
    const Platform::Reflection::internal::TypeOperations* operations =
        Platform::Reflection::internal::TypeAccess::Operations(type);
    const bool equal = operations != nullptr && operations->equals != nullptr
                           ? operations->equals(expected.Address(), actual.Address())
                           : expected.Equals(actual);
    if (!equal) Assert::AreEqual(expected, actual, NodeText(&segment));
    return;
  }

  const Plan* plan;
  try {
    plan = &PlanOf(type);
  } catch (...) {
    if (pushed) visitedObjects_.Leave(expected.Address(), TagOf(type), false);
    throw;
  }
  Side expectedSide(expected);
  Side actualSide(actual);
  const bool owned = expectedSide.owner != nullptr || actualSide.owner != nullptr;
  bool ownersPushed = false;
  try {
    if (owned) {
      owners_.push_back(Owners{std::move(expectedSide.owner), std::move(actualSide.owner)});
      ownersPushed = true;
    }
    frames_.emplace_back(expectedSide, actualSide, type, *plan, segment, pushed, actualKey != nullptr, owned);
  } catch (...) {
    if (ownersPushed) owners_.pop_back();
    if (pushed) visitedObjects_.Leave(expected.Address(), TagOf(type), false);
    throw;
  }
}

Object PropertyWalker::ExpectedObject(const Frame& frame) const {
  return ObjectAccess::Rebuild(frame.owned ? owners_.back().expected : nullptr, frame.expected, frame.type,
                               frame.expectedReference);
}

Object PropertyWalker::ActualObject(const Frame& frame) const {
  return ObjectAccess::Rebuild(frame.owned ? owners_.back().actual : nullptr, frame.actual, frame.type,
                               frame.actualReference);
}

std::uint32_t PropertyWalker::TagOf(const Type& type) {
  CachedTag& cached = tagCache_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % std::size(tagCache_)];
  if (cached.type == &type) return cached.tag;
  auto found = tags_.find(&type);
  if (found == tags_.end()) found = tags_.emplace(&type, static_cast<std::uint32_t>(tags_.size())).first;
  const std::uint32_t tag = found->second;
  cached = CachedTag{&type, tag};
  return tag;
}

const PropertyWalker::Plan& PropertyWalker::PlanOf(const Type& type) {
  CachedPlan& cached = planCache_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % std::size(planCache_)];
  if (cached.type == &type) return *cached.plan;
  const auto found = plans_.find(&type);
  if (found != plans_.end()) {
    cached = CachedPlan{&type, &found->second};
    return found->second;
  }
  Plan plan;
  plan.tag = TagOf(type);
  // All-value runs over every property, the skipped ones included.
  plan.allValue = type.IsValueType();
  for (const PropertyInfo* property : type.GetProperties()) {
    plan.allValue = plan.allValue && property->IsValueTyped();
    if (!IsReadable(*property)) continue;
    // The exclusions ask about the object's run-time type, which is `type`.
    if (useExclusions_ && ignoreProperties_->IgnoreProperty(type, property->Name())) continue;
    plan.steps.push_back(Plan::Step{property, &property->DeclaringType() == &type});
  }
  const Plan& added = plans_.emplace(&type, std::move(plan)).first->second;
  cached = CachedPlan{&type, &added};
  return added;
}

void PropertyWalker::Advance() {
  Frame& frame = frames_.back();
  if (frame.phase == Phase::Properties) {
    if (AdvanceProperties(frame)) return;
    frame.phase = frame.type->IsEnumerable() ? Phase::Elements : Phase::Finish;
    frame.next = -1;
  }
  if (frame.phase == Phase::Elements) {
    if (AdvanceElements(frame)) return;
    frame.phase = Phase::Finish;
  }
  Finish(frame);
}

bool PropertyWalker::AdvanceProperties(Frame& frame) {
  const std::vector<Plan::Step>& steps = frame.plan->steps;
  while (frame.next < static_cast<std::int64_t>(steps.size())) {
    const Plan::Step& step = steps[static_cast<std::size_t>(frame.next++)];
    const PropertyInfo& property = *step.property;
    const Type& declaring = property.DeclaringType();
    Object expected =
        property.GetValueAt(step.own ? frame.expected : frame.type->CastTo(frame.expected, declaring));
    Object actual = property.GetValueAt(step.own ? frame.actual : frame.type->CastTo(frame.actual, declaring));
    const std::size_t depth = frames_.size();
    Visit(expected, actual, Segment::OfProperty(property.Name()));
    if (frames_.size() != depth) return true;  // `frame` may have moved: continue with the child
  }
  return false;
}

bool PropertyWalker::AdvanceElements(Frame& frame) {
  if (frame.next < 0) {
    // Sequences of simple values held directly: when all elements are equal
    // in order, the element walk would pass without a word, so it is
    // skipped; otherwise it runs to report the first difference.
    const Platform::Reflection::internal::TypeOperations* fast =
        Platform::Reflection::internal::TypeAccess::Operations(*frame.type);
    if (fast != nullptr && fast->simpleElementsEqual != nullptr &&
        fast->simpleElementsEqual(frame.expected, frame.actual)) {
      return false;
    }
    const Object expected = ExpectedObject(frame);
    const Object actual = ActualObject(frame);
    const Platform::Reflection::internal::TypeOperations* operations =
        Platform::Reflection::internal::TypeAccess::Operations(*frame.type);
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
      const std::size_t depth = frames_.size();
      Visit(expected, actual, Segment::OfElement(index));
      if (frames_.size() != depth) return true;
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
  if (frame.allValue && frame.type->HasEqualityOperator()) {
    const Object expected = ExpectedObject(frame);
    const Object actual = ActualObject(frame);
    if (!expected.Equals(actual)) Assert::AreEqual(expected, actual, NodeText(nullptr));
  }
  if (frame.pushed) UnmarkVisited(frame);
  if (frame.owned) owners_.pop_back();
  if (frames_.size() > 1) {
    Frame& parent = frames_[frames_.size() - 2];
    // A cut below this node is below its parent too.
    parent.metCycle = parent.metCycle || frame.metCycle;
    parent.below = std::min(parent.below + frame.below + 1, kRememberBelow);
  }
  frames_.pop_back();
}

void PropertyWalker::UnmarkVisited(Frame& frame) {
  // Compared equal without meeting a cycle: the same walk from anywhere else
  // would pass the same way. Remembered only when the objects outlive their
  // frame (the graph holds them, so that no other object can take their
  // address meanwhile; a getter's fresh object is never met twice anyway),
  // and only above a few nodes, which are cheaper to walk again than to
  // remember.
  const auto outlives = [](const std::shared_ptr<void>& owner) { return owner == nullptr || owner.use_count() > 1; };
  const bool remember =
      frame.rememberable && !frame.metCycle && frame.below >= kRememberBelow &&
      (!frame.owned || (outlives(owners_.back().expected) && outlives(owners_.back().actual)));
  visitedObjects_.Leave(frame.expected, frame.plan->tag, remember);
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
  for (const Frame& frame : frames_) append(frame.segment);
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
