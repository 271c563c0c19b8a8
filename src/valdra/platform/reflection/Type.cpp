/*
 * Keeps the run-time descriptors of types and answers questions about their names, bases, members
 * and generic instances. Declarations fill a type's Store through TypeAccess; readers get member
 * lists from an immutable snapshot, a Views, that GetViews builds from the store and the bases'
 * own lists. TypeAccess::Changed raises the version of a type and of everything derived from it,
 * and a snapshot with an older version is rebuilt on the next read. Reads of a current snapshot
 * take no lock, while building one and running a pending declaration hold the registry's mutex.
 * That mutex must be recursive, since these steps nest on one thread.
 */
#include "valdra/platform/reflection/Type.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/FunctionSignature.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/internal/TypeNames.h"
#include "valdra/platform/reflection/internal/TypeRegistry.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

// Names, traits, members and views are held through unique_ptr so that growing a vector moves only
// the pointers: addresses already given to readers stay good. Published names, traits and views
// are only added to, and are freed together with the type.
struct Type::Store {
  std::vector<std::unique_ptr<const std::string>> names;
  std::vector<std::unique_ptr<const std::string>> memberNames;
  std::vector<std::unique_ptr<const Traits>> traits;
  std::map<std::vector<const Type*>, const Type*> genericInstances;
  std::vector<Base> bases;
  std::vector<std::pair<std::string, std::int64_t>> enumMembers;
  std::vector<std::unique_ptr<PropertyInfo>> properties;
  std::vector<std::unique_ptr<MethodInfo>> methods;
  std::vector<std::unique_ptr<ConstructorInfo>> constructors;
  std::vector<std::unique_ptr<const Views>> retiredViews;
  // The types that list this one among their bases.
  std::vector<const Type*> derived;
};

// The member lists as callers see them, built from the declarations of the
// type and its bases. Rebuilt when a declaration changed the type or a base
// since; a view once handed out is kept, so references to it stay valid,
// and a rebuild that finds the same members keeps the old view instead of
// retiring it.
struct Type::Views {
  // The type's version and the registry's generation this view is valid
  // for; moved on (under the registry lock) when a rebuild finds it still
  // right.
  mutable std::atomic<std::uint64_t> version{0};
  // A view is current only while both numbers match; a move of either one makes it stale.
  mutable std::atomic<std::uint64_t> generation{0};
  const Type* baseType = nullptr;
  std::vector<const Type*> interfaces;
  std::vector<const PropertyInfo*> properties;
  std::vector<const MethodInfo*> methods;
  std::vector<const ConstructorInfo*> constructors;
  // The first property of each name, for types with many properties.
  std::unordered_map<std::string_view, const PropertyInfo*> propertyByName;

  // The name index is left out because it follows entirely from the property list.
  bool SameMembers(const Views& other) const {
    return baseType == other.baseType && interfaces == other.interfaces && properties == other.properties &&
           methods == other.methods && constructors == other.constructors;
  }
  bool ValidFor(const Type& type, std::uint64_t registryGeneration) const noexcept {
    return version.load(std::memory_order_acquire) == type.version_.load(std::memory_order_acquire) &&
           generation.load(std::memory_order_acquire) == registryGeneration;
  }
};

namespace {

// Fewer properties than this are found faster by a scan than by hashing.
constexpr std::size_t kIndexedProperties = 8;

void AddInterfaces(const Type& type, std::vector<const Type*>& interfaces);

// The interface itself goes before those it inherits. For a class declaring IA and IB, which both
// inherit IRoot, the result is IA, IRoot, IB: the second IRoot is found and skipped.
void AddInterface(const Type& interface, std::vector<const Type*>& interfaces) {
  if (std::find(interfaces.begin(), interfaces.end(), &interface) == interfaces.end()) {
    interfaces.push_back(&interface);
  }
  AddInterfaces(interface, interfaces);
}

// The direct interfaces of `type` with what they inherit, then its base's.
void AddInterfaces(const Type& type, std::vector<const Type*>& interfaces) {
  for (const Type* interface : type.GetInterfaces()) {
    if (std::find(interfaces.begin(), interfaces.end(), interface) == interfaces.end()) interfaces.push_back(interface);
  }
}

}  // namespace

