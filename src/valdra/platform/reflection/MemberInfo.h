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
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Reflection {

class Object;
class Type;
namespace internal {
struct TypeAccess;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT MemberInfo {
 public:
  MemberInfo(const MemberInfo&) = delete;
  MemberInfo& operator=(const MemberInfo&) = delete;
  virtual ~MemberInfo();

  // Name: the member's own name ("Get", "Message", "NotFoundError").
  const std::string& Name() const noexcept { return *name_.load(std::memory_order_acquire); }

  // GetCustomAttributes: the attributes of kind A attached to this member
  // itself, in declaration order. An attribute matches when its type is A or
  // a declared subclass of A. Runtime cost O(number of attributes).
  template <class A>
  std::vector<std::shared_ptr<const A>> GetCustomAttributes() const;

  // GetCustomAttributes: the same for a kind given as a type descriptor; the
  // objects are returned as type-erased handles.
  std::vector<Object> GetCustomAttributes(const Type& attributeType) const;

  // IsDefined: whether an attribute of that kind is attached.
  bool IsDefined(const Type& attributeType) const;

 protected:
  explicit MemberInfo(std::string name);

  // SetMemberName: publishes a new name; the old one stays alive for
  // readers that hold it. Called under the type registry's lock.
  void SetMemberName(std::string name);

  // The attributes as declared; types run their pending declaration first.
  virtual const std::vector<Object>& DeclaredAttributes() const;

 private:
  friend struct internal::TypeAccess;
  std::string initialName_;
  std::atomic<const std::string*> name_;
  std::vector<std::unique_ptr<const std::string>> renamed_;
  std::vector<Object> attributes_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
