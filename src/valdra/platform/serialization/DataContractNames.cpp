#include "valdra/platform/serialization/DataContractNames.h"

#include <algorithm>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

std::string DataContractNames::NamespaceForClrNamespace(std::string_view clrNamespace) {
  std::string ns(DefaultNamespaceBase);
  ns += clrNamespace;
  return ns;
}

XmlQualifiedName DataContractNames::ForTypeFullName(std::string_view fullName) {
  const std::size_t dot = fullName.rfind('.', fullName.find('+'));
  const std::string_view clrNamespace = dot == std::string_view::npos ? std::string_view() : fullName.substr(0, dot);
  std::string name(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
  std::replace(name.begin(), name.end(), '+', '.');
  if (!internal::XmlText::IsNcName(name)) {
    throw ArgumentException("The type name \"" + std::string(fullName) + "\" gives no data-contract name.", "fullName");
  }
  return XmlQualifiedName(std::move(name), NamespaceForClrNamespace(clrNamespace));
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