// The base class takes the last name component from fullName before the body moves the string
// away. Relaxed stores are enough, as no other thread can know the descriptor during construction.
Type::Type(const std::type_info& typeInfo, std::string fullName)
    : MemberInfo(internal::TypeNames::LastComponent(fullName)), typeInfo_(&typeInfo), store_(new Store) {
  store_->names.push_back(std::make_unique<const std::string>(std::move(fullName)));
  fullName_.store(store_->names.back().get(), std::memory_order_relaxed);
  store_->traits.push_back(std::make_unique<const Traits>());
  traits_.store(store_->traits.back().get(), std::memory_order_relaxed);
}

// The new traits are complete and owned by the store before the release store shows them to
// readers. The previous set stays in the store for threads that still hold a reference to it.
void Type::Publish(Traits traits) {
  store_->traits.push_back(std::make_unique<const Traits>(std::move(traits)));
  traits_.store(store_->traits.back().get(), std::memory_order_release);
}

void Type::Rename(std::string fullName) {
  store_->memberNames.push_back(std::make_unique<const std::string>(internal::TypeNames::LastComponent(fullName)));
  // The member name is handed over from the store's copy, not from a temporary, so it lives as
  // long as the type.
  SetMemberName(*store_->memberNames.back());
  store_->names.push_back(std::make_unique<const std::string>(std::move(fullName)));
  fullName_.store(store_->names.back().get(), std::memory_order_release);
}

Type::~Type() { delete store_; }

const Type& Type::FromTypeInfo(const std::type_info& typeInfo) {
  return internal::TypeRegistry::Instance().FromTypeInfo(typeInfo);
}

const Type* Type::GetType(std::string_view fullName) { return internal::TypeRegistry::Instance().Find(fullName); }

// For a member function Shop::OrderService::Place the scope is "Shop.OrderService", which is
// looked up as a FullName. A free function in namespace Shop gives "Shop", which names no type, so
// the result is null.
const Type* Type::DeclaringTypeOf(const SourceLocation& location) {
  if (!location.IsKnown()) return nullptr;
  const std::string scope = FunctionSignature::Parse(location.FunctionName()).DottedScope();
  if (scope.empty()) return nullptr;
  return GetType(scope);
}

bool Type::HasEqualityOperator() const noexcept {
  const internal::TypeOperations* operations = GetTraits().operations;
  return operations != nullptr && operations->equals != nullptr;
}

std::string Type::Namespace() const { return internal::TypeNames::Namespace(FullName()); }

const Type& Type::GetGenericTypeDefinition() const {
  const Traits& traits = GetTraits();
  // A definition is its own definition, so callers may pass either an instance or the open type.
  if (traits.isGenericDefinition) return *this;
  if (traits.genericDefinition == nullptr) {
    throw InvalidOperationException("The type '" + FullName() + "' is not a generic type.", nullptr,
                                    SourceLocation::Unknown());
  }
  return *traits.genericDefinition;
}

