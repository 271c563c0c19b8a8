// PropertyInfo: one public property of a declared type.
//
// A property is declared with a data member (`&Order::Id`), a getter member
// function (`&Order::Name`, `std::string Name() const`), a static getter, or
// a getter with index parameters (an indexer). Its value is read with
// GetValue as an Object; see Object.h for what the handle views or owns.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

#include "valdra/platform/reflection/MemberInfo.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {
class PropertyAccessor;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT PropertyInfo final : public MemberInfo {
 public:
  ~PropertyInfo() override;

  // PropertyType: the declared type of the property, pointers looked through
  // (a `std::shared_ptr<Customer>` property has PropertyType Customer).
  const Type& PropertyType() const noexcept { return *propertyType_; }
  // DeclaringType: the type whose declaration lists the property.
  const Type& DeclaringType() const noexcept { return *declaringType_; }
  // IsReference: the property yields reference objects (a pointer property),
  // so its values are reference-typed whatever PropertyType is.
  bool IsReference() const noexcept { return isReference_; }
  // IsValueTyped: PropertyType is a value type and the property is no
  // pointer: its values are compared and copied by value.
  bool IsValueTyped() const noexcept { return !isReference_ && propertyType_->IsValueType(); }

  // GetGetMethod: the public getter, or null for a property without one.
  // The getter tells whether it is static and how many (index) parameters
  // it takes.
  const MethodInfo* GetGetMethod() const noexcept { return getter_.get(); }
  // GetSetMethod: the setter, or null.
  const MethodInfo* GetSetMethod() const noexcept { return setter_.get(); }
  bool CanRead() const noexcept { return getter_ != nullptr; }
  bool CanWrite() const noexcept;

  // GetValue: the property's value on `target` (ignored for a static
  // property), which must be an object of the declaring type or of a type
  // derived from it. Throws ArgumentNullException for a null target of an
  // instance property, ArgumentException for a target of another type, for a
  // property without getter and for an indexer. Exceptions of the getter
  // itself pass through unchanged. Runtime cost: the getter's, plus
  // O(hierarchy) to find the declaring sub-object.
  Object GetValue(const Object& target) const;
  // GetValueAt: the same with `target` already at the address of the
  // declaring type's sub-object (see Type::CastTo); no checks. Inline, for
  // walks over many objects.
  inline Object GetValueAt(void* declaringObject) const;

  // SetValue: assigns `value` (converted as a method argument is) through
  // the data member or the declared setter. `target` must be a modifiable
  // object, such as one made by Activator. Throws ArgumentException when the
  // property cannot be written or the value does not fit.
  void SetValue(const Object& target, const Object& value) const;

 private:
  friend struct internal::TypeAccess;

  PropertyInfo(std::string name, const Type& declaringType, const Type& propertyType, bool isReference);

  void* DeclaringObject(const Object& target, bool isStatic) const;

  const Type* declaringType_;
  const Type* propertyType_;
  bool isReference_;
  std::unique_ptr<internal::PropertyAccessor> accessor_;
  std::unique_ptr<MethodInfo> getter_;
  std::unique_ptr<MethodInfo> setter_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_PROPERTYINFO_DEFINED_
#include "valdra/platform/reflection/internal/TypeInformation.h"
