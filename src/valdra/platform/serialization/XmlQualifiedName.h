// XmlQualifiedName: a name in a namespace, compared by both parts.
//
// The namespace is the URI itself, never a prefix: "s:Sender" read under
// xmlns:s="http://www.w3.org/2003/05/soap-envelope" is
// {Name "Sender", Namespace "http://www.w3.org/2003/05/soap-envelope"}.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT XmlQualifiedName {
 public:
  XmlQualifiedName() = default;
  XmlQualifiedName(std::string name, std::string ns) : name_(std::move(name)), namespace_(std::move(ns)) {}

  const std::string& Name() const noexcept { return name_; }
  const std::string& Namespace() const noexcept { return namespace_; }

  // ToString: "{namespace}name", or "name" in no namespace.
  std::string ToString() const { return namespace_.empty() ? name_ : "{" + namespace_ + "}" + name_; }

  friend bool operator==(const XmlQualifiedName&, const XmlQualifiedName&) = default;

 private:
  std::string name_;
  std::string namespace_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