const Type& Type::MakeGenericType(std::span<const Type* const> typeArguments) const {
  if (!IsGenericTypeDefinition()) {
    throw InvalidOperationException("The type '" + FullName() + "' is not a generic type definition.", nullptr,
                                    SourceLocation::Unknown());
  }
  // Arguments are compared by descriptor address and in order, which works because each C++ type
  // has one descriptor. The same two arguments swapged make a different key.
  const std::vector<const Type*> key(typeArguments.begin(), typeArguments.end());
  {
    std::lock_guard lock(internal::TypeRegistry::Instance().Mutex());
    const auto found = store_->genericInstances.find(key);
    if (found != store_->genericInstances.end()) return *found->second;
  }
  std::string arguments;
  for (const Type* argument : key) {
    if (!arguments.empty()) arguments += ", ";
    arguments += argument != nullptr ? argument->FullName() : "(null)";
  }
  const std::string& fullName = FullName();
  // Drops the two closing characters of the definition's name, so that the message can put the
  // arguments between brackets of its own.
  const std::string open = fullName.substr(0, fullName.size() - 2);
  throw ArgumentException("The generic type '" + fullName + "' has no instance over (" + arguments +
                              ") in this program. C++ instantiates templates at compile time: name '" + open + "<" +
                              arguments + ">' through Type::Of where the argument type is declared.",
                          "typeArguments", SourceLocation::Unknown());
}

const Type& Type::MakeGenericType(const Type& typeArgument) const {
  const Type* const arguments[] = {&typeArgument};
  return MakeGenericType(arguments);
}

// Runs the declaration a class supplies for itself, on first need and at most once. Once it is
// done, the first load sees null and later calls return without the lock.
void Type::RunPendingDeclaration() const {
  if (pendingDeclaration_.load(std::memory_order_acquire) == nullptr) return;
  internal::TypeRegistry& registry = internal::TypeRegistry::Instance();
  // Other threads wait here until the declaration has run whole.
  std::lock_guard lock(registry.Mutex());
  // Read again under the lock, because another thread may have finished the declaration while this
  // one waited.
  void (*declare)() = pendingDeclaration_.load(std::memory_order_relaxed);
  // Running and the lock held: this thread is inside the declaration, which
  // asks its own type for its members and sees what it has declared so far.
  if (declare == nullptr || declaring_) return;
  declaring_ = true;
  // Declared after the lock, so its destructor runs while the lock is still held. The version is
  // raised before the pointer is cleared: a thread that sees null then also sees the new version,
  // and cannot accept a view built halfway through the declaration.
  struct Finish {
    const Type& type;
    internal::TypeRegistry& registry;
    // Also when the declaration throws: it is not run twice.
    ~Finish() {
      type.declaring_ = false;
      internal::TypeAccess::Changed(type);
      type.pendingDeclaration_.store(nullptr, std::memory_order_release);
    }
  } finish{*this, registry};
  declare();
}

// The pending declaration runs before the test, so a type is not reported as undeclared merely
// because nobody has asked for its members yet. The operation is a plural noun that completes the
// message, such as "properties".
void Type::RequireDeclared(const char* operation) const {
  RunPendingDeclaration();
  if (IsDeclared()) return;
  throw InvalidOperationException("The type '" + FullName() + "' has not been declared, so its " + operation +
                                      " are unknown. Declare it with VALDRA_TYPE or VALDRA_TYPE_DECLARATION "
                                      "(see valdra/platform/reflection/TypeDeclaration.h).",
                                  nullptr, SourceLocation::Unknown());
}

// Returns the current member snapshot, building it if needed. The check is made once without the
// lock and again under it, so threads that waited for the same rebuild use the result of the
// first.
const Type::Views& Type::GetViews() const {
  RunPendingDeclaration();
  internal::TypeRegistry& registry = internal::TypeRegistry::Instance();
  const Views* views = views_.load(std::memory_order_acquire);
  if (views != nullptr && views->ValidFor(*this, registry.Generation())) return *views;

  std::lock_guard lock(registry.Mutex());
  views = views_.load(std::memory_order_acquire);
  if (views != nullptr && views->ValidFor(*this, registry.Generation())) return *views;

  // Running the bases' pending declarations below may change this type's
  // version again: build until a whole build saw one version.
  while (true) {
    const std::uint64_t version = version_.load(std::memory_order_relaxed);
    const std::uint64_t generation = registry.Generation();
    std::unique_ptr<Views> built(BuildViews());
    // Suppose the build began at version 3 and a base's pending declaration raised it to 4: the
    // result is dropped and the next round starts from 4. That base has now been declared, so it
    // does not raise the version again.
    if (version != version_.load(std::memory_order_relaxed) || generation != registry.Generation()) continue;
    if (views != nullptr && views->SameMembers(*built)) {
      // Nothing that this type shows changed: the old view stays.
      views->version.store(version, std::memory_order_release);
      views->generation.store(generation, std::memory_order_release);
      return *views;
    }
    // Relaxed is enough for both numbers, since the release store of views_ below publishes them
    // with the rest.
    built->version.store(version, std::memory_order_relaxed);
    built->generation.store(generation, std::memory_order_relaxed);
    const Views* published = built.get();
    // The store takes ownership before the view is published. Despite its name, retiredViews
    // therefore holds the current view as well as the older ones.
    store_->retiredViews.push_back(std::move(built));
    views_.store(published, std::memory_order_release);
    return *published;
  }
}

