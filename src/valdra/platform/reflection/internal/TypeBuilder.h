// The templates behind Type::Of, GetType and Object: how a descriptor is
// built from a C++ type's traits, and how values become Objects.
//
// Included through internal/TypeInformation.h once all classes of the layer
// are complete; not meant to be included directly.
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <ranges>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/InvalidCastException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/internal/ActivationScope.h"
#include "valdra/platform/reflection/internal/TypeNames.h"
#include "valdra/platform/reflection/internal/TypeRegistry.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

template <class T>
class TypeDeclaration;

namespace internal {

// ---------------------------------------------------------------------------
// Traits of the type families the descriptors know without declaration.

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
struct IsUniquePtr : std::false_type {};
template <class T, class D>
struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
struct IsTimePoint : std::false_type {};
template <class C, class D>
struct IsTimePoint<std::chrono::time_point<C, D>> : std::true_type {};

template <class T>
struct IsDuration : std::false_type {};
template <class R, class P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};

template <class T>
struct IsStringType : std::false_type {};
template <class C, class Tr, class A>
struct IsStringType<std::basic_string<C, Tr, A>> : std::true_type {};
template <class C, class Tr>
struct IsStringType<std::basic_string_view<C, Tr>> : std::true_type {};

template <class T>
inline constexpr bool IsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// Text given as a C string or a character array.
template <class T>
inline constexpr bool IsCText = (std::is_pointer_v<T> &&
                                 std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>) ||
                                (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>);

template <class T>
inline constexpr bool IsPointerLike = (std::is_pointer_v<T> && !IsCText<T>) || IsSharedPtr<T>::value
                                      || IsUniquePtr<T>::value;

template <class T>
struct PointeeOf {
  using type = std::remove_pointer_t<T>;
};
template <class T>
struct PointeeOf<std::shared_ptr<T>> {
  using type = T;
};
template <class T, class D>
struct PointeeOf<std::unique_ptr<T, D>> {
  using type = T;
};

// Canonical: the type a descriptor stands for: cv-ref and pointers looked
// through, C text as std::string.
template <class T>
struct CanonicalOf {
  using U = std::remove_cvref_t<T>;
  using type = typename std::conditional_t<
      IsCText<U>, std::type_identity<std::string>,
      std::conditional_t<IsPointerLike<U>, CanonicalOf<typename PointeeOf<U>::type>, std::type_identity<U>>>::type;
};
template <class T>
using Canonical = typename CanonicalOf<T>::type;

template <class T>
concept Enumerable = !IsStringType<T>::value && (std::ranges::range<const T> || std::ranges::range<T>);

template <class T>
struct RangeOf {
  using Range = std::conditional_t<std::ranges::range<const T>, const T, T>;
  using Reference = std::ranges::range_reference_t<Range>;
  // A range whose iterators yield values rather than references (a view, or
  // a proxy such as std::vector<bool>'s) is enumerated as its value type.
  using Value = std::ranges::range_value_t<Range>;
  static constexpr bool YieldsReferences = std::is_reference_v<Reference>;
  using Element = Canonical<std::conditional_t<YieldsReferences, Reference, Value>>;
};

// Generic instances: class templates over types only.
template <template <class...> class G>
struct GenericDefinitionTag {};

template <class T>
struct GenericOf {
  static constexpr bool value = false;
};
template <template <class...> class G, class... A>
struct GenericOf<G<A...>> {
  static constexpr bool value = true;
  static const Type& Definition();
  static std::vector<const Type*> Arguments();
  static std::vector<std::string> ArgumentNames();
};

// Deep equality: operator== that instantiates, looked at through the
// standard wrappers whose operator== is not constrained.
template <class T>
constexpr bool HasEquality() {
  if constexpr (std::is_array_v<T> || std::is_function_v<T> || std::is_void_v<T>) {
    return false;
  } else if constexpr (IsStringType<T>::value) {
    return true;
  } else if constexpr (IsOptional<T>::value) {
    return HasEquality<typename T::value_type>();
  } else if constexpr (IsPair<T>::value) {
    return HasEquality<std::remove_cv_t<typename T::first_type>>() &&
           HasEquality<std::remove_cv_t<typename T::second_type>>();
  } else if constexpr (Enumerable<T> && !IsPointerLike<T>) {
    using E = std::remove_cvref_t<
        std::conditional_t<RangeOf<T>::YieldsReferences, typename RangeOf<T>::Reference, typename RangeOf<T>::Value>>;
    if constexpr (std::is_same_v<E, T>) {
      return std::equality_comparable<T>;
    } else {
      return HasEquality<E>() && std::equality_comparable<T>;
    }
  } else {
    return std::equality_comparable<T>;
  }
}

// ---------------------------------------------------------------------------
// Per-type operations a descriptor carries.

struct VALDRA_TOOLKIT_EXPORT TypeOperations {
  bool (*equals)(const void*, const void*) = nullptr;
  std::string (*toString)(const void*) = nullptr;
  std::unique_ptr<Enumerator> (*enumerate)(const Object&) = nullptr;
  // The same, built in caller-provided storage of `enumeratorSize` bytes
  // aligned for std::max_align_t; the caller destroys it and keeps the
  // container alive meanwhile.
  Enumerator* (*enumerateAt)(const Object&, void* storage) = nullptr;
  std::size_t enumeratorSize = 0;
  // For a sequence of simple values held directly (numbers, enums, text,
  // date-times): whether two sequences have equal elements in order, as the
  // element walk would find them. Null for other types.
  bool (*simpleElementsEqual)(const void*, const void*) = nullptr;
  // For an enum: its value as a number, and the enum value of a number.
  std::int64_t (*enumToInt64)(const void*) = nullptr;
  Object (*enumFromInt64)(std::int64_t) = nullptr;
  // For a sequence that owns its elements (a std::vector, std::deque or
  // std::list of values, std::optional or std::shared_ptr): a new sequence
  // of `elements`, each converted as an argument is; throws
  // InvalidCastException or InvalidOperationException for an element that
  // does not fit. Null for other types.
  Object (*makeSequence)(std::span<const Object> elements) = nullptr;
  // For a map with unique keys (std::map, std::unordered_map) of values,
  // std::optional or std::shared_ptr: a new map of keys[i] to values[i],
  // converted as arguments are; throws InvalidCastException or
  // InvalidOperationException for one that does not fit and
  // ArgumentException for a key given twice. Null for other types.
  Object (*makeMap)(std::span<const Object> keys, std::span<const Object> values) = nullptr;
};

