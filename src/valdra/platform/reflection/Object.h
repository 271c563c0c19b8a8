// Object: a type-erased handle to a value of any type, with its Type.
//
// An Object is what the reflective parts of the library pass around: the
// result of PropertyInfo::GetValue, the elements of an Enumerator, the
// arguments of Activator::CreateInstance and MethodInfo::Invoke and the
// objects they return, the attributes of a member.
//
// It is one of three things:
//   - null: no object (a null pointer, an empty std::optional, nullptr);
//   - a value: an object held directly;
//   - a reference object: an object reached through a pointer (raw,
//     std::shared_ptr or std::unique_ptr). `IsReference()` tells them apart.
// Its Type is the exact run-time type: for a polymorphic object the dynamic
// type (through `typeid`), for a pointer the pointee's.
//
// Ownership. An Object either views an object owned elsewhere or owns one
// (shared among its copies):
//   - built from an lvalue it is a view: no copy is made, and the object must
//     outlive the handle, as with std::string_view. A std::shared_ptr lvalue
//     is the exception: its ownership is shared;
//   - built from an rvalue (a temporary, std::move, a getter that returns by
//     value) it owns the object, moved into shared storage;
//   - text given as `const char*` or a character array becomes an owned
//     std::string.
// Copying an Object is cheap (it copies a pointer and, when owning, a
// std::shared_ptr). Small trivially copyable values (numbers, enums,
// date-times) that an Object owns live inside the handle, without a heap
// allocation.
//
// Identity. `Address()` is the address of the complete object, so two
// handles of the same object compare equal with ReferenceEquals whatever
// base class they were made from.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "valdra/platform/reflection/Enumerator.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {
struct ObjectAccess;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT Object {
 public:
  // The null object.
  Object() noexcept = default;
  Object(std::nullptr_t) noexcept {}
  Object(const Object& other) noexcept { CopyFrom(other); }
  Object(Object&& other) noexcept { MoveFrom(std::move(other)); }
  Object& operator=(const Object& other) noexcept {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  Object& operator=(Object&& other) noexcept {
    if (this != &other) MoveFrom(std::move(other));
    return *this;
  }
  ~Object() = default;

  // An Object of any value, under the ownership rules above. Implicit, so
  // that argument lists read naturally: `CreateInstance(type, {error})`.
  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Object>) Object(T&& value);

  // Ref: a view of `value` that never copies (a pointer gives a view of its
  // pointee, a reference object).
  template <class T>
  static Object Ref(T& value);
  // Own: an Object that owns a copy of (or what is moved out of) `value`.
  template <class T>
  static Object Own(T value);
  // FromShared: a reference object sharing ownership of `object`.
  template <class T>
  static Object FromShared(std::shared_ptr<T> object);

  bool IsNull() const noexcept { return type_ == nullptr; }
  explicit operator bool() const noexcept { return type_ != nullptr; }
  // IsReference: reached through a pointer.
  bool IsReference() const noexcept { return reference_; }
  // OwnsObject: the object lives as long as this handle or its copies.
  bool OwnsObject() const noexcept { return owner_ != nullptr || IsInline(); }

  // GetType: the exact run-time type; throws InvalidOperationException for
  // the null object.
  const Type& GetType() const;
  // TypeOrNull: the same, null for the null object.
  const Type* TypeOrNull() const noexcept { return type_; }

  // Address: the address of the complete object; null for the null object.
  const void* Address() const noexcept { return address_; }
  // AddressAs: the address of the `target` sub-object: this type or a
  // declared base (the type the handle was made from always works); null
  // when the object is not a `target` or is null.
  void* AddressAs(const Type& target) const;

  // As: the object as a T (T itself or a base of it). Throws
  // InvalidCastException when it is not one, InvalidOperationException when
  // null.
  template <class T>
  const T& As() const;
  // TryAs: the same, null instead of an exception.
  template <class T>
  const T* TryAs() const noexcept;
  // Share: a std::shared_ptr to the object as a T. It shares ownership when
  // this handle owns the object (the usual case for objects made by
  // Activator) and owns nothing for a view; a small value held inside the
  // handle is copied into a new shared object. Null for the null object;
  // throws InvalidCastException when the object is not a T.
  template <class T>
  std::shared_ptr<T> Share() const;

  // Equals: equality by the type's own rules: two nulls are equal; objects
  // of different run-time types are not; `operator==` where the type has
  // one (for floating point, NaN equals NaN, as .NET's Equals has it); otherwise objects of a reference type are equal
  // when they are the same object, and objects of a value type when every readable declared property is Equals (whether
  // held directly or through a pointer).
  bool Equals(const Object& other) const;
  // ReferenceEquals: both null, or both the same object.
  bool ReferenceEquals(const Object& other) const noexcept;
  // ToString: a readable text of the value: the text itself, numbers,
  // true/false, enum values by their declared names (TypeDeclaration::
  // EnumMember; a value without one as its number), UTC time points in ISO 8601,
  // durations with their unit, anything with an `operator<<`; the type's
  // FullName otherwise and "(null)" for null.
  std::string ToString() const;
  // GetEnumerator: an enumerator over the elements; throws
  // InvalidOperationException when the type is not enumerable or the object
  // is null.
  std::unique_ptr<Enumerator> GetEnumerator() const;

 private:
  friend struct internal::ObjectAccess;

  static constexpr std::size_t kInlineSize = 16;

  bool IsInline() const noexcept { return address_ == static_cast<const void*>(inline_); }
  void CopyFrom(const Object& other) noexcept {
    owner_ = other.owner_;
    CopyParts(other);
  }
  void MoveFrom(Object&& other) noexcept {
    owner_ = std::move(other.owner_);
    CopyParts(other);
  }
  void CopyParts(const Object& other) noexcept {
    type_ = other.type_;
    viewType_ = other.viewType_;
    reference_ = other.reference_;
    if (other.IsInline()) {
      for (std::size_t i = 0; i < kInlineSize; ++i) inline_[i] = other.inline_[i];
      address_ = inline_;
      viewAddress_ = inline_;
    } else {
      address_ = other.address_;
      viewAddress_ = other.viewAddress_;
    }
  }

  std::shared_ptr<void> owner_;
  void* address_ = nullptr;
  const Type* type_ = nullptr;
  void* viewAddress_ = nullptr;
  const Type* viewType_ = nullptr;
  bool reference_ = false;
  alignas(8) unsigned char inline_[kInlineSize];
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_OBJECT_DEFINED_
#include "valdra/platform/reflection/internal/TypeInformation.h"
