// Type: the run-time descriptor of a C++ type.
//
// There is exactly one Type object per C++ type, so descriptors compare by
// identity (`==` compares addresses). `Type::Of<T>()` gives the descriptor of
// a static type and `GetType(value)` the exact run-time type of a value (the
// dynamic type of a polymorphic object, found through `typeid`).
//
// What a descriptor knows:
//   - always: its dotted `FullName` ("Shop.NotFoundError"), its flags
//     (`IsValueType`, `IsPrimitive`, `IsEnum`, `IsString`, `IsDateTime`,
//     `IsEnumerable`, `IsGenericType`, ...), and for class templates its
//     generic definition and arguments;
//   - for declared types (see TypeDeclaration.h): its base class and
//     interfaces, public properties, methods, constructors and attributes.
//
// Built-in descriptors need no declaration: the fundamental types, enums,
// std::string (and the other std::basic_string and std::basic_string_view
// types), std::chrono time points and durations (the date-time family), the
// standard containers (vector, deque, list, forward_list, array, span, set,
// multiset, map, multimap and their unordered forms, C arrays), std::optional
// and std::pair. A pointer (raw, std::shared_ptr, std::unique_ptr) is a
// reference to its pointee, so `Type::Of<std::shared_ptr<T>>()` is
// `Type::Of<T>()`.
//
// A class type that was never declared still has a descriptor with its name
// and flags, but asking it for its properties, methods or interfaces throws
// InvalidOperationException naming the type, so a missing declaration is
// never mistaken for an empty one. (Its constructors that exist without
// declaration stay usable; its BaseType is null.)
//
// Naming types: Type::Of, Type::OfGenericDefinition and GetType build a
// descriptor from the C++ type's traits, and the templates that do it are
// heavy. This header leaves them out, so code that only reads descriptors
// stays quick to compile; a translation unit that names types includes
// Object.h, TypeDeclaration.h or one of the member headers (PropertyInfo.h,
// MethodInfo.h, ConstructorInfo.h), which bring the builder in. Without one
// of them a call does not compile ("incomplete type internal::TypeOf<T>").
//
// Thread safety: descriptors may be read from any number of threads. A
// reader sees a descriptor either before or after a change, never half
// made: a self-described class's DeclareType runs whole before any thread
// reads its members (threads that ask meanwhile wait for it), and a
// descriptor first made from `typeid` is completed (name, flags, generic
// arguments) by publishing each part whole. Declarations through the
// VALDRA_TYPE macros run during static initialisation, before other threads
// use the type; a second declaration of a type already in use by other
// threads is not safe.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "valdra/platform/SourceLocation.h"
#include "valdra/platform/reflection/MemberInfo.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

class ConstructorInfo;
class Enumerator;
class MethodInfo;
class Object;
class PropertyInfo;

namespace internal {
struct TypeAccess;
struct TypeOperations;
class TypeRegistry;
// Defined by the descriptor builder; see "Naming types" above.
template <class T>
struct TypeOf;
template <class T>
struct RunTimeTypeOf;
template <template <class...> class G>
struct GenericDefinitionOf;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT Type final : public MemberInfo {
 public:
  ~Type() override;

  // Of: the descriptor of T. References, cv-qualifiers and pointers are
  // looked through (`Of<const Shop::Order*>()` is `Of<Shop::Order>()`);
  // `const char*` is text and gives the descriptor of std::string.
  // Runtime cost: a registry look-up on the first call for each T, then O(1).
  template <class T>
  static const Type& Of() {
    return internal::TypeOf<T>::Get();
  }

  // OfGenericDefinition: the descriptor of the class template G itself, the
  // open generic type (`typeof(FaultException<>)` in .NET terms).
  template <template <class...> class G>
  static const Type& OfGenericDefinition() {
    return internal::GenericDefinitionOf<G>::Get();
  }

  // FromTypeInfo: the descriptor of the type that `typeid` names. A type not
  // seen before gets a descriptor with its name and no declaration.
  static const Type& FromTypeInfo(const std::type_info& typeInfo);

  // GetType: the type whose FullName is `fullName`, or null when no such type
  // has been registered (declared, or named through Of). Runtime cost O(1).
  static const Type* GetType(std::string_view fullName);

  // DeclaringTypeOf: the declared type that contains the function at
  // `location`, found from the function's qualified name (the calling class
  // of a function that takes `SourceLocation::Current()` as default
  // argument); null for a free function, an undeclared class, or a compiler
  // that records bare function names (clang 14).
  static const Type* DeclaringTypeOf(const SourceLocation& location = SourceLocation::Current());

  // Names. FullName is the namespace-qualified name with dots
  // ("Shop.NotFoundError"); class template instances name their arguments
  // ("Valdra.Common.Toolkit.Platform.ServiceModel.FaultException<Shop.NotFoundFault>").
  // Name (from MemberInfo) is the last component, Namespace all before it.
  const std::string& FullName() const noexcept { return *fullName_.load(std::memory_order_acquire); }
  std::string Namespace() const;
  std::string ToString() const { return FullName(); }
  const std::type_info& TypeInfo() const noexcept { return *typeInfo_; }