template <class T>
concept Streamable = requires(std::ostream& os, const T& value) {
  os << value;
};

template <class T>
std::string ValueText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(static_cast<unsigned long long>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return TypeNames::FormatFloat(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return TypeNames::FormatDouble(value);
  } else if constexpr (std::is_same_v<T, long double>) {
    return TypeNames::FormatLongDouble(value);
  } else if constexpr (std::is_enum_v<T>) {
    return ValueText(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return std::string(value);
  } else if constexpr (IsTimePoint<T>::value) {
    using Clock = typename T::clock;
    if constexpr (std::is_same_v<Clock, std::chrono::system_clock>) {
      const auto seconds = std::chrono::floor<std::chrono::seconds>(value);
      const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(value - seconds);
      return TypeNames::FormatSystemTime(seconds.time_since_epoch().count(), rest.count());
    } else {
      return ValueText(value.time_since_epoch()) + " since the clock's epoch";
    }
  } else if constexpr (IsDuration<T>::value) {
    using Period = typename T::period;
    return TypeNames::FormatDuration(static_cast<std::int64_t>(value.count()), Period::num, Period::den);
  } else {
    std::ostringstream text;
    text << value;
    return text.str();
  }
}

template <class T>
constexpr bool HasValueText() {
  return std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
         std::is_same_v<T, std::string_view> || IsTimePoint<T>::value || IsDuration<T>::value || Streamable<T>;
}

// ---------------------------------------------------------------------------
// Object construction from values.

struct VALDRA_TOOLKIT_EXPORT ObjectAccess {
  // A view of `value` (not a pointer), with its dynamic type.
  template <class X>
  static Object View(X& value, bool reference) {
    using D = std::remove_cv_t<X>;
    Object object;
    void* address = const_cast<void*>(static_cast<const void*>(std::addressof(value)));
    const Type& staticType = Type::Of<D>();
    object.viewAddress_ = address;
    object.viewType_ = &staticType;
    object.address_ = address;
    object.type_ = &staticType;
    if constexpr (std::is_polymorphic_v<D>) {
      const std::type_info& dynamicType = typeid(value);
      if (dynamicType != typeid(D)) {
        object.type_ = &Type::FromTypeInfo(dynamicType);
        object.address_ = const_cast<void*>(dynamic_cast<const void*>(std::addressof(value)));
      }
    }
    object.reference_ = reference;
    return object;
  }

  template <class X>
  static Object Owning(std::shared_ptr<X> owned, bool reference) {
    Object object = View(*owned, reference);
    object.owner_ = std::const_pointer_cast<std::remove_cv_t<X>>(std::move(owned));
    return object;
  }

  static Object Text(std::string text) { return Owning(std::make_shared<std::string>(std::move(text)), false); }

  template <class X>
  static std::string CText(const X& text) {
    if constexpr (std::is_array_v<X>) {
      std::size_t length = 0;
      while (length < std::extent_v<X> && text[length] != '\0') ++length;
      return std::string(text, length);
    } else {
      return std::string(text);
    }
  }

  // An lvalue: viewed, never copied (C text excepted).
  template <class X>
  static Object FromLvalue(X& value) {
    using D = std::remove_cv_t<X>;
    if constexpr (std::is_same_v<D, Object>) {
      return value;
    } else if constexpr (IsCText<D>) {
      if constexpr (std::is_pointer_v<D>) {
        if (value == nullptr) return Object();
      }
      return Text(CText(value));
    } else if constexpr (IsPointerLike<D>) {
      if (!value) return Object();
      return FromPointee(*value);
    } else if constexpr (IsOptional<D>::value) {
      if (!value.has_value()) return Object();
      return FromLvalue(*value);
    } else {
      return View(value, false);
    }
  }

  template <class X>
  static Object FromPointee(X& pointee) {
    using D = std::remove_cv_t<X>;
    if constexpr (IsPointerLike<D> || IsOptional<D>::value || IsCText<D>) {
      return FromLvalue(pointee);  // pointer to pointer: the inner one decides
    } else {
      return View(pointee, true);
    }
  }

  // An rvalue: owned (a raw pointer still views its pointee).
  template <class X>
  static Object FromRvalue(X&& value) {
    using D = std::remove_cvref_t<X>;
    if constexpr (std::is_same_v<D, Object>) {
      return std::move(value);
    } else if constexpr (IsCText<D>) {
      return FromLvalue(value);
    } else if constexpr (std::is_pointer_v<D>) {
      return FromLvalue(value);
    } else if constexpr (IsSharedPtr<D>::value) {
      if (!value) return Object();
      using P = typename D::element_type;
      if constexpr (IsPointerLike<std::remove_cv_t<P>> || IsOptional<std::remove_cv_t<P>>::value) {
        Object inner = FromLvalue(*value);
        return inner;  // the outer owner is dropped: views of nested pointers stay views
      } else {
        return Owning(std::shared_ptr<P>(std::move(value)), true);
      }
    } else if constexpr (IsUniquePtr<D>::value) {
      if (!value) return Object();
      return FromRvalue(std::shared_ptr<typename D::element_type>(std::move(value)));
    } else if constexpr (IsOptional<D>::value) {
      if (!value.has_value()) return Object();
      return FromRvalue(std::move(*value));
    } else if constexpr (FitsInline<D>) {
      Object object;
      std::memcpy(object.inline_, std::addressof(value), sizeof(D));
      object.address_ = object.inline_;
      object.viewAddress_ = object.inline_;
      object.type_ = &Type::Of<D>();
      object.viewType_ = object.type_;
      return object;
    } else {
      return Owning(std::make_shared<D>(std::move(value)), false);
    }
  }

  template <class D>
  static constexpr bool FitsInline =
      std::is_trivially_copyable_v<D> && !std::is_array_v<D> && sizeof(D) <= Object::kInlineSize && alignof(D) <= 8;

  // A function's result: a reference result is viewed, a value is owned.
  template <class R, class F>
  static Object FromResult(F&& produce) {
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(produce)();
      return Object();
    } else if constexpr (std::is_lvalue_reference_v<R>) {
      return FromLvalue(std::forward<F>(produce)());
    } else {
      return FromRvalue(std::forward<F>(produce)());
    }
  }

  static const std::shared_ptr<void>& Owner(const Object& object) noexcept { return object.owner_; }
  // TakeOwner: moves the owner out of `object`, which then owns nothing.
  static std::shared_ptr<void> TakeOwner(Object& object) noexcept { return std::move(object.owner_); }
  // IsInline: the object is a small value kept inside the handle itself, so
  // its address is good only as long as that handle.
  static bool IsInline(const Object& object) noexcept { return object.IsInline(); }
  // InlineCopy: shared storage holding a copy of the small value that
  // `object` keeps inside itself, for an address that outlives the handle.
  static std::shared_ptr<void> InlineCopy(const Object& object) {
    struct alignas(8) Bytes {
      unsigned char data[Object::kInlineSize];
    };
    auto copy = std::make_shared<Bytes>();
    std::memcpy(copy->data, object.inline_, Object::kInlineSize);
    return copy;
  }
  // Rebuild: an Object from the parts of one, at the complete object.
  static Object Rebuild(std::shared_ptr<void> owner, void* address, const Type* type, bool reference) {
    Object object;
    object.owner_ = std::move(owner);
    object.address_ = address;
    object.type_ = type;
    object.viewAddress_ = address;
    object.viewType_ = type;
    object.reference_ = reference;
    return object;
  }
  static void* ViewAddress(const Object& object) noexcept { return object.viewAddress_; }
  static const Type* ViewType(const Object& object) noexcept { return object.viewType_; }
  static void* MutableAddress(const Object& object) noexcept { return object.address_; }
};