// Bases are declared first, because a declaration can decide whether the base is an interface. The
// first base that is not one becomes BaseType. Its lists are read through its public getters, so a
// class base that was never declared makes the build throw InvalidOperationException.
Type::Views* Type::BuildViews() const {
  auto built = std::make_unique<Views>();
  for (const Base& base : store_->bases) {
    base.type->RunPendingDeclaration();
    if (!base.type->isInterface_.load(std::memory_order_relaxed)) {
      if (built->baseType == nullptr) built->baseType = base.type;
    }
  }
  for (const Base& base : store_->bases) {
    if (base.type->isInterface_.load(std::memory_order_relaxed)) AddInterface(*base.type, built->interfaces);
  }
  if (built->baseType != nullptr) AddInterfaces(*built->baseType, built->interfaces);

  // Own properties go in before inherited ones; GetProperty relies on this order to let a derived
  // property hide a base property of the same name.
  for (const auto& property : store_->properties) built->properties.push_back(property.get());
  if (built->baseType != nullptr) {
    for (const PropertyInfo* inherited : built->baseType->GetProperties()) built->properties.push_back(inherited);
  }
  for (const auto& method : store_->methods) built->methods.push_back(method.get());
  if (!isInterface_.load(std::memory_order_relaxed) && built->baseType != nullptr) {
    for (const MethodInfo* inherited : built->baseType->GetMethods()) built->methods.push_back(inherited);
  }
  // Constructors are not inherited, so only the type's own are listed.
  for (const auto& constructor : store_->constructors) built->constructors.push_back(constructor.get());
  if (built->properties.size() >= kIndexedProperties) {
    built->propertyByName.reserve(built->properties.size());
    for (const PropertyInfo* property : built->properties) {
      // try_emplace keeps the first entry of a name, matching what the scan in GetProperty would
      // find. The keys are string_views of the property names, so the properties must outlive the
      // view.
      built->propertyByName.try_emplace(property->Name(), property);
    }
  }
  return built.release();
}

const Type* Type::BaseType() const { return GetViews().baseType; }

// Follows base classes only; interfaces are left to IsAssignableFrom.
bool Type::IsSubclassOf(const Type& other) const {
  for (const Type* base = BaseType(); base != nullptr; base = base->BaseType()) {
    if (base == &other) return true;
  }
  return false;
}

bool Type::IsAssignableFrom(const Type& other) const {
  if (&other == this || other.IsSubclassOf(*this)) return true;
  // An undeclared type is answered with false here, since GetInterfaces would throw for it.
  // IsSubclassOf above has already run any pending declaration of the other type.
  if (!IsInterface() || !other.IsDeclared()) return false;
  const std::vector<const Type*>& interfaces = other.GetInterfaces();
  return std::find(interfaces.begin(), interfaces.end(), this) != interfaces.end();
}

const std::vector<const Type*>& Type::GetInterfaces() const {
  RequireDeclared("interfaces");
  return GetViews().interfaces;
}

const std::vector<const PropertyInfo*>& Type::GetProperties() const {
  RequireDeclared("properties");
  return GetViews().properties;
}

