#include "valdra/assertions/internal/PropertyWalker.h"

#include "valdra/assertions/internal/AssertionTexts.h"
#include "valdra/platform/MethodInfo.h"
#include "valdra/platform/PropertyInfo.h"
#include "valdra/platform/unittesting/Assert.h"

namespace Valdra::Common::Toolkit::UnitTest::internal {

using Platform::Object;
using Platform::PropertyInfo;
using Platform::Type;
using Platform::UnitTesting::Assert;
using Platform::internal::ObjectAccess;

namespace {

bool IsComplex(const Type& type) {
  return !(type.IsPrimitive() || type.IsEnum() || type.IsString() || type.IsDateTime());
}

// A value: held directly and of a value type. Values and text are never
// tracked for cycles; everything else (reference objects, containers and
// polymorphic objects) is, by identity.
bool IsTracked(const Object& object) {
  const Type& type = object.GetType();
  if (type.IsString()) return false;
  return object.IsReference() || !type.IsValueType();
}

// The property can be read as the walk reads it: a public getter that is
// neither static nor an indexer.
bool IsReadable(const PropertyInfo& property) {
  const Platform::MethodInfo* getter = property.GetGetMethod();
  return getter != nullptr && !getter->IsStatic() && getter->GetParameters().empty();
}

}  // namespace

PropertyWalker::PropertyWalker(std::string_view message, const IgnoreProperties* ignoreProperties)
    : message_(message),
      ignoreProperties_(ignoreProperties),
      useExclusions_(ignoreProperties != nullptr && !ignoreProperties->empty()),
      visitedObjects_(&pool_) {}

void PropertyWalker::AssertPublicPropertiesEqualCore(const Object& expected, const Object& actual, std::string_view name) {
  rootName_ = name.empty() ? std::string(AssertionTexts::Root) : std::string(name);
  Visit(expected, actual, Segment{});
  while (!frames_.empty()) Advance();
}

void PropertyWalker::Visit(const Object& expected, const Object& actual, Segment segment) {
  // Null-ness: passes only when both are null.
  if (expected.IsNull() || actual.IsNull()) {
    if (!(expected.IsNull() && actual.IsNull())) Assert::AreEqual(expected, actual, NodeText(&segment));
    return;
  }
  const Type& type = expected.GetType();
  const bool complex = IsComplex(type);

  // A simple node has no children, so it can never be an ancestor of
  // itself: the cycle check only matters for complex nodes.
  bool pushed = false;
  if (complex && MarkVisited(expected, pushed)) return;

  if (&type != &actual.GetType()) {
    Assert::AreSame(Object::Ref(type), Object::Ref(actual.GetType()),
                    AssertionTexts::Format(AssertionTexts::TypeMismatch, NodeText(&segment)));
  }

  if (!complex) {
    if (!expected.Equals(actual)) Assert::AreEqual(expected, actual, NodeText(&segment));
    return;
  }

  Frame frame{Side{ObjectAccess::Owner(expected), const_cast<void*>(expected.Address()), expected.IsReference()},
              Side{ObjectAccess::Owner(actual), const_cast<void*>(actual.Address()), actual.IsReference()},
              &type,
              nullptr,
              0,
              segment,
              Phase::Properties,
              pushed,
              type.IsValueType()};
  try {
    frame.properties = &type.GetProperties();
  } catch (...) {
    if (pushed) UnmarkVisited(frame);
    throw;
  }
  // All-value runs over every property, the skipped ones included.
  for (const PropertyInfo* property : *frame.properties) frame.allValue = frame.allValue && property->IsValueTyped();
  frames_.push_back(std::move(frame));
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
  const std::vector<const PropertyInfo*>& properties = *frame.properties;
  while (frame.next < static_cast<std::int64_t>(properties.size())) {
    const PropertyInfo& property = *properties[static_cast<std::size_t>(frame.next++)];
    if (!IsReadable(property)) continue;
    if (useExclusions_ && ignoreProperties_->IgnoreProperty(*frame.type, property.Name())) continue;
    const Type& declaring = property.DeclaringType();
    const Object expected = property.GetValueAt(frame.type->CastTo(frame.expected.address, declaring));
    const Object actual = property.GetValueAt(frame.type->CastTo(frame.actual.address, declaring));
    const std::size_t depth = frames_.size();
    Visit(expected, actual, Segment{&property.Name(), -1});
    if (frames_.size() != depth) return true;  // `frame` may have moved: continue with the child
  }
  return false;
}

bool PropertyWalker::AdvanceElements(Frame& frame) {
  if (frame.next < 0) {
    const Object expected = ObjectAccess::Rebuild(frame.expected.owner, frame.expected.address, frame.type,
                                                  frame.expected.reference);
    const Object actual = ObjectAccess::Rebuild(frame.actual.owner, frame.actual.address, frame.type,
                                                frame.actual.reference);
    auto expectedElements = expected.GetEnumerator();
    auto actualElements = actual.GetEnumerator();
    enumerators_.emplace_back(std::move(expectedElements), std::move(actualElements));
    frame.next = 0;
  }
  auto& [expectedElements, actualElements] = enumerators_.back();
  while (true) {
    if (expectedElements->MoveNext()) {
      if (!actualElements->MoveNext()) {
        Assert::IsTrue(false, AssertionTexts::Format(AssertionTexts::MissingElement, std::to_string(frame.next),
                                                     NodeText(nullptr)));
      }
      const std::int64_t index = frame.next++;
      const Object expected = expectedElements->Current();
      const Object actual = actualElements->Current();
      const std::size_t depth = frames_.size();
      Visit(expected, actual, Segment{nullptr, index});
      if (frames_.size() != depth) return true;
    } else {
      if (actualElements->MoveNext()) {
        Assert::IsFalse(true, AssertionTexts::Format(AssertionTexts::ExtraElement, std::to_string(frame.next),
                                                     NodeText(nullptr)));
      }
      enumerators_.pop_back();
      return false;
    }
  }
}

void PropertyWalker::Finish(Frame& frame) {
  // A value type without an operator== of its own is equal when its
  // properties are, which the walk has just compared (honouring the
  // exclusions); only its own equality can add anything.
  if (frame.allValue && frame.type->HasEqualityOperator()) {
    const Object expected = ObjectAccess::Rebuild(frame.expected.owner, frame.expected.address, frame.type,
                                                  frame.expected.reference);
    const Object actual = ObjectAccess::Rebuild(frame.actual.owner, frame.actual.address, frame.type,
                                                frame.actual.reference);
    if (!expected.Equals(actual)) Assert::AreEqual(expected, actual, NodeText(nullptr));
  }
  if (frame.pushed) UnmarkVisited(frame);
  frames_.pop_back();
}

bool PropertyWalker::MarkVisited(const Object& object, bool& pushed) {
  pushed = false;
  if (!IsTracked(object)) return false;
  const auto [position, inserted] = visitedObjects_.insert(Identity{object.Address(), &object.GetType()});
  (void)position;
  if (!inserted) return true;
  pushed = true;
  return false;
}

void PropertyWalker::UnmarkVisited(const Frame& frame) { visitedObjects_.erase(Identity{frame.expected.address, frame.type}); }

std::string PropertyWalker::NodeName(const Segment* pending) const {
  // Appends in place: a name a million segments deep is built in linear time.
  std::string name = rootName_;
  const auto append = [&name](const Segment& segment) {
    if (segment.property != nullptr) {
      AssertionTexts::AppendFormat(name, AssertionTexts::Property, *segment.property);
    } else if (segment.index >= 0) {
      AssertionTexts::AppendFormat(name, AssertionTexts::Element, std::to_string(segment.index));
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
