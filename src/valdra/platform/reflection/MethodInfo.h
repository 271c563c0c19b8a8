// MethodInfo: one public method of a declared type.
//
// Methods are declared by name, with the member function (so that they can
// be invoked) or without it (metadata only: a name and attributes, enough for
// a contract that is searched but never called through reflection).
// Overloads are separate MethodInfo objects with the same Name.
#pragma once

#include "valdra/ToolkitExport.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "valdra/platform/reflection/MemberInfo.h"
#include "valdra/platform/reflection/ParameterInfo.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {
class MethodInvoker;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT MethodInfo final : public MemberInfo {
 public:
  ~MethodInfo() override;

  // DeclaringType: the type whose declaration lists the method.
  const Type& DeclaringType() const noexcept { return *declaringType_; }
  // ReturnType: null for a void method and for a metadata-only method.
  const Type* ReturnType() const noexcept { return returnType_; }
  bool IsStatic() const noexcept { return isStatic_; }
  // GetParameters: in order; empty for a metadata-only method.
  std::span<const ParameterInfo> GetParameters() const noexcept { return parameters_; }
  // CanInvoke: declared with its function.
  bool CanInvoke() const noexcept { return invoker_ != nullptr; }
  // IsMethodOf: whether the method was declared with `function` (the very
  // member or static function pointer, of the very type), such as
  // `&Shop::IShopService::Get`. Runtime cost O(1).
  template <class F>
  bool IsMethodOf(F function) const noexcept {
    return Calls(typeid(F), &function);
  }
  bool Calls(const std::type_info& functionType, const void* function) const noexcept;

  // Invoke: calls the method on `target` (ignored for a static method) with
  // `arguments`, each converted to its parameter type (the same type, a
  // subclass for a reference parameter, null for a pointer or optional
  // parameter). Returns the result as an Object (null for void). Throws
  // ArgumentException for a wrong target or arguments and
  // InvalidOperationException for a metadata-only method; exceptions of the
  // method itself pass through unchanged.
  Object Invoke(const Object& target, std::span<const Object> arguments) const;
  Object Invoke(const Object& target, std::initializer_list<Object> arguments) const;

 private:
  friend struct internal::TypeAccess;

  MethodInfo(std::string name, const Type& declaringType, const Type* returnType, bool isStatic,
             std::vector<ParameterInfo> parameters, std::unique_ptr<internal::MethodInvoker> invoker);

  const Type* declaringType_;
  const Type* returnType_;
  bool isStatic_;
  std::vector<ParameterInfo> parameters_;
  std::unique_ptr<internal::MethodInvoker> invoker_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_METHODINFO_DEFINED_
#include "valdra/platform/reflection/internal/TypeInformation.h"