const PropertyInfo* Type::GetProperty(std::string_view name) const {
  RequireDeclared("properties");
  const Views& views = GetViews();
  // The index is filled only from 8 properties on, so an empty one means a short list to scan, not
  // a type without properties.
  if (!views.propertyByName.empty()) {
    const auto found = views.propertyByName.find(name);
    return found == views.propertyByName.end() ? nullptr : found->second;
  }
  for (const PropertyInfo* property : views.properties) {
    if (property->Name() == name) return property;
  }
  return nullptr;
}

const std::vector<const MethodInfo*>& Type::GetMethods() const {
  RequireDeclared("methods");
  return GetViews().methods;
}

// Unlike the other member lists this one does not require a declaration, because some constructors
// exist without one.
const std::vector<const ConstructorInfo*>& Type::GetConstructors() const { return GetViews().constructors; }

// Searches depth first through all declared bases, interfaces included, and adjusts the address at
// each step with that base's upcast. When several paths lead to the target, the earliest declared
// one decides the address.
void* Type::CastTo(void* object, const Type& target) const {
  if (object == nullptr) return nullptr;
  if (&target == this) return object;
  RunPendingDeclaration();
  for (const Base& base : store_->bases) {
    if (void* found = base.type->CastTo(base.upcast(object), target)) return found;
  }
  return nullptr;
}

std::vector<std::string> Type::GetEnumNames() const {
  std::vector<std::string> names;
  names.reserve(store_->enumMembers.size());
  for (const auto& member : store_->enumMembers) names.push_back(member.first);
  return names;
}

// When two names share a value, the one declared first is returned. With A = 1 and B = 1, the
// value 1 gives "A", while GetEnumValue finds 1 under either name.
const std::string* Type::GetEnumName(std::int64_t value) const noexcept {
  for (const auto& member : store_->enumMembers) {
    if (member.second == value) return &member.first;
  }
  return nullptr;
}

std::optional<std::int64_t> Type::GetEnumValue(std::string_view name) const noexcept {
  for (const auto& member : store_->enumMembers) {
    if (member.first == name) return member.second;
  }
  return std::nullopt;
}

// A class's own declaration may add attributes, so it has to run before the list is read.
const std::vector<Object>& Type::DeclaredAttributes() const {
  RunPendingDeclaration();
  return MemberInfo::DeclaredAttributes();
}

