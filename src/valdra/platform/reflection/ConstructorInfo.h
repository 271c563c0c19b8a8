// ConstructorInfo: one constructor of a type, as Activator uses it.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "valdra/platform/reflection/MemberInfo.h"
#include "valdra/platform/reflection/ParameterInfo.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {
class ConstructorInvoker;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT ConstructorInfo final : public MemberInfo {
 public:
  ~ConstructorInfo() override;

  const Type& DeclaringType() const noexcept { return *declaringType_; }
  std::span<const ParameterInfo> GetParameters() const noexcept { return parameters_; }

  // Accepts: whether `arguments` fit the parameters (count, and each
  // argument's run-time type as for MethodInfo::Invoke). Runtime cost
  // O(arguments x hierarchy).
  bool Accepts(std::span<const Object> arguments) const;

  // Invoke: a new object of the declaring type built from `arguments`,
  // owned by the returned Object. Throws ArgumentException when the
  // arguments do not fit; exceptions of the constructor pass through
  // unchanged. An exception object built this way carries no stack-trace
  // text: it was made from data, not raised.
  Object Invoke(std::span<const Object> arguments) const;

 private:
  friend struct internal::TypeAccess;

  ConstructorInfo(const Type& declaringType, std::vector<ParameterInfo> parameters,
                  std::unique_ptr<internal::ConstructorInvoker> invoker);

  const Type* declaringType_;
  std::vector<ParameterInfo> parameters_;
  std::unique_ptr<internal::ConstructorInvoker> invoker_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_CONSTRUCTORINFO_DEFINED_
#include "valdra/platform/reflection/internal/TypeInformation.h"
