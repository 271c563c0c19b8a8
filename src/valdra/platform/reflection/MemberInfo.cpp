/*
 * Holds a member's name and finds its attributes by kind. Both lookups read the list through the
 * virtual DeclaredAttributes, so an override can prepare it first.
 */
#include "valdra/platform/reflection/MemberInfo.h"

#include <utility>

#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

// `name_` starts out pointing into this very object; a copied pointer would dangle once the source
// was destroyed.
MemberInfo::MemberInfo(std::string name) : initialName_(std::move(name)), name_(&initialName_) {}

MemberInfo::~MemberInfo() = default;

const std::vector<Object>& MemberInfo::DeclaredAttributes() const { return attributes_; }

std::vector<Object> MemberInfo::GetCustomAttributes(const Type& attributeType) const {
  std::vector<Object> found;
  for (const Object& attribute : DeclaredAttributes()) {
    if (attribute.AddressAs(attributeType) != nullptr) found.push_back(attribute);
  }
  return found;
}

bool MemberInfo::IsDefined(const Type& attributeType) const {
  for (const Object& attribute : DeclaredAttributes()) {
    if (attribute.AddressAs(attributeType) != nullptr) return true;
  }
  return false;
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