// Converts an Object argument to what a parameter of type P binds to.
template <class P>
decltype(auto) ArgumentAs(const Object& argument) {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<D, Object>) {
    return (argument);
  } else if constexpr (IsSharedPtr<D>::value) {
    return argument.Share<std::remove_cv_t<typename D::element_type>>();
  } else if constexpr (std::is_same_v<D, const char*>) {
    return argument.IsNull() ? static_cast<const char*>(nullptr) : argument.As<std::string>().c_str();
  } else if constexpr (std::is_pointer_v<D>) {
    using X = std::remove_cv_t<std::remove_pointer_t<D>>;
    return argument.IsNull() ? static_cast<X*>(nullptr) : const_cast<X*>(&argument.As<X>());
  } else if constexpr (IsOptional<D>::value) {
    return argument.IsNull() ? D() : D(argument.As<typename D::value_type>());
  } else if constexpr (std::is_rvalue_reference_v<P> || (!std::is_reference_v<P> && !std::is_copy_constructible_v<D>)) {
    static_assert(std::is_copy_constructible_v<D>, "a parameter taken by rvalue must be copyable from the argument");
    return D(argument.As<D>());
  } else {
    return const_cast<D&>(argument.As<D>());
  }
}

// ArgumentFits: whether `argument` can be passed to `parameter`.
VALDRA_TOOLKIT_EXPORT bool ArgumentFits(const ParameterInfo& parameter, const Object& argument);
// ArgumentList: "Shop.NotFoundError, std.string", "null" for a null argument.
VALDRA_TOOLKIT_EXPORT std::string ArgumentList(std::span<const Object> arguments);

template <class P>
ParameterInfo MakeParameter(int position) {
  using D = std::remove_cvref_t<P>;
  const bool acceptsNull =
      std::is_pointer_v<D> || IsSharedPtr<D>::value || IsOptional<D>::value || std::is_same_v<D, Object>;
  return ParameterInfo(Type::Of<D>(), position, acceptsNull);
}

template <class... Args, std::size_t... I>
std::vector<ParameterInfo> MakeParameters(std::index_sequence<I...>) {
  return {MakeParameter<Args>(static_cast<int>(I))...};
}

template <class... Args>
std::vector<ParameterInfo> MakeParameters() {
  return MakeParameters<Args...>(std::index_sequence_for<Args...>{});
}

// ---------------------------------------------------------------------------
// Enumeration of ranges.

template <class C, bool Keep = true>
class RangeEnumerator final : public Enumerator {
 public:
  using Range = typename RangeOf<C>::Range;

  // A small container held inside the handle `keep` is enumerated from the
  // enumerator's own copy of the handle, which lives as long as it does.
  RangeEnumerator(const Object& keep, Range& range)
      : keep_(Keep ? keep : Object()),
        range_(Keep && ObjectAccess::IsInline(keep_) ? static_cast<Range*>(ObjectAccess::MutableAddress(keep_))
                                                     : &range),
        current_(std::ranges::begin(*range_)),
        end_(std::ranges::end(*range_)) {}

  bool MoveNext() override {
    if (started_) {
      if (current_ == end_) return false;
      ++current_;
    }
    started_ = true;
    return current_ != end_;
  }

  Object Current() const override {
    if (!started_ || current_ == end_) {
      throw InvalidOperationException("Enumeration has not started or has already finished.", nullptr,
                                      SourceLocation::Unknown());
    }
    if constexpr (RangeOf<C>::YieldsReferences) {
      return ObjectAccess::FromLvalue(*current_);
    } else {
      return ObjectAccess::FromRvalue(static_cast<typename RangeOf<C>::Value>(*current_));
    }
  }

 private:
  Object keep_;
  Range* range_;
  std::ranges::iterator_t<Range> current_;
  std::ranges::sentinel_t<Range> end_;
  bool started_ = false;
};

// ---------------------------------------------------------------------------
// Member access: properties, methods, constructors.

class VALDRA_TOOLKIT_EXPORT PropertyAccessor {
 public:
  virtual ~PropertyAccessor();
  virtual Object Get(void* declaringObject) const = 0;
  virtual bool CanSet() const noexcept { return false; }
  virtual void Set(void* declaringObject, const Object& value) const;
};

class VALDRA_TOOLKIT_EXPORT MethodInvoker {
 public:
  virtual ~MethodInvoker();
  virtual Object Invoke(void* declaringObject, std::span<const Object> arguments) const = 0;
  // Calls: whether this invokes the function of type `functionType` at
  // `function` (a pointer to it); by identity, for a typed client call.
  virtual bool Calls(const std::type_info& functionType, const void* function) const noexcept {
    (void)functionType;
    (void)function;
    return false;
  }
};

class VALDRA_TOOLKIT_EXPORT ConstructorInvoker {
 public:
  virtual ~ConstructorInvoker();
  virtual Object Invoke(std::span<const Object> arguments) const = 0;
};

template <class F>
struct FunctionTraits;

