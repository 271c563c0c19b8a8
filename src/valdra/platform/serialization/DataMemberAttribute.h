// DataMemberAttribute: marks a property of a data contract as serialised.
//
// Attached to a property in the type declaration (see DataContractAttribute).
// DataContractSerializer writes exactly the marked properties of each class
// of a data contract, under the property's name (or Name when given), in the
// class's contract namespace; it reads them back through the property's
// setter, which the declaration must name (a private setter is fine when the
// class declares itself with a DeclareType member).
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>
#include <utility>

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT DataMemberAttribute {
 public:
  DataMemberAttribute() = default;
  explicit DataMemberAttribute(std::string name) : name_(std::move(name)) {}

  // Name: the member's element name, or none for the property's name.
  const std::optional<std::string>& Name() const noexcept { return name_; }

 private:
  std::optional<std::string> name_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
