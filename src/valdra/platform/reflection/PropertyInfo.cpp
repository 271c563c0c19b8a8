/*
 * Reads and writes one declared property of an object at run time. Both directions go through an
 * accessor working on the raw address of the declaring type's sub-object, which DeclaringObject
 * finds from the target; a declared setter method takes the place of the accessor for writing. A
 * property with a getter but no accessor is an indexer and can be read only by invoking that
 * getter.
 */
#include "valdra/platform/reflection/PropertyInfo.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {

PropertyAccessor::~PropertyAccessor() = default;

// The default for accessors that cannot write; SetValue asks CanSet first, so it does not normally
// get here.
void PropertyAccessor::Set(void*, const Object&) const {
  throw InvalidOperationException("The property cannot be written.", nullptr, SourceLocation::Unknown());
}

}  // namespace internal

PropertyInfo::PropertyInfo(std::string name, const Type& declaringType, const Type& propertyType, bool isReference)
    : MemberInfo(std::move(name)),
      declaringType_(&declaringType),
      propertyType_(&propertyType),
      isReference_(isReference) {}

// Needs the complete accessor and method types, which the header only forward-declares before the
// class.
PropertyInfo::~PropertyInfo() = default;

bool PropertyInfo::CanWrite() const noexcept {
  return setter_ != nullptr || (accessor_ != nullptr && accessor_->CanSet());
}

void* PropertyInfo::DeclaringObject(const Object& target, bool isStatic) const {
  if (isStatic) return nullptr;
  if (target.IsNull()) {
    throw ArgumentNullException(
        "target",
        "The property '" + declaringType_->FullName() + "." + Name() + "' is an instance property and needs an object.",
        SourceLocation::Unknown());
  }
  // Under multiple inheritance this address can differ from that of the object itself, so the
  // accessor must get this one.
  void* object = target.AddressAs(*declaringType_);
  if (object == nullptr) {
    throw ArgumentException("An object of type '" + target.GetType().FullName() + "' has no property '" +
                                declaringType_->FullName() + "." + Name() + "'.",
                            "target", SourceLocation::Unknown());
  }
  return object;
}

Object PropertyInfo::GetValue(const Object& target) const {
  if (getter_ == nullptr) {
    throw ArgumentException("The property '" + declaringType_->FullName() + "." + Name() + "' has no public getter.",
                            "target", SourceLocation::Unknown());
  }
  // The getter is known to exist here, so the message can ask it for its parameter count.
  if (accessor_ == nullptr) {
    throw ArgumentException("The property '" + declaringType_->FullName() + "." + Name() + "' is an indexer taking " +
                                std::to_string(getter_->GetParameters().size()) +
                                " index arguments; call its getter method.",
                            "target", SourceLocation::Unknown());
  }
  return accessor_->Get(DeclaringObject(target, getter_->IsStatic()));
}

void PropertyInfo::SetValue(const Object& target, const Object& value) const {
  // A declared setter wins over the accessor and does its own checking in Invoke.
  if (setter_ != nullptr) {
    setter_->Invoke(target, {value});
    return;
  }
  if (accessor_ == nullptr || !accessor_->CanSet()) {
    throw ArgumentException("The property '" + declaringType_->FullName() + "." + Name() + "' cannot be written.",
                            "target", SourceLocation::Unknown());
  }
  // The property is described as a parameter at position 0, so the value is judged by the rule
  // ArgumentFits has for method arguments.
  const ParameterInfo parameter(*propertyType_, 0, isReference_ || propertyType_->IsNullable());
  if (!internal::ArgumentFits(parameter, value)) {
    throw ArgumentException("A value of type '" +
                                (value.IsNull() ? std::string("(null)") : value.GetType().FullName()) +
                                "' does not fit the property '" + declaringType_->FullName() + "." + Name() + "'.",
                            "value", SourceLocation::Unknown());
  }
  // Accessor writes always need an instance, so a null target throws here, after the value has
  // been checked.
  accessor_->Set(DeclaringObject(target, false), value);
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