namespace internal {

void TypeAccess::AddBase(Type& type, const Type& base, void* (*upcast)(void*)) {
  // A base declared twice is kept once, with its first upcast, and gets only one link back to this
  // type.
  for (const Type::Base& existing : type.store_->bases) {
    if (existing.type == &base) return;
  }
  type.store_->bases.push_back({&base, upcast});
  std::lock_guard lock(TypeRegistry::Instance().Mutex());
  // This link back is what Changed follows to make the views of derived types stale.
  base.store_->derived.push_back(&type);
}

// Must follow changes to the member lists, as the Add functions here do not raise the version
// themselves; for a pending declaration, RunPendingDeclaration makes the call.
void TypeAccess::Changed(const Type& type) {
  std::lock_guard lock(TypeRegistry::Instance().Mutex());
  Type& changed = const_cast<Type&>(type);
  changed.version_.fetch_add(1, std::memory_order_acq_rel);
  if (changed.store_->derived.empty()) return;
  // Every derived type once, also one reached along several paths of
  // interfaces.
  std::vector<const Type*> pending(changed.store_->derived.begin(), changed.store_->derived.end());
  // Starting with the type itself keeps it from being raised twice. If IA and IB derive from a
  // changed IRoot and C from both, C is queued twice but raised once.
  std::unordered_set<const Type*> seen{&type};
  while (!pending.empty()) {
    const Type* current = pending.back();
    pending.pop_back();
    if (!seen.insert(current).second) continue;
    const_cast<Type*>(current)->version_.fetch_add(1, std::memory_order_acq_rel);
    for (const Type* derived : current->store_->derived) pending.push_back(derived);
  }
}

// No search for an equal name is made, since overloads are separate methods.
MethodInfo& TypeAccess::AddMethod(Type& type, std::unique_ptr<MethodInfo> method) {
  type.store_->methods.push_back(std::move(method));
  return *type.store_->methods.back();
}

ConstructorInfo& TypeAccess::AddConstructor(Type& type, std::vector<ParameterInfo> parameters,
                                            std::unique_ptr<ConstructorInvoker> invoker) {
  auto constructor =
      std::unique_ptr<ConstructorInfo>(new ConstructorInfo(type, std::move(parameters), std::move(invoker)));
  // A constructor with the same parameters takes the earlier one's place in the order, so a
  // declaration can override one that was already there without listing it twice.
  for (auto& existing : type.store_->constructors) {
    if (SameParameters(*existing, *constructor)) {
      existing = std::move(constructor);
      return *existing;
    }
  }
  type.store_->constructors.push_back(std::move(constructor));
  return *type.store_->constructors.back();
}

void TypeAccess::AddEnumMember(Type& type, std::string name, std::int64_t value) {
  type.store_->enumMembers.emplace_back(std::move(name), value);
}

void TypeAccess::AddGenericInstance(const Type& definition, std::vector<const Type*> arguments, const Type& instance) {
  std::lock_guard lock(TypeRegistry::Instance().Mutex());
  // emplace leaves an instance already registered for these arguments in place.
  const_cast<Type&>(definition).store_->genericInstances.emplace(std::move(arguments), &instance);
}

void TypeAccess::Publish(Type& type, Type::Traits traits) {
  std::lock_guard lock(TypeRegistry::Instance().Mutex());
  type.Publish(std::move(traits));
}

void TypeAccess::SetParameterNames(MethodInfo& method, const std::vector<std::string>& names) {
  // Checked before any name is written, so a failed call leaves the method as it was. Two
  // parameters declared with Parameters("id") throw, reporting 2 parameters and 1 name.
  if (names.size() != method.parameters_.size()) {
    throw ArgumentException("The method '" + method.Name() + "' of '" + method.DeclaringType().FullName() + "' has " +
                                std::to_string(method.parameters_.size()) + " parameter(s), but " +
                                std::to_string(names.size()) + " name(s) were declared.",
                            "names");
  }
  for (std::size_t i = 0; i < names.size(); ++i) method.parameters_[i].name_ = names[i];
}

// Goes through the registry, which finds types by FullName and takes care of the lock that
// Type::Rename needs.
void TypeAccess::SetName(Type& type, std::string fullName) {
  TypeRegistry::Instance().Rename(type, std::move(fullName));
}

PropertyInfo& TypeAccess::AddProperty(Type& type, std::string name, const Type& propertyType, bool isReference,
                                      std::unique_ptr<PropertyAccessor> accessor, bool isStatic,
                                      std::unique_ptr<MethodInfo> getter, std::unique_ptr<MethodInfo> setter,
                                      bool hasGetter) {
  auto property = std::unique_ptr<PropertyInfo>(new PropertyInfo(name, type, propertyType, isReference));
  // A property given only an accessor, such as a data member Id, gets a getter method "get_Id"
  // made from it. Without hasGetter it stays without one, and CanRead is false.
  if (getter == nullptr && hasGetter && accessor != nullptr) {
    getter = MakeMethod("get_" + name, type, &propertyType, isStatic, {}, std::make_unique<AccessorInvoker>(*accessor));
  }
  // Moving the unique_ptr leaves the accessor at its address, so the reference given to the
  // invoker above still holds. The property owns both and destroys the getter before the accessor.
  property->accessor_ = std::move(accessor);
  property->getter_ = std::move(getter);
  property->setter_ = std::move(setter);
  type.store_->properties.push_back(std::move(property));
  return *type.store_->properties.back();
}

}  // namespace internal

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