#define VALDRA_FUNCTION_TRAITS_(qualifiers, isConst)                                  \
  template <class R, class C, class... A>                                             \
  struct FunctionTraits<R (C::*)(A...) qualifiers> {                                  \
    using Return = R;                                                                 \
    using Class = C;                                                                  \
    using Arguments = std::tuple<A...>;                                               \
    static constexpr bool IsMember = true;                                            \
    static constexpr bool IsConst = isConst;                                          \
    static constexpr std::size_t Arity = sizeof...(A);                                \
    static std::vector<ParameterInfo> Parameters() { return MakeParameters<A...>(); } \
  };
VALDRA_FUNCTION_TRAITS_(, false)
VALDRA_FUNCTION_TRAITS_(const, true)
VALDRA_FUNCTION_TRAITS_(noexcept, false)
VALDRA_FUNCTION_TRAITS_(const noexcept, true)
#undef VALDRA_FUNCTION_TRAITS_

template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Return = R;
  using Class = void;
  using Arguments = std::tuple<A...>;
  static constexpr bool IsMember = false;
  static constexpr bool IsConst = false;
  static constexpr std::size_t Arity = sizeof...(A);
  static std::vector<ParameterInfo> Parameters() { return MakeParameters<A...>(); }
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};

template <class F>
concept Function = requires {
  typename FunctionTraits<F>::Return;
};

template <class M>
struct MemberObjectTraits;
template <class M, class C>
struct MemberObjectTraits<M C::*> {
  using Member = M;
  using Class = C;
};

// Calls a function; a member function on the `Target` object it is given
// (the declared type, which may be derived from the function's class).
template <class F, class Target = typename FunctionTraits<F>::Class>
class FunctionInvoker final : public MethodInvoker {
 public:
  explicit FunctionInvoker(F function) : function_(function) {}

  Object Invoke(void* declaringObject, std::span<const Object> arguments) const override {
    using Traits = FunctionTraits<F>;
    return Call(declaringObject, arguments, std::make_index_sequence<Traits::Arity>{});
  }

  bool Calls(const std::type_info& functionType, const void* function) const noexcept override {
    if constexpr (std::equality_comparable<F>) {
      return functionType == typeid(F) && *static_cast<const F*>(function) == function_;
    } else {
      return false;
    }
  }

 private:
  template <std::size_t... I>
  Object Call(void* declaringObject, [[maybe_unused]] std::span<const Object> arguments,
              std::index_sequence<I...>) const {
    using Traits = FunctionTraits<F>;
    using Arguments = typename Traits::Arguments;
    return ObjectAccess::FromResult<typename Traits::Return>([&]() -> decltype(auto) {
      if constexpr (Traits::IsMember) {
        auto& target = *static_cast<Target*>(declaringObject);
        return std::invoke(function_, target, ArgumentAs<std::tuple_element_t<I, Arguments>>(arguments[I])...);
      } else {
        (void)declaringObject;
        return std::invoke(function_, ArgumentAs<std::tuple_element_t<I, Arguments>>(arguments[I])...);
      }
    });
  }

  F function_;
};

// A data member as a property. The class depends on the member's type M
// alone, so that members of one type share it whatever class holds them;
// each class and member adds only the small function that finds the
// member in an object.
template <class M>
class DataMemberAccessor final : public PropertyAccessor {
 public:
  // For: the accessor of `member`, a data member of Target (or of a base of it).
  template <class Target, class MemberPointer>
  static std::unique_ptr<PropertyAccessor> For(MemberPointer member) {
    static_assert(std::is_trivially_copyable_v<MemberPointer> && sizeof(MemberPointer) <= kMemberSize);
    return std::unique_ptr<PropertyAccessor>(
        new DataMemberAccessor(&Locate<Target, MemberPointer>, &member, sizeof(MemberPointer)));
  }

  Object Get(void* declaringObject) const override {
    return ObjectAccess::FromLvalue(*locate_(declaringObject, member_));
  }
  bool CanSet() const noexcept override { return Settable; }
  void Set(void* declaringObject, const Object& value) const override {
    if constexpr (Settable) {
      *locate_(declaringObject, member_) = ArgumentAs<const M&>(value);
    } else {
      PropertyAccessor::Set(declaringObject, value);
    }
  }

 private:
  using Locator = M* (*)(void* declaringObject, const void* member);
  static constexpr std::size_t kMemberSize = 2 * sizeof(void*);
  static constexpr bool Settable = !std::is_const_v<M> && std::is_copy_assignable_v<M> && !std::is_array_v<M>;

  DataMemberAccessor(Locator locate, const void* member, std::size_t size) noexcept : locate_(locate) {
    std::memcpy(member_, member, size);
  }

  template <class Target, class MemberPointer>
  static M* Locate(void* declaringObject, const void* member) {
    MemberPointer pointer;
    std::memcpy(&pointer, member, sizeof pointer);
    return std::addressof(static_cast<Target*>(declaringObject)->*pointer);
  }

  Locator locate_;
  alignas(std::max_align_t) unsigned char member_[kMemberSize];
};

template <class F, class Target = typename FunctionTraits<F>::Class>
class GetterAccessor final : public PropertyAccessor {
 public:
  explicit GetterAccessor(F getter) : getter_(getter) {}

  Object Get(void* declaringObject) const override {
    using Traits = FunctionTraits<F>;
    return ObjectAccess::FromResult<typename Traits::Return>([&]() -> decltype(auto) {
      if constexpr (Traits::IsMember) {
        return std::invoke(getter_, *static_cast<Target*>(declaringObject));
      } else {
        return std::invoke(getter_);
      }
    });
  }

 private:
  F getter_;
};

// A constructor through two functions of the constructed type: `make`
// builds the object from the arguments, converted as a call's are, and
// `destroy` deletes it. One class serves every type, so that a type adds
// only those two small functions, not an invoker class, a shared_ptr
// control block and their virtual tables.
class VALDRA_TOOLKIT_EXPORT ErasedConstructor final : public ConstructorInvoker {
 public:
  using Make = void* (*)(std::span<const Object> arguments);
  using Destroy = void (*)(void* object) noexcept;

  ErasedConstructor(const Type& type, Make make, Destroy destroy) noexcept
      : type_(&type), make_(make), destroy_(destroy) {}
  Object Invoke(std::span<const Object> arguments) const override;

 private:
  const Type* type_;
  Make make_;
  Destroy destroy_;
};

