// TypeDeclaration: how an application tells the library about its types.
//
// C++ cannot list a class's properties, methods, attributes or constructors
// at run time, so a class that the reflective parts of the library handle
// (the object-graph assertion, the fault handling, data contracts) is
// declared once. The common case is one line at namespace scope, beside the
// class (in its header, or in a source file that is linked):
//
//   VALDRA_TYPE(Shop::Order, (Shop::Entity), Id, Customer, Lines)
//
// names the type, its bases in parentheses (base class and interfaces,
// `()` for none) and its public properties: data members or getter member
// functions (`int Id; std::string Customer() const;`). The property names
// are the member names.
//
// Everything else uses the long form, a function body that receives the
// declaration:
//
//   VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
//     type.Interface()
//         .Method("Get", &Shop::IShopService::Get, FaultContractAttribute::Of<Shop::NotFoundFault>());
//   }
//   VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
//     type.Bases<WCFExceptionFaultBase>()
//         .Attribute(WCFExceptionTypeAttribute(Type::Of<Shop::NotFoundError>()))
//         .Constructor<const Platform::Exception&>();
//   }
//
// A class may instead describe itself with a static member function, which
// suits class templates (every instance is described when it is first used):
//
//   template <class TDetail> class FaultException : public FaultExceptionBase {
//    public:
//     static void DeclareType(Platform::Reflection::TypeDeclaration<FaultException>& type) {
//       type.Bases<FaultExceptionBase>().template Constructor<const TDetail&, std::string>();
//     }
//   };
//
// When declarations run: the macros register at static initialisation, once
// per declaration site however many translation units include it. A
// `DeclareType` member runs when the descriptor is first asked for its
// members. The run-time type of a polymorphic object is found through
// `typeid`, which needs the type's descriptor to exist: a macro declaration
// provides it from program start; for a self-described class any use of
// `Type::Of<T>()` does (VALDRA_REGISTER_TYPE(T) forces it at start-up).
//
// Exception classes get a constructor from the message text, and
// default-constructible classes their default constructor, without
// declaring them (Activator finds them).
//
// Threads: a `DeclareType` member runs whole, under the registry's lock,
// before any thread sees the type's members; threads that ask meanwhile
// wait for it. The macros run at static initialisation; declaring a type
// that other threads already use (a second declaration, or one in a
// library loaded later) is not safe.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

template <class T>
class TypeDeclaration {
 public:
  explicit TypeDeclaration(Type& type) noexcept : type_(&type) {}

  // DeclaredType: the descriptor being declared.
  const Type& DeclaredType() const noexcept { return *type_; }

  // Bases: the direct base classes and interfaces of T, in order. At most one
  // of them should be a class (a non-interface); it becomes BaseType.
  template <class... B>
  TypeDeclaration& Bases() {
    static_assert((std::is_base_of_v<B, T> && ...), "every listed base must be a base class of the declared type");
    (internal::TypeAccess::AddBase(*type_, Type::Of<B>(), &Upcast<B>), ...);
    Changed();
    return *this;
  }

  // Interface: T is an interface (an abstract class that stands for a
  // contract); implementing classes list it among their Bases.
  TypeDeclaration& Interface() {
    internal::TypeAccess::SetInterface(*type_);
    Changed();
    return *this;
  }

  // FullName: replaces the dotted name derived from the C++ name, for a type
  // whose peers know it by another name.
  TypeDeclaration& FullName(std::string fullName) {
    internal::TypeAccess::SetName(*type_, std::move(fullName));
    return *this;
  }

  // Attribute: attaches an attribute object (any copyable object) to T.
  template <class A>
  TypeDeclaration& Attribute(A attribute) {
    internal::TypeAccess::AddAttribute(*type_, Object::Own(std::move(attribute)));
    Changed();
    return *this;
  }

  // Property: a public property named `name`, read through `getter`: a data
  // member pointer, a getter member function taking no arguments, a static
  // function taking none, or a getter taking index arguments (an indexer,
  // which GetValue does not read). Optionally followed by a setter member
  // function taking one argument, then by attribute objects. For an
  // overloaded getter name give the signature: `Property<std::string() const>`.
  template <class G, class... A>
  requires(std::is_member_object_pointer_v<G> || internal::Function<G>) TypeDeclaration& Property(std::string name,
                                                                                                  G getter, A... rest) {
    PropertyInfo& property = AddProperty(std::move(name), getter);
    AddPropertyRest(property, std::move(rest)...);
    Changed();
    return *this;
  }
  template <class Signature, class C, class... A>
  requires std::is_function_v<Signature> TypeDeclaration& Property(std::string name, Signature C::*getter, A... rest) {
    return Property<Signature C::*, A...>(std::move(name), getter, std::move(rest)...);
  }

  // SetOnlyProperty: a public property of type V without a public getter
  // (one that can only be written, through `setter` when given). It is listed
  // by GetProperties, and GetGetMethod is null.
  template <class V, class... A>
  TypeDeclaration& SetOnlyProperty(std::string name, A... rest) {
    PropertyInfo& property = internal::TypeAccess::AddProperty(*type_, std::move(name), Type::Of<V>(),
                                                               internal::IsPointerLike<std::remove_cvref_t<V>>, nullptr,
                                                               false, nullptr, nullptr, false);
    AddPropertyRest(property, std::move(rest)...);
    Changed();
    return *this;
  }

