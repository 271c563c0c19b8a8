#include "valdra/platform/reflection/internal/TypeRegistry.h"

#include <cstdint>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/reflection/internal/PlatformExceptionTypes.h"
#include "valdra/platform/reflection/internal/TypeNames.h"

namespace Valdra::Common::Toolkit::Platform::Reflection::internal {

TypeRegistry& TypeRegistry::Instance() {
  // Never destroyed: descriptors must outlive every static object that may
  // still name a type while the program ends. Made with the exception
  // family's declarations linked in.
  static TypeRegistry* const instance = (LinkPlatformExceptionTypes(), new TypeRegistry());
  return *instance;
}

Type& TypeRegistry::Create(const std::type_info& typeInfo) {
  auto type = std::unique_ptr<Type>(new Type(typeInfo, TypeNames::FromTypeInfo(typeInfo)));
  Type& created = *type;
  types_.emplace(std::type_index(typeInfo), std::move(type));
  Index(created);
  return created;
}

void TypeRegistry::Index(const Type& type) { byName_.emplace(type.FullName(), &type); }

Type& TypeRegistry::Obtain(const std::type_info& typeInfo, void (*build)(Type&)) {
  std::lock_guard lock(mutex_);
  const auto found = types_.find(std::type_index(typeInfo));
  Type& type = found != types_.end() ? *found->second : Create(typeInfo);
  if (!type.traitsKnown_) {
    build(type);
    // A descriptor made from typeid earlier may have cached member views.
    TypeAccess::Changed(type);
  }
  return type;
}

namespace {

// The descriptors this thread found by typeid last, by the address of the
// type_info: an object's type is asked for again and again (an exception's,
// at every fault), and the registry's lock is shared by every thread.
// Descriptors are never destroyed, so a remembered one stays valid; a
// type_info at another address for the same type just misses.
struct TypeInfoMemo {
  static constexpr std::size_t Slots = 32;
  struct Entry {
    const std::type_info* info = nullptr;
    Type* type = nullptr;
  };
  Entry entries[Slots];

  static std::size_t SlotOf(const std::type_info& info) noexcept {
    return (reinterpret_cast<std::uintptr_t>(&info) >> 4) % Slots;
  }
};

thread_local TypeInfoMemo typeInfoMemo;

}  // namespace

Type& TypeRegistry::FromTypeInfo(const std::type_info& typeInfo) {
  TypeInfoMemo::Entry& memo = typeInfoMemo.entries[TypeInfoMemo::SlotOf(typeInfo)];
  if (memo.info == &typeInfo) return *memo.type;
  Type& type = FromTypeInfoLocked(typeInfo);
  memo = {&typeInfo, &type};
  return type;
}

Type& TypeRegistry::FromTypeInfoLocked(const std::type_info& typeInfo) {
  std::lock_guard lock(mutex_);
  const auto found = types_.find(std::type_index(typeInfo));
  if (found != types_.end()) return *found->second;
  // Only a polymorphic object reveals a type through typeid that was never
  // named statically, so such a descriptor stands for a polymorphic class.
  Type& type = Create(typeInfo);
  Type::Traits traits;
  traits.isClassType = true;
  traits.isPolymorphic = true;
  type.Publish(std::move(traits));
  return type;
}

const Type* TypeRegistry::Find(std::string_view fullName) {
  std::lock_guard lock(mutex_);
  const auto found = byName_.find(std::string(fullName));
  return found == byName_.end() ? nullptr : found->second;
}

void TypeRegistry::Rename(Type& type, std::string fullName) {
  std::lock_guard lock(mutex_);
  // Unchanged (a descriptor made from typeid keeps its name): nothing is
  // written, so readers of the name never race with its completion.
  if (fullName == type.FullName()) return;
  const auto old = byName_.find(type.FullName());
  if (old != byName_.end() && old->second == &type) byName_.erase(old);
  type.Rename(std::move(fullName));
  Index(type);
}

bool TypeRegistry::BeginDeclaration(const std::type_info& typeInfo, const char* file, int line) {
  std::lock_guard lock(mutex_);
  return declarationSites_.emplace(typeInfo.name(), std::string(file) + ":" + std::to_string(line)).second;
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