// Construction<T, Args...>: the functions of an ErasedConstructor of T
// taking Args. An exception is made, not raised, so it is built inside an
// ActivationScope.
template <class T, class... Args>
struct Construction {
  static void* Make(std::span<const Object> arguments) {
    return MakeFrom(arguments, std::index_sequence_for<Args...>{});
  }
  static void Destroy(void* object) noexcept { delete static_cast<T*>(object); }
  static std::unique_ptr<ConstructorInvoker> Invoker(const Type& type) {
    return std::make_unique<ErasedConstructor>(type, &Make, &Destroy);
  }

 private:
  template <std::size_t... I>
  static void* MakeFrom([[maybe_unused]] std::span<const Object> arguments, std::index_sequence<I...>) {
    if constexpr (std::is_base_of_v<Exception, T>) {
      Platform::internal::ActivationScope scope;
      return new T(ArgumentAs<Args>(arguments[I])...);
    } else {
      return new T(ArgumentAs<Args>(arguments[I])...);
    }
  }
};

template <class T, class Factory, class... Args>
class FactoryConstructor final : public ConstructorInvoker {
 public:
  explicit FactoryConstructor(Factory factory) : factory_(std::move(factory)) {}

  Object Invoke(std::span<const Object> arguments) const override {
    return Build(arguments, std::index_sequence_for<Args...>{});
  }

 private:
  template <std::size_t... I>
  Object Build([[maybe_unused]] std::span<const Object> arguments, std::index_sequence<I...>) const {
    std::optional<Platform::internal::ActivationScope> scope;
    if constexpr (std::is_base_of_v<Exception, T>) scope.emplace();
    auto made = std::invoke(factory_, ArgumentAs<Args>(arguments[I])...);
    scope.reset();
    using Made = decltype(made);
    if constexpr (IsSharedPtr<Made>::value || IsUniquePtr<Made>::value) {
      if (!made) return Object();
      return ObjectAccess::Owning(std::shared_ptr<T>(std::move(made)), false);
    } else {
      return ObjectAccess::Owning(std::make_shared<T>(std::move(made)), false);
    }
  }

  Factory factory_;
};

// The Count of a sized range.
template <class T>
class CountAccessor final : public PropertyAccessor {
 public:
  Object Get(void* declaringObject) const override {
    auto& range = *static_cast<typename RangeOf<T>::Range*>(declaringObject);
    return ObjectAccess::FromRvalue(static_cast<std::size_t>(std::ranges::size(range)));
  }
};

// A property's getter, as a method.
class VALDRA_TOOLKIT_EXPORT AccessorInvoker final : public MethodInvoker {
 public:
  explicit AccessorInvoker(const PropertyAccessor& accessor) : accessor_(&accessor) {}
  Object Invoke(void* declaringObject, std::span<const Object>) const override {
    return accessor_->Get(declaringObject);
  }

 private:
  const PropertyAccessor* accessor_;
};

// ---------------------------------------------------------------------------
// Privileged access to descriptors for the builders and declarations.

struct VALDRA_TOOLKIT_EXPORT TypeAccess {
  static void SetDeclared(Type& type) { type.declared_.store(true, std::memory_order_release); }
  static void SetInterface(Type& type) { type.isInterface_.store(true, std::memory_order_relaxed); }
  static void SetPending(Type& type, void (*declare)()) {
    type.pendingDeclaration_.store(declare, std::memory_order_release);
  }

  static void AddBase(Type& type, const Type& base, void* (*upcast)(void*));

  // Changed: a declaration changed `type`: the member views of it and of
  // every type derived from it are stale (those of other types are not).
  // Under the registry lock.
  static void Changed(const Type& type);

  static void AddAttribute(MemberInfo& member, Object attribute) { member.attributes_.push_back(std::move(attribute)); }

  // AddProperty: a property read through `accessor` (null for one without
  // a plain getter); its getter method is made from the accessor unless
  // `getter` is given (an indexer) or the property has no public getter.
  static PropertyInfo& AddProperty(Type& type, std::string name, const Type& propertyType, bool isReference,
                                   std::unique_ptr<PropertyAccessor> accessor, bool isStatic,
                                   std::unique_ptr<MethodInfo> getter = nullptr,
                                   std::unique_ptr<MethodInfo> setter = nullptr, bool hasGetter = true);

  static std::unique_ptr<MethodInfo> MakeMethod(std::string name, const Type& declaringType, const Type* returnType,
                                                bool isStatic, std::vector<ParameterInfo> parameters,
                                                std::unique_ptr<MethodInvoker> invoker) {
    return std::unique_ptr<MethodInfo>(new MethodInfo(std::move(name), declaringType, returnType, isStatic,
                                                      std::move(parameters), std::move(invoker)));
  }

  static MethodInfo& AddMethod(Type& type, std::unique_ptr<MethodInfo> method);

  // A constructor with the same parameter types replaces the earlier one, so
  // a declaration overrides the constructors that exist without one.
  static ConstructorInfo& AddConstructor(Type& type, std::vector<ParameterInfo> parameters,
                                         std::unique_ptr<ConstructorInvoker> invoker);

  static bool SameParameters(const ConstructorInfo& a, const ConstructorInfo& b) {
    if (a.parameters_.size() != b.parameters_.size()) return false;
    for (std::size_t i = 0; i < a.parameters_.size(); ++i) {
      if (&a.parameters_[i].ParameterType() != &b.parameters_[i].ParameterType()) return false;
    }
    return true;
  }

  static void AddEnumMember(Type& type, std::string name, std::int64_t value);

  static void SetParameterNames(MethodInfo& method, const std::vector<std::string>& names);

  static void SetSetter(PropertyInfo& property, std::unique_ptr<MethodInfo> setter) {
    property.setter_ = std::move(setter);
  }

  // AddGenericInstance: `instance` is `definition` over `arguments`, for
  // MakeGenericType.
  static void AddGenericInstance(const Type& definition, std::vector<const Type*> arguments, const Type& instance);

  // Publish: makes `traits` the traits of `type`, whole.
  static void Publish(Type& type, Type::Traits traits);

  static const TypeOperations* Operations(const Type& type) noexcept { return type.GetTraits().operations; }

  template <class T>
  static Type::Traits TraitsOf();

  template <class T>
  static void Build(Type& type);

  template <template <class...> class G>
  static void BuildDefinition(Type& type);

  static void SetName(Type& type, std::string fullName);
};

