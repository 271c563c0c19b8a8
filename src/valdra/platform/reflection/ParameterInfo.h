// ParameterInfo: one parameter of a described method or constructor.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

namespace Valdra::Common::Toolkit::Platform::Reflection {

class Type;
namespace internal {
struct TypeAccess;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT ParameterInfo {
 public:
  ParameterInfo(const Type& parameterType, int position, bool acceptsNull) noexcept
      : parameterType_(&parameterType), position_(position), acceptsNull_(acceptsNull) {}

  // ParameterType: the parameter's type with references, cv-qualifiers and
  // pointers looked through (see Type::Of).
  const Type& ParameterType() const noexcept { return *parameterType_; }
  // Name: the name the method's declaration gives the parameter (see
  // TypeDeclaration::Method and Parameters); empty when it gives none.
  const std::string& Name() const noexcept { return name_; }
  // Position: zero-based.
  int Position() const noexcept { return position_; }
  // AcceptsNull: a pointer or std::optional parameter, which takes a null
  // argument.
  bool AcceptsNull() const noexcept { return acceptsNull_; }

 private:
  friend struct internal::TypeAccess;

  const Type* parameterType_;
  std::string name_;
  int position_;
  bool acceptsNull_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
