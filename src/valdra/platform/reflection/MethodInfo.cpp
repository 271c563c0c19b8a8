/*
 * Checks a call made through reflection and hands it to the type-erased invoker. Invoke tests in
 * turn that there is a function, that the arguments fit and that the target is of the declaring
 * type, and only then passes on a raw address. ArgumentFits and ArgumentList also serve
 * constructors, so both kinds of member match and report arguments alike.
 */
#include "valdra/platform/reflection/MethodInfo.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/InvalidOperationException.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

namespace internal {

MethodInvoker::~MethodInvoker() = default;

bool ArgumentFits(const ParameterInfo& parameter, const Object& argument) {
  // A parameter of type Object takes anything, null included, so this test must come before the
  // null test.
  if (&parameter.ParameterType() == &Type::Of<Object>()) return true;
  // AddressAs gives null for a null object, which would look like a wrong type, so null is settled
  // here by the parameter's own rule.
  if (argument.IsNull()) return parameter.AcceptsNull();
  if (argument.AddressAs(parameter.ParameterType()) != nullptr) return true;
  // An optional parameter takes its value type.
  const Type* element = parameter.ParameterType().GetElementType();
  return parameter.ParameterType().IsNullable() && element != nullptr && argument.AddressAs(*element) != nullptr;
}

std::string ArgumentList(std::span<const Object> arguments) {
  std::string list;
  for (const Object& argument : arguments) {
    if (!list.empty()) list += ", ";
    // GetType throws for a null object, hence the separate word for it. An argument of type A
    // followed by a null gives "A, null".
    list += argument.IsNull() ? std::string("null") : argument.GetType().FullName();
  }
  return list;
}

}  // namespace internal

bool MethodInfo::Calls(const std::type_info& functionType, const void* function) const noexcept {
  // A method declared without its function has no invoker and so matches no function.
  return invoker_ != nullptr && invoker_->Calls(functionType, function);
}

MethodInfo::MethodInfo(std::string name, const Type& declaringType, const Type* returnType, bool isStatic,
                       std::vector<ParameterInfo> parameters, std::unique_ptr<internal::MethodInvoker> invoker)
    : MemberInfo(std::move(name)),
      declaringType_(&declaringType),
      returnType_(returnType),
      isStatic_(isStatic),
      parameters_(std::move(parameters)),
      invoker_(std::move(invoker)) {}

MethodInfo::~MethodInfo() = default;

Object MethodInfo::Invoke(const Object& target, std::span<const Object> arguments) const {
  // The name is made for an error only: a call that goes through has no
  // use for it, and the frame then holds nothing for an exception of the
  // method's own to clean up on its way out.
  const auto name = [this] { return declaringType_->FullName() + "." + Name(); };
  // Tested before the arguments: a metadata-only method lists no parameters, so any argument would
  // otherwise be reported as a mismatch, hiding the real reason.
  if (invoker_ == nullptr) {
    throw InvalidOperationException(
        "The method '" + name() + "' was declared without its function and cannot be invoked.", nullptr,
        SourceLocation::Unknown());
  }
  bool fits = arguments.size() == parameters_.size();
  // Starting from the count test keeps the index in range: three arguments for two parameters
  // leave `fits` false and the loop never runs.
  for (std::size_t i = 0; fits && i < arguments.size(); ++i)
    fits = internal::ArgumentFits(parameters_[i], arguments[i]);
  if (!fits) {
    throw ArgumentException("The method '" + name() + "' does not take (" + internal::ArgumentList(arguments) + ").",
                            "arguments", SourceLocation::Unknown());
  }
  // Stays null for a static method, whose target is not looked at.
  void* object = nullptr;
  if (!isStatic_) {
    if (target.IsNull()) {
      throw ArgumentNullException("target", "The method '" + name() + "' is an instance method and needs an object.",
                                  SourceLocation::Unknown());
    }
    // The invoker receives a bare `void*`, so the address must be that of the declaring type's
    // sub-object, which under multiple inheritance can differ from the address of the complete
    // object.
    object = target.AddressAs(*declaringType_);
    if (object == nullptr) {
      throw ArgumentException("An object of type '" + target.GetType().FullName() + "' has no method '" + name() + "'.",
                              "target", SourceLocation::Unknown());
    }
  }
  return invoker_->Invoke(object, arguments);
}

Object MethodInfo::Invoke(const Object& target, std::initializer_list<Object> arguments) const {
  return Invoke(target, std::span<const Object>(arguments.begin(), arguments.size()));
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