// BuildableSequence: a std::vector whose elements are values, std::optional
// or std::shared_ptr (not raw or unique pointers, which an element read
// from the wire could not own; not bool, whose vector has no references).
template <class T>
struct BuildableSequence : std::false_type {};
template <class E, class A>
requires(!std::is_pointer_v<E> && !IsUniquePtr<E>::value && std::is_copy_constructible_v<E> &&
         !std::is_same_v<E, bool>) struct BuildableSequence<std::vector<E, A>> : std::true_type {
};

// BuildableMap: a map with unique keys (insert_or_assign; not a multimap)
// whose keys and values are copyable values, std::optional or
// std::shared_ptr, as BuildableSequence's elements.
template <class T>
concept BuildableMapElement = !std::is_pointer_v<T> && !IsUniquePtr<T>::value && std::is_copy_constructible_v<T>;
template <class T>
concept BuildableMap = requires(T& map, const typename T::key_type& key, const typename T::mapped_type& value) {
  map.insert_or_assign(key, value);
} && BuildableMapElement<typename T::key_type> && BuildableMapElement<typename T::mapped_type>;

template <class T>
struct OperationsOf {
  static bool Equals(const void* a, const void* b) {
    const T& left = *static_cast<const T*>(a);
    const T& right = *static_cast<const T*>(b);
    if constexpr (std::is_floating_point_v<T>) {
      // As .NET's Double.Equals: NaN equals NaN.
      return left == right || (left != left && right != right);
    } else {
      return static_cast<bool>(left == right);
    }
  }
  static std::string ToText(const void* value) { return ValueText(*static_cast<const T*>(value)); }
  static std::unique_ptr<Enumerator> Enumerate(const Object& container) {
    using Range = typename RangeOf<T>::Range;
    auto& range = *static_cast<Range*>(ObjectAccess::MutableAddress(container));
    return std::make_unique<RangeEnumerator<T>>(container, range);
  }
  static Enumerator* EnumerateAt(const Object& container, void* storage) {
    using Range = typename RangeOf<T>::Range;
    auto& range = *static_cast<Range*>(ObjectAccess::MutableAddress(container));
    return ::new (storage) RangeEnumerator<T, false>(container, range);
  }
  static bool SimpleElementsEqual(const void* a, const void* b) {
    using Range = typename RangeOf<T>::Range;
    auto& left = *static_cast<Range*>(const_cast<void*>(a));
    auto& right = *static_cast<Range*>(const_cast<void*>(b));
    auto l = std::ranges::begin(left);
    auto r = std::ranges::begin(right);
    const auto lEnd = std::ranges::end(left);
    const auto rEnd = std::ranges::end(right);
    for (; l != lEnd && r != rEnd; ++l, ++r) {
      if (!(*l == *r)) return false;
    }
    return l == lEnd && r == rEnd;
  }
  static constexpr bool HasSimpleElements() {
    if constexpr (Enumerable<T>) {
      using E = std::remove_cvref_t<
          std::conditional_t<RangeOf<T>::YieldsReferences, typename RangeOf<T>::Reference, typename RangeOf<T>::Value>>;
      return (std::is_arithmetic_v<E> || std::is_enum_v<E> || std::is_same_v<E, std::string> ||
              std::is_same_v<E, std::string_view> || IsTimePoint<E>::value || IsDuration<E>::value) &&
             HasEquality<E>();
    } else {
      return false;
    }
  }

  static std::int64_t EnumToInt64(const void* value) {
    return static_cast<std::int64_t>(*static_cast<const T*>(value));
  }
  static Object EnumFromInt64(std::int64_t value) {
    if constexpr (std::is_enum_v<T>) {
      return Object::Own(static_cast<T>(value));
    } else {
      return Object();
    }
  }
  static Object MakeSequence(std::span<const Object> elements) {
    if constexpr (BuildableSequence<T>::value) {
      using E = typename T::value_type;
      T sequence;
      sequence.reserve(elements.size());
      for (const Object& element : elements) {
        if constexpr (IsSharedPtr<E>::value || IsOptional<E>::value) {
          if (element.IsNull()) {
            sequence.push_back(E());
            continue;
          }
        }
        sequence.push_back(E(ArgumentAs<E>(element)));
      }
      return Object::Own(std::move(sequence));
    } else {
      return Object();
    }
  }

  // The element of a map: a null one stays null where the type holds null.
  template <class E>
  static E MapElement(const Object& element) {
    if constexpr (IsSharedPtr<E>::value || IsOptional<E>::value) {
      if (element.IsNull()) return E();
    }
    return E(ArgumentAs<E>(element));
  }
  static Object MakeMap(std::span<const Object> keys, std::span<const Object> values) {
    if constexpr (BuildableMap<T>) {
      using K = typename T::key_type;
      using V = typename T::mapped_type;
      T map;
      for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        if (!map.emplace(MapElement<K>(keys[i]), MapElement<V>(values[i])).second) {
          throw ArgumentException("The key '" + keys[i].ToString() + "' is given twice.", "keys",
                                  SourceLocation::Unknown());
        }
      }
      return Object::Own(std::move(map));
    } else {
      return Object();
    }
  }

  static constexpr TypeOperations Make() {
    TypeOperations operations;
    if constexpr (std::is_enum_v<T>) {
      operations.enumToInt64 = &EnumToInt64;
      operations.enumFromInt64 = &EnumFromInt64;
    }
    if constexpr (BuildableSequence<T>::value) operations.makeSequence = &MakeSequence;
    if constexpr (BuildableMap<T>) operations.makeMap = &MakeMap;
    if constexpr (HasEquality<T>()) operations.equals = &Equals;
    if constexpr (HasValueText<T>()) operations.toString = &ToText;
    if constexpr (Enumerable<T>) {
      operations.enumerate = &Enumerate;
      operations.enumerateAt = &EnumerateAt;
      operations.enumeratorSize = sizeof(RangeEnumerator<T, false>);
      if constexpr (HasSimpleElements()) operations.simpleElementsEqual = &SimpleElementsEqual;
    }
    return operations;
  }

  static inline constexpr TypeOperations value = Make();
};

