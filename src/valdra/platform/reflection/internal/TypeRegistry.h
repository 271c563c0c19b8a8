// TypeRegistry: owns every Type descriptor of the program.
//
// Descriptors are keyed by std::type_index and live until the program ends
// (the registry is never destroyed, so descriptors stay valid in static
// destructors too). One recursive mutex guards all building and declaring;
// readers of finished descriptors take no lock.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::Reflection {
class Type;
}  // namespace Valdra::Common::Toolkit::Platform::Reflection

namespace Valdra::Common::Toolkit::Platform::Reflection::internal {

class VALDRA_TOOLKIT_EXPORT TypeRegistry {
 public:
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  static TypeRegistry& Instance();

  std::recursive_mutex& Mutex() noexcept { return mutex_; }

  // Obtain: the descriptor of the type `typeInfo` names, built by `build` from
  // the static type's traits the first time (a descriptor made earlier from
  // `typeid` alone is completed in place, keeping its identity).
  Type& Obtain(const std::type_info& typeInfo, void (*build)(Type&));

  // FromTypeInfo: the descriptor for `typeInfo`; a type not seen before gets
  // one with its demangled name and nothing else.
  Type& FromTypeInfo(const std::type_info& typeInfo);

  // Find: the descriptor whose FullName is `fullName`, or null.
  const Type* Find(std::string_view fullName);

  // Rename: changes a descriptor's FullName (a declaration's choice).
  void Rename(Type& type, std::string fullName);

  // BeginDeclaration: true the first time a declaration site (type, file,
  // line) registers; a declaration in a header runs once per translation
  // unit and must take effect once.
  bool BeginDeclaration(const std::type_info& typeInfo, const char* file, int line);

  // Changed: something changed descriptors in a way that no single type
  // says, so every cached member view is stale. A declaration of one type
  // calls TypeAccess::Changed(type) instead, which leaves the views of
  // unrelated types alone.
  void Changed() noexcept { generation_.fetch_add(1, std::memory_order_acq_rel); }
  std::uint64_t Generation() const noexcept { return generation_.load(std::memory_order_acquire); }

 private:
  Type& FromTypeInfoLocked(const std::type_info& typeInfo);
  TypeRegistry() = default;

  Type& Create(const std::type_info& typeInfo);
  void Index(const Type& type);

  std::recursive_mutex mutex_;
  std::unordered_map<std::type_index, std::unique_ptr<Type>> types_;
  std::unordered_map<std::string, const Type*> byName_;
  std::set<std::pair<std::string, std::string>> declarationSites_;
  std::atomic<std::uint64_t> generation_{1};
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
