/*
 * Matches type-erased arguments against a constructor's parameters and, when they fit, runs the
 * invoker that makes the object and wraps it in an owning Object. Invoke repeats the Accepts
 * check, so it can be called without asking first.
 */
#include "valdra/platform/reflection/ConstructorInfo.h"

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {

ConstructorInvoker::~ConstructorInvoker() = default;

Object ErasedConstructor::Invoke(std::span<const Object> arguments) const {
  // Until the next statement `made` has no owner, so nothing that can throw may come between the
  // two.
  void* made = make_(arguments);
  // Should the owner's control block fail to allocate, it destroys `made`.
  std::shared_ptr<void> owner(made, destroy_);
  return ObjectAccess::Rebuild(std::move(owner), made, type_, false);
}

}  // namespace internal

ConstructorInfo::ConstructorInfo(const Type& declaringType, std::vector<ParameterInfo> parameters,
                                 std::unique_ptr<internal::ConstructorInvoker> invoker)
    : MemberInfo(".ctor"),
      declaringType_(&declaringType),
      parameters_(std::move(parameters)),
      invoker_(std::move(invoker)) {}

ConstructorInfo::~ConstructorInfo() = default;

bool ConstructorInfo::Accepts(std::span<const Object> arguments) const {
  // Counts must be equal, so a C++ default argument is not filled in; this also keeps
  // `parameters_[i]` below in range.
  if (arguments.size() != parameters_.size()) return false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!internal::ArgumentFits(parameters_[i], arguments[i])) return false;
  }
  return true;
}

Object ConstructorInfo::Invoke(std::span<const Object> arguments) const {
  if (!Accepts(arguments)) {
    throw ArgumentException(
        "No constructor of '" + declaringType_->FullName() + "' takes (" + internal::ArgumentList(arguments) + ").",
        "arguments", SourceLocation::Unknown());
  }
  return invoker_->Invoke(arguments);
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