  // Method: a public method named `name`, invocable through `function` (a
  // member function or a static function), with attribute objects and
  // optionally the parameters' names (`Parameters("id")`, see
  // ParameterNames.h; ArgumentException when their count differs). For an
  // overloaded name give the signature: `Method<Order(int) const>("Get", &IShopService::Get)`.
  template <class F, class... A>
  requires internal::Function<F> TypeDeclaration& Method(std::string name, F function, A... attributes) {
    using Traits = internal::FunctionTraits<F>;
    if constexpr (Traits::IsMember) {
      static_assert(std::is_base_of_v<typename Traits::Class, T>, "the method must be a member of the declared type");
    }
    auto method = internal::TypeAccess::MakeMethod(std::move(name), *type_, ReturnTypeOf<typename Traits::Return>(),
                                                   !Traits::IsMember, Traits::Parameters(),
                                                   std::make_unique<internal::FunctionInvoker<F, T>>(function));
    MethodInfo& added = internal::TypeAccess::AddMethod(*type_, std::move(method));
    (AddMethodAttribute(added, std::move(attributes)), ...);
    Changed();
    return *this;
  }
  template <class Signature, class C, class... A>
  requires std::is_function_v<Signature> TypeDeclaration& Method(std::string name, Signature C::*function,
                                                                 A... attributes) {
    return Method<Signature C::*, A...>(std::move(name), function, std::move(attributes)...);
  }
  // Method: a method known by name and attributes only (Invoke is not
  // possible); enough for a contract that is searched but not called.
  template <class... A>
  requires(!internal::Function<A> && ...) TypeDeclaration& Method(std::string name, A... attributes) {
    auto method = internal::TypeAccess::MakeMethod(std::move(name), *type_, nullptr, false, {}, nullptr);
    MethodInfo& added = internal::TypeAccess::AddMethod(*type_, std::move(method));
    (internal::TypeAccess::AddAttribute(added, Object::Own(std::move(attributes))), ...);
    Changed();
    return *this;
  }

  // EnumMember: the name of one value of the enum T, as peers know it (a
  // data contract writes an enum value by its name). List every value that
  // is written; a value without a name cannot be serialised.
  //
  //   VALDRA_TYPE_DECLARATION(Shop::OrderState, type) {
  //     type.EnumMember("Open", Shop::OrderState::Open).EnumMember("Shipped", Shop::OrderState::Shipped);
  //   }
  TypeDeclaration& EnumMember(std::string name, T value) requires std::is_enum_v<T> {
    internal::TypeAccess::AddEnumMember(*type_, std::move(name), static_cast<std::int64_t>(value));
    Changed();
    return *this;
  }

  // Constructor: a constructor of T taking Args, for Activator.
  template <class... Args>
  TypeDeclaration& Constructor() {
    static_assert(!std::is_abstract_v<T>, "an abstract class cannot be constructed");
    static_assert(std::is_constructible_v<T, Args...>, "the declared type has no such constructor");
    internal::TypeAccess::AddConstructor(*type_, internal::MakeParameters<Args...>(),
                                         internal::Construction<T, Args...>::Invoker(*type_));
    Changed();
    return *this;
  }
  // ConstructorFrom: a constructor taking Args made by `factory`, which
  // returns a T, a std::shared_ptr<T> or a std::unique_ptr<T>; for objects
  // whose real constructor takes other arguments.
  template <class... Args, class Factory>
  TypeDeclaration& ConstructorFrom(Factory factory) {
    internal::TypeAccess::AddConstructor(
        *type_, internal::MakeParameters<Args...>(),
        std::make_unique<internal::FactoryConstructor<T, Factory, Args...>>(std::move(factory)));
    Changed();
    return *this;
  }

  // Register: runs `declare` once for this declaration site; used by the
  // macros. Returns true.
  static bool Register(void (*declare)(TypeDeclaration&), const char* file, int line) {
    const Type& type = Type::Of<T>();
    internal::TypeRegistry& registry = internal::TypeRegistry::Instance();
    std::lock_guard lock(registry.Mutex());
    if (registry.BeginDeclaration(typeid(T), file, line)) {
      TypeDeclaration declaration(const_cast<Type&>(type));
      declare(declaration);
      internal::TypeAccess::SetDeclared(const_cast<Type&>(type));
      internal::TypeAccess::Changed(type);
    }
    return true;
  }

 private:
  template <class B>
  static void* Upcast(void* object) {
    return static_cast<B*>(static_cast<T*>(object));
  }

  template <class R>
  static const Type* ReturnTypeOf() {
    if constexpr (std::is_void_v<R>) {
      return nullptr;
    } else {
      return &Type::Of<R>();
    }
  }

  void Changed() { internal::TypeAccess::Changed(*type_); }