template <class T>
std::string FullNameOf() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "std.string";
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return "std.string_view";
  } else if constexpr (std::is_same_v<T, std::chrono::system_clock::time_point>) {
    return "std.chrono.system_clock.time_point";
  } else if constexpr (std::is_same_v<T, std::chrono::steady_clock::time_point>) {
    return "std.chrono.steady_clock.time_point";
  } else if constexpr (std::is_same_v<T, std::chrono::nanoseconds>) {
    return "std.chrono.nanoseconds";
  } else if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
    return "std.chrono.microseconds";
  } else if constexpr (std::is_same_v<T, std::chrono::milliseconds>) {
    return "std.chrono.milliseconds";
  } else if constexpr (std::is_same_v<T, std::chrono::seconds>) {
    return "std.chrono.seconds";
  } else if constexpr (std::is_same_v<T, std::chrono::minutes>) {
    return "std.chrono.minutes";
  } else if constexpr (std::is_same_v<T, std::chrono::hours>) {
    return "std.chrono.hours";
  } else if constexpr (GenericOf<T>::value && !IsStringType<T>::value && !IsTimePoint<T>::value &&
                       !IsDuration<T>::value) {
    std::string name = GenericOf<T>::Definition().FullName();
    name.erase(name.size() - 2);  // the definition's "<>"
    name += '<';
    bool first = true;
    for (const std::string& argument : GenericOf<T>::ArgumentNames()) {
      if (TypeNames::IsDefaultArgument(argument)) continue;
      if (!first) name += ", ";
      name += argument;
      first = false;
    }
    name += '>';
    return name;
  } else {
    return TypeNames::FromTypeInfo(typeid(T));
  }
}

template <class T>
Type::Traits TypeAccess::TraitsOf() {
  constexpr bool isString = IsStringType<T>::value;
  constexpr bool isDateTime = IsTimePoint<T>::value || IsDuration<T>::value;
  constexpr bool isEnumerable = Enumerable<T>;
  constexpr bool isNullable = IsOptional<T>::value;
  Type::Traits traits;
  traits.isPrimitive = std::is_arithmetic_v<T>;
  traits.isEnum = std::is_enum_v<T>;
  traits.isString = isString;
  traits.isDateTime = isDateTime;
  traits.isEnumerable = isEnumerable;
  traits.isNullable = isNullable;
  traits.isClassType = std::is_class_v<T> || std::is_union_v<T>;
  traits.isPolymorphic = std::is_polymorphic_v<T>;
  traits.isAbstract = std::is_abstract_v<T>;
  traits.isValueType =
      std::is_arithmetic_v<T> || std::is_enum_v<T> || isDateTime || isNullable ||
      ((std::is_class_v<T> || std::is_union_v<T>)&&!std::is_polymorphic_v<T> && !isString && !isEnumerable);
  traits.operations = &OperationsOf<T>::value;
  return traits;
}

template <class T>
void TypeAccess::Build(Type& type) {
  // Marked first: building may name this type again (a recursive type).
  type.traitsKnown_ = true;
  SetName(type, FullNameOf<T>());

  Type::Traits traits = TraitsOf<T>();
  if constexpr (Enumerable<T>) {
    traits.elementType = &Type::Of<typename RangeOf<T>::Element>();
  } else if constexpr (IsOptional<T>::value) {
    traits.elementType = &Type::Of<typename T::value_type>();
  } else if constexpr (std::is_enum_v<T>) {
    traits.elementType = &Type::Of<std::underlying_type_t<T>>();
  }
  constexpr bool isGeneric =
      GenericOf<T>::value && !IsStringType<T>::value && !IsTimePoint<T>::value && !IsDuration<T>::value;
  if constexpr (isGeneric) {
    traits.isGenericType = true;
    traits.genericDefinition = &GenericOf<T>::Definition();
    traits.genericArguments = GenericOf<T>::Arguments();
  }
  // Published whole: a descriptor made from typeid earlier is being read.
  Publish(type, traits);
  if constexpr (isGeneric) AddGenericInstance(*traits.genericDefinition, traits.genericArguments, type);

  // Built-in members.
  bool builtIn = !std::is_class_v<T> || IsStringType<T>::value || IsTimePoint<T>::value || IsDuration<T>::value ||
                 IsOptional<T>::value || IsPair<T>::value || Enumerable<T>;
  if constexpr (Enumerable<T>) {
    if constexpr (std::ranges::sized_range<typename RangeOf<T>::Range>) {
      AddProperty(type, "Count", Type::Of<std::size_t>(), false, std::make_unique<CountAccessor<T>>(), false);
    }
  }
  if constexpr (IsPair<T>::value) {
    using First = typename T::first_type;
    using Second = typename T::second_type;
    AddProperty(type, "first", Type::Of<First>(), IsPointerLike<std::remove_cv_t<First>>,
                DataMemberAccessor<First>::template For<T>(&T::first), false);
    AddProperty(type, "second", Type::Of<Second>(), IsPointerLike<std::remove_cv_t<Second>>,
                DataMemberAccessor<Second>::template For<T>(&T::second), false);
  }

  // Constructors that exist without declaration.
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> && !std::is_array_v<T>) {
    AddConstructor(type, {}, Construction<T>::Invoker(type));
  }
  if constexpr (std::is_base_of_v<Exception, T> && !std::is_abstract_v<T> && std::is_constructible_v<T, std::string>) {
    AddConstructor(type, MakeParameters<std::string>(), Construction<T, std::string>::Invoker(type));
  }

  // A class may describe itself: `static void DeclareType(TypeDeclaration<Self>&)`.
  if constexpr (requires(TypeDeclaration<T> & declaration) { T::DeclareType(declaration); }) {
    SetPending(
        type, +[] {
          TypeDeclaration<T> declaration(const_cast<Type&>(Type::Of<T>()));
          T::DeclareType(declaration);
        });
    builtIn = true;
  }
  if (builtIn) SetDeclared(type);
}

template <template <class...> class G>
void TypeAccess::BuildDefinition(Type& type) {
  type.traitsKnown_ = true;
  Type::Traits traits;
  traits.isGenericType = true;
  traits.isGenericDefinition = true;
  traits.isClassType = true;
  Publish(type, std::move(traits));
  SetName(type, TypeNames::GenericDefinition(typeid(GenericDefinitionTag<G>)) + "<>");
  SetDeclared(type);
}

template <template <class...> class G, class... A>
const Type& GenericOf<G<A...>>::Definition() {
  return Type::OfGenericDefinition<G>();
}

template <template <class...> class G, class... A>
std::vector<const Type*> GenericOf<G<A...>>::Arguments() {
  return {&Type::Of<A>()...};
}