  // IsDeclared: whether the members of the type are known (a declaration or
  // a built-in descriptor).
  bool IsDeclared() const noexcept { return declared_.load(std::memory_order_acquire); }

  // Classification flags.
  // IsValueType: objects are compared and copied by value: fundamental types,
  // enums, the date-time family, std::optional, std::pair and every
  // non-polymorphic class that is neither text nor enumerable. Polymorphic
  // classes, text and containers are reference types, as in .NET.
  bool IsValueType() const noexcept { return GetTraits().isValueType; }
  // IsPrimitive: bool, the character types, integers and floating point.
  bool IsPrimitive() const noexcept { return GetTraits().isPrimitive; }
  bool IsEnum() const noexcept { return GetTraits().isEnum; }
  // IsClass: a reference type that is not an interface.
  bool IsClass() const noexcept {
    const Traits& traits = GetTraits();
    return !traits.isValueType && !isInterface_.load(std::memory_order_relaxed) && traits.isClassType;
  }
  // IsInterface: declared as an interface (an abstract class a service
  // contract or a capability is made of). Runs a declaration that the class
  // gives through its DeclareType member, if it has not run yet.
  bool IsInterface() const {
    RunPendingDeclaration();
    return isInterface_.load(std::memory_order_relaxed);
  }
  bool IsAbstract() const noexcept { return GetTraits().isAbstract; }
  bool IsPolymorphic() const noexcept { return GetTraits().isPolymorphic; }
  // IsString: std::basic_string and std::basic_string_view types.
  bool IsString() const noexcept { return GetTraits().isString; }
  // IsDateTime: std::chrono time points and durations.
  bool IsDateTime() const noexcept { return GetTraits().isDateTime; }
  // IsEnumerable: objects can be enumerated element by element (every type
  // with begin/end except text). See Object::GetEnumerator.
  bool IsEnumerable() const noexcept { return GetTraits().isEnumerable; }
  // IsNullable: std::optional; a value of it is either null or the value.
  bool IsNullable() const noexcept { return GetTraits().isNullable; }
  // IsGenericType: an instance of a class template over types, or a generic
  // definition itself.
  bool IsGenericType() const noexcept { return GetTraits().isGenericType; }
  bool IsGenericTypeDefinition() const noexcept { return GetTraits().isGenericDefinition; }

  // Generic types.
  // GetGenericTypeDefinition: the class template this type instantiates;
  // throws InvalidOperationException for a type that is not generic.
  const Type& GetGenericTypeDefinition() const;
  // GetGenericArguments: the template's type arguments (empty otherwise).
  std::span<const Type* const> GetGenericArguments() const noexcept { return GetTraits().genericArguments; }
  // MakeGenericType: the instance of this generic definition over the given
  // arguments. C++ instantiates templates at compile time, so the instance
  // must exist in the program: it is registered the first time anything
  // names it through Type::Of (a declaration that mentions it is enough).
  // Throws InvalidOperationException when this is no generic definition and
  // ArgumentException when no such instance is registered.
  // Runtime cost O(log n) in the number of registered instances.
  const Type& MakeGenericType(std::span<const Type* const> typeArguments) const;
  const Type& MakeGenericType(const Type& typeArgument) const;

  // HasEqualityOperator: the type has an operator== that Object::Equals
  // uses (containers and wrappers when their elements have one too).
  bool HasEqualityOperator() const noexcept;

  // GetElementType: the element type of an enumerable type, the value type
  // of a nullable one, the underlying type of an enum; null otherwise.
  const Type* GetElementType() const noexcept { return GetTraits().elementType; }

  // Enum members: the names an enum's declaration gives its values (see
  // TypeDeclaration::EnumMember); C++ keeps no names of its own.
  // GetEnumNames: the declared names, in declaration order (empty for an
  // enum without declared members and for other types).
  std::vector<std::string> GetEnumNames() const;
  // GetEnumName: the first name declared for `value`, or null.
  // Runtime cost O(members).
  const std::string* GetEnumName(std::int64_t value) const noexcept;
  // GetEnumValue: the value declared under `name` (ordinal comparison), or
  // none. Runtime cost O(members).
  std::optional<std::int64_t> GetEnumValue(std::string_view name) const noexcept;

