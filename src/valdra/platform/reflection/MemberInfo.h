// MemberInfo: what every described member of a type has in common.
//
// A member (a type, a property, a method, a constructor) has a name and may
// carry attribute objects: arbitrary objects attached when the member was
// declared (see TypeDeclaration.h), read back by their kind. Attributes are
// the member's own; those of base types or overridden methods are not
// inherited.
#pragma once

#include "valdra/ToolkitExport.h"

#include <atomic>
#include <string>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Reflection {

class Object;
class Type;
namespace internal {
struct TypeAccess;
template <class A>
struct AttributesOf;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT MemberInfo {
 public:
  MemberInfo(const MemberInfo&) = delete;
  MemberInfo& operator=(const MemberInfo&) = delete;
  virtual ~MemberInfo();

  // Name: the member's own name ("Get", "Message", "NotFoundError").
  const std::string& Name() const noexcept { return *name_.load(std::memory_order_acquire); }

  // GetCustomAttributes: the attributes of kind A attached to this member
  // itself, in declaration order, as a std::vector<std::shared_ptr<const A>>.
  // An attribute matches when its type is A or a declared subclass of A.
  // Runtime cost O(number of attributes). Like Type::Of it needs the
  // descriptor builder (see Type.h); the deduced return type keeps
  // std::shared_ptr, and so <memory>, out of this header.
  template <class A>
  auto GetCustomAttributes() const {
    return internal::AttributesOf<A>::Get(DeclaredAttributes());
  }

  // GetCustomAttributes: the same for a kind given as a type descriptor; the
  // objects are returned as type-erased handles.
  std::vector<Object> GetCustomAttributes(const Type& attributeType) const;

  // IsDefined: whether an attribute of that kind is attached.
  bool IsDefined(const Type& attributeType) const;

 protected:
  explicit MemberInfo(std::string name);

  // SetMemberName: publishes `name`. The caller keeps it, and every name
  // published before it, alive as long as the member (readers may hold
  // them). Called under the type registry's lock.
  void SetMemberName(const std::string& name) { name_.store(&name, std::memory_order_release); }

  // The attributes as declared; types run their pending declaration first.
  virtual const std::vector<Object>& DeclaredAttributes() const;

 private:
  friend struct internal::TypeAccess;
  std::string initialName_;
  std::atomic<const std::string*> name_;
  std::vector<Object> attributes_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