// The name of a type argument: pointers stay visible, so that instances over
// a type and over a pointer to it have different names.
template <class A>
std::string ArgumentName() {
  using D = std::remove_cv_t<A>;
  if constexpr (IsSharedPtr<D>::value) {
    return "std.shared_ptr<" + ArgumentName<typename D::element_type>() + ">";
  } else if constexpr (IsUniquePtr<D>::value) {
    return "std.unique_ptr<" + ArgumentName<typename D::element_type>() + ">";
  } else if constexpr (std::is_pointer_v<D> && !IsCText<D>) {
    return ArgumentName<std::remove_pointer_t<D>>() + "*";
  } else if constexpr (std::is_reference_v<D>) {
    return ArgumentName<std::remove_reference_t<D>>();
  } else {
    return Type::Of<D>().FullName();
  }
}

template <template <class...> class G, class... A>
std::vector<std::string> GenericOf<G<A...>>::ArgumentNames() {
  return {ArgumentName<A>()...};
}

}  // namespace internal

// ---------------------------------------------------------------------------
// Type

namespace internal {

// What Type::Of, GetType and MemberInfo::GetCustomAttributes forward to;
// the light headers declare these and leave them incomplete.
template <class T>
struct TypeOf {
  static const Type& Get() {
    using C = Canonical<T>;
    if constexpr (!std::is_same_v<C, T>) {
      return TypeOf<C>::Get();
    } else {
      static_assert(!std::is_void_v<T> && !std::is_function_v<T>, "void and function types have no descriptor");
      // Constant-initialised, so no guard: building a descriptor may name
      // other types (and, for recursive types, this one) without re-entering
      // a static initialisation.
      static std::atomic<const Type*> cache{nullptr};
      if (const Type* known = cache.load(std::memory_order_acquire)) return *known;
      const Type& type = TypeRegistry::Instance().Obtain(typeid(T), &TypeAccess::Build<T>);
      cache.store(&type, std::memory_order_release);
      return type;
    }
  }
};

template <class T>
struct RunTimeTypeOf {
  static const Type& Get(const T& value) {
    using D = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<D, Object>) {
      return value.GetType();
    } else if constexpr (IsPointerLike<D>) {
      if (!value) throw ArgumentNullException("value", "A null pointer has no run-time type.");
      return GetType(*value);
    } else if constexpr (std::is_polymorphic_v<D>) {
      const std::type_info& dynamicType = typeid(value);
      if (dynamicType == typeid(D)) return TypeOf<D>::Get();
      return Type::FromTypeInfo(dynamicType);
    } else {
      return TypeOf<D>::Get();
    }
  }
};

template <class A>
struct AttributesOf {
  // The attributes among `attributes` that are an A (or a declared subclass).
  static std::vector<std::shared_ptr<const A>> Get(const std::vector<Object>& attributes) {
    std::vector<std::shared_ptr<const A>> found;
    const Type& kind = TypeOf<A>::Get();
    for (const Object& attribute : attributes) {
      if (attribute.AddressAs(kind) != nullptr) found.push_back(attribute.Share<const A>());
    }
    return found;
  }
};

template <template <class...> class G>
struct GenericDefinitionOf {
  static const Type& Get() {
    static std::atomic<const Type*> cache{nullptr};
    if (const Type* known = cache.load(std::memory_order_acquire)) return *known;
    const Type& type =
        TypeRegistry::Instance().Obtain(typeid(GenericDefinitionTag<G>), &TypeAccess::BuildDefinition<G>);
    cache.store(&type, std::memory_order_release);
    return type;
  }
};

}  // namespace internal

// ---------------------------------------------------------------------------
// PropertyInfo

inline Object PropertyInfo::GetValueAt(void* declaringObject) const {
  if (accessor_ == nullptr) return GetValue(Object());
  return accessor_->Get(declaringObject);
}

// ---------------------------------------------------------------------------
// Object

template <class T>
requires(!std::is_same_v<std::remove_cvref_t<T>, Object>) Object::Object(T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, std::nullptr_t>) {
    // null
  } else if constexpr (std::is_lvalue_reference_v<T> && internal::IsSharedPtr<D>::value) {
    *this = internal::ObjectAccess::FromRvalue(D(value));
  } else if constexpr (std::is_lvalue_reference_v<T>) {
    *this = internal::ObjectAccess::FromLvalue(value);
  } else {
    *this = internal::ObjectAccess::FromRvalue(std::move(value));
  }
}

template <class T>
Object Object::Ref(T& value) {
  return internal::ObjectAccess::FromLvalue(value);
}

template <class T>
Object Object::Own(T value) {
  return internal::ObjectAccess::FromRvalue(std::move(value));
}

template <class T>
Object Object::FromShared(std::shared_ptr<T> object) {
  return internal::ObjectAccess::FromRvalue(std::move(object));
}

template <class T>
const T* Object::TryAs() const noexcept {
  using D = std::remove_cv_t<T>;
  if (type_ == nullptr) return nullptr;
  const Type& target = Type::Of<D>();
  if (&target == viewType_) return static_cast<const T*>(viewAddress_);
  if (&target == type_) return static_cast<const T*>(address_);
  try {
    return static_cast<const T*>(AddressAs(target));
  } catch (...) {
    return nullptr;
  }
}

template <class T>
const T& Object::As() const {
  using D = std::remove_cv_t<T>;
  if (type_ == nullptr) {
    throw InvalidOperationException("The object is null, so it is no '" + Type::Of<D>().FullName() + "'.", nullptr,
                                    SourceLocation::Unknown());
  }
  const Type& target = Type::Of<D>();
  if (&target == viewType_) return *static_cast<const T*>(viewAddress_);
  if (&target == type_) return *static_cast<const T*>(address_);
  if (void* address = AddressAs(target)) return *static_cast<const T*>(address);
  throw InvalidCastException("An object of type '" + type_->FullName() + "' is no '" + target.FullName() + "'.",
                             nullptr, SourceLocation::Unknown());
}

template <class T>
std::shared_ptr<T> Object::Share() const {
  if (type_ == nullptr) return nullptr;
  T* address = const_cast<T*>(&As<std::remove_cv_t<T>>());
  if (IsInline()) {
    // Only small trivially copyable values live inline; an abstract or
    // non-copyable T can never name one.
    if constexpr (std::is_copy_constructible_v<std::remove_cv_t<T>> && !std::is_abstract_v<std::remove_cv_t<T>>) {
      return std::make_shared<std::remove_cv_t<T>>(*address);
    }
  }
  return std::shared_ptr<T>(owner_, address);
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