  // Hierarchy (declared types).
  // BaseType: the direct base class, null at the root of a hierarchy, for
  // interfaces and for undeclared types.
  const Type* BaseType() const;
  // IsSubclassOf: true when `other` is a base class of this type, directly
  // or further up; false for the type itself. Runtime cost O(depth).
  bool IsSubclassOf(const Type& other) const;
  // IsAssignableFrom: whether a `other` object can be used as this type: the
  // same type, a subclass, or a type implementing this interface.
  bool IsAssignableFrom(const Type& other) const;
  // GetInterfaces: every interface the type implements, directly or
  // inherited (through its interfaces and its base classes): each direct
  // interface in declaration order followed by the interfaces it inherits,
  // then those of the base class; each once.
  const std::vector<const Type*>& GetInterfaces() const;

  // Members (declared types).
  // GetProperties: the public properties: the type's own in declaration
  // order, then those inherited from its base classes, nearest first.
  // The vector stays valid for the life of the program.
  const std::vector<const PropertyInfo*>& GetProperties() const;
  // GetProperty: the first property of that name (ordinal), or null.
  // Runtime cost O(1) on average.
  const PropertyInfo* GetProperty(std::string_view name) const;
  // GetMethods: the public methods: the type's own in declaration order
  // (overloads are separate methods of the same name), then, for classes,
  // those of the base classes. An interface lists only its own methods, as
  // in .NET; walk GetInterfaces for inherited ones.
  const std::vector<const MethodInfo*>& GetMethods() const;
  // GetConstructors: the declared constructors, plus the default
  // constructor of a default-constructible class and the (message)
  // constructor of an exception class, which exist without declaration.
  const std::vector<const ConstructorInfo*>& GetConstructors() const;

  // CastTo: the address of the `target` sub-object of the object of this
  // type at `object`, following the declared base classes; null when
  // `target` is neither this type nor a declared base. Runtime cost O(size
  // of the hierarchy).
  void* CastTo(void* object, const Type& target) const;

  bool operator==(const Type& other) const noexcept { return this == &other; }

 protected:
  const std::vector<Object>& DeclaredAttributes() const override;

 private:
  friend struct internal::TypeAccess;
  friend class internal::TypeRegistry;

  struct Base {
    const Type* type;
    void* (*upcast)(void*);
  };
  struct Views;

  // What the C++ type itself tells. A descriptor first made from `typeid`
  // alone is completed later, while other threads may read it, so a set of
  // traits is never changed: a new one is published through traits_.
  struct Traits {
    bool isValueType = false;
    bool isPrimitive = false;
    bool isEnum = false;
    bool isClassType = false;
    bool isAbstract = false;
    bool isPolymorphic = false;
    bool isString = false;
    bool isDateTime = false;
    bool isEnumerable = false;
    bool isNullable = false;
    bool isGenericType = false;
    bool isGenericDefinition = false;
    const internal::TypeOperations* operations = nullptr;
    const Type* elementType = nullptr;
    const Type* genericDefinition = nullptr;
    std::vector<const Type*> genericArguments;
  };

  Type(const std::type_info& typeInfo, std::string fullName);

  const Traits& GetTraits() const noexcept { return *traits_.load(std::memory_order_acquire); }
  // Publish: makes `traits` the type's traits; under the registry lock.
  void Publish(Traits traits);
  // Rename: makes `fullName`, a new one, the type's name; under the
  // registry lock (TypeRegistry::Rename leaves an unchanged name alone).
  void Rename(std::string fullName);

  void RunPendingDeclaration() const;
  const Views& GetViews() const;
  // BuildViews: a new view of the current declarations (owned by the caller).
  Views* BuildViews() const;
  void RequireDeclared(const char* operation) const;

  // Names and traits once published stay alive (readers may hold them) in
  // the store; they are published under the registry lock only.
  std::atomic<const std::string*> fullName_;
  std::atomic<const Traits*> traits_;
  const std::type_info* typeInfo_;
  std::atomic<bool> declared_{false};
  bool traitsKnown_ = false;  // under the registry lock
  std::atomic<bool> isInterface_{false};
  // Cleared only once the declaration has run whole; declaring_ (under the
  // registry lock) marks it running, for the declaring thread's own reads.
  mutable std::atomic<void (*)()> pendingDeclaration_{nullptr};
  mutable bool declaring_ = false;
  mutable std::atomic<const Views*> views_{nullptr};
  // Bumped whenever a declaration changes this type or one of its bases:
  // views built for an older version are stale. Changed under the
  // registry lock.
  std::atomic<std::uint64_t> version_{1};

  // What the descriptor owns and only its own sources touch: every name and
  // set of traits it has published, its members, bases, enum members,
  // generic instances and retired views. Defined in Type.cpp, so that this
  // header needs neither <memory> nor <map>; owned, deleted by ~Type (a
  // std::unique_ptr would bring <memory> back).
  struct Store;
  Store* store_;
};

// GetType: the exact run-time type of a value: the dynamic type of a
// polymorphic object, the pointee's for a pointer (throws
// ArgumentNullException for a null pointer), the static type otherwise.
template <class T>
const Type& GetType(const T& value) {
  return internal::RunTimeTypeOf<T>::Get(value);
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_TYPE_DEFINED_