  template <class A>
  static void AddMethodAttribute(MethodInfo& method, A attribute) {
    if constexpr (std::is_same_v<A, ParameterNames>) {
      internal::TypeAccess::SetParameterNames(method, attribute.Names());
    } else {
      internal::TypeAccess::AddAttribute(method, Object::Own(std::move(attribute)));
    }
  }

  template <class G>
  PropertyInfo& AddProperty(std::string name, G getter) {
    if constexpr (std::is_member_object_pointer_v<G>) {
      using Traits = internal::MemberObjectTraits<G>;
      using M = typename Traits::Member;
      static_assert(std::is_base_of_v<typename Traits::Class, T>, "the property must be a member of the declared type");
      return internal::TypeAccess::AddProperty(*type_, std::move(name), Type::Of<M>(),
                                               internal::IsPointerLike<std::remove_cv_t<M>>,
                                               internal::DataMemberAccessor<M>::template For<T>(getter), false);
    } else {
      using Traits = internal::FunctionTraits<G>;
      using R = typename Traits::Return;
      static_assert(!std::is_void_v<R>, "a getter must return its value");
      if constexpr (Traits::IsMember) {
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "the getter must be a member of the declared type");
      }
      const Type& propertyType = Type::Of<R>();
      const bool isReference = internal::IsPointerLike<std::remove_cvref_t<R>>;
      if constexpr (Traits::Arity == 0) {
        return internal::TypeAccess::AddProperty(*type_, std::move(name), propertyType, isReference,
                                                 std::make_unique<internal::GetterAccessor<G, T>>(getter),
                                                 !Traits::IsMember);
      } else {
        auto method = internal::TypeAccess::MakeMethod("get_" + name, *type_, &propertyType, !Traits::IsMember,
                                                       Traits::Parameters(),
                                                       std::make_unique<internal::FunctionInvoker<G, T>>(getter));
        return internal::TypeAccess::AddProperty(*type_, std::move(name), propertyType, isReference, nullptr,
                                                 !Traits::IsMember, std::move(method));
      }
    }
  }

  void AddPropertyRest(PropertyInfo&) {}

  template <class First, class... A>
  void AddPropertyRest(PropertyInfo& property, First first, A... attributes) {
    if constexpr (internal::Function<First>) {
      using Traits = internal::FunctionTraits<First>;
      static_assert(Traits::IsMember && Traits::Arity == 1, "a setter is a member function taking the new value");
      auto setter =
          internal::TypeAccess::MakeMethod("set_" + property.Name(), *type_, nullptr, false, Traits::Parameters(),
                                           std::make_unique<internal::FunctionInvoker<First, T>>(first));
      internal::TypeAccess::SetSetter(property, std::move(setter));
      (internal::TypeAccess::AddAttribute(property, Object::Own(std::move(attributes))), ...);
    } else {
      internal::TypeAccess::AddAttribute(property, Object::Own(std::move(first)));
      (internal::TypeAccess::AddAttribute(property, Object::Own(std::move(attributes))), ...);
    }
  }

  Type* type_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

// ---------------------------------------------------------------------------
// Declaration macros. Use them at namespace scope (any namespace).

#include "valdra/platform/reflection/internal/Preprocessor.h"

// VALDRA_TYPE(T, (bases...), properties...): the one-line declaration.
#define VALDRA_TYPE(T, BASES, ...)                                                                              \
  VALDRA_TYPE_DECLARATION(T, valdraDeclaration) {                                                               \
    valdraDeclaration.Bases<VALDRA_PP_STRIP BASES>() VALDRA_PP_FOR_EACH(VALDRA_TYPE_PROPERTY_, T, __VA_ARGS__); \
  }
#define VALDRA_TYPE_PROPERTY_(T, name) .Property(#name, &T::name)

// VALDRA_INTERFACE(T, (bases...)): declares an interface; its methods need
// the long form.
#define VALDRA_INTERFACE(T, BASES) \
  VALDRA_TYPE_DECLARATION(T, valdraDeclaration) { valdraDeclaration.Interface().Bases<VALDRA_PP_STRIP BASES>(); }

// VALDRA_TYPE_DECLARATION(T, declaration) { ... }: the long form; the body
// receives `TypeDeclaration<T>& declaration`.
#define VALDRA_TYPE_DECLARATION(T, declaration) \
  VALDRA_TYPE_DECLARATION_(T, declaration, VALDRA_PP_CAT(valdraTypeDeclaration, __COUNTER__))
#define VALDRA_TYPE_DECLARATION_(T, declaration, id)                                                          \
  static void id(::Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<T>&);                       \
  [[maybe_unused]] static const bool VALDRA_PP_CAT(id, Registered) =                                          \
      ::Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<T>::Register(&id, __FILE__, __LINE__); \
  static void id([[maybe_unused]] ::Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<T>& declaration)

// VALDRA_REGISTER_TYPE(T): makes T's descriptor exist from program start, so
// that `typeid` finds a self-described class before anything names it.
#define VALDRA_REGISTER_TYPE(T)                                                         \
  [[maybe_unused]] static const bool VALDRA_PP_CAT(valdraTypeRegistered, __COUNTER__) = \
      (::Valdra::Common::Toolkit::Platform::Reflection::Type::Of<T>(), true)
