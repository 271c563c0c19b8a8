/*
 * Implements the type-dependent operations of the handle. It carries two pairs of address and
 * type, one for the complete object and one for the type it was made from; casts may use either,
 * while comparison, text and enumeration use the run-time type's table of operations, with
 * fallbacks or an exception where an entry is absent.
 */
#include "valdra/platform/reflection/Object.h"

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/PropertyInfo.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

const Type& Object::GetType() const {
  if (type_ == nullptr) {
    throw InvalidOperationException("A null object has no run-time type.", nullptr, SourceLocation::Unknown());
  }
  return *type_;
}

void* Object::AddressAs(const Type& target) const {
  // The null object has no type to ask, and the code below dereferences both type pointers.
  if (type_ == nullptr) return nullptr;
  if (&target == type_) return address_;
  if (&target == viewType_) return viewAddress_;
  if (void* found = type_->CastTo(address_, target)) return found;
  // Second route, from the type the handle was made from. If the run-time type declares no bases
  // but the view type does, a cast to one of those bases succeeds only here.
  if (viewType_ != type_) return viewType_->CastTo(viewAddress_, target);
  return nullptr;
}

bool Object::ReferenceEquals(const Object& other) const noexcept {
  // An object and its first member can share an address, so the type is compared as well.
  return type_ == other.type_ && address_ == other.address_;
}

bool Object::Equals(const Object& other) const {
  // With at least one side null, the type pointers are equal only when both are.
  if (type_ == nullptr || other.type_ == nullptr) return type_ == other.type_;
  if (type_ != other.type_) return false;
  const internal::TypeOperations* operations = internal::TypeAccess::Operations(*type_);
  if (operations != nullptr && operations->equals != nullptr) return operations->equals(address_, other.address_);
  if (!type_->IsValueType()) return address_ == other.address_;
  // A value type without operator==: equal when its readable properties are.
  for (const PropertyInfo* property : type_->GetProperties()) {
    const MethodInfo* getter = property->GetGetMethod();
    // Skips properties that cannot be read from the object without arguments. If none remain, two
    // values of the same type count as equal.
    if (getter == nullptr || getter->IsStatic() || !getter->GetParameters().empty()) continue;
    // Recurses by the rules of each property's own type, and stops at the first difference.
    if (!property->GetValue(*this).Equals(property->GetValue(other))) return false;
  }
  return true;
}

std::string Object::ToString() const {
  if (type_ == nullptr) return "(null)";
  const internal::TypeOperations* operations = internal::TypeAccess::Operations(*type_);
  // An enum value by its declared name, as .NET prints it.
  if (operations != nullptr && operations->enumToInt64 != nullptr) {
    // A value without a declared name falls through to the type's general text conversion.
    if (const std::string* name = type_->GetEnumName(operations->enumToInt64(address_))) return *name;
  }
  if (operations != nullptr && operations->toString != nullptr) return operations->toString(address_);
  return type_->FullName();
}

std::unique_ptr<Enumerator> Object::GetEnumerator() const {
  if (type_ == nullptr) {
    throw InvalidOperationException("A null object cannot be enumerated.", nullptr, SourceLocation::Unknown());
  }
  const internal::TypeOperations* operations = internal::TypeAccess::Operations(*type_);
  if (operations == nullptr || operations->enumerate == nullptr) {
    throw InvalidOperationException("The type '" + type_->FullName() + "' is not enumerable.", nullptr,
                                    SourceLocation::Unknown());
  }
  // Passes the whole handle rather than the address, so that the enumerator can share ownership of
  // the object.
  return operations->enumerate(*this);
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
