/*
 * Builds an object from a type descriptor and a list of type-erased arguments. Types that cannot
 * have instances are turned away first; then the constructors are tried in order, and the first
 * that accepts the arguments is invoked. Running out of constructors ends in an exception that
 * names the argument types.
 */
#include "valdra/platform/reflection/Activator.h"

#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/reflection/ConstructorInfo.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

Object Activator::CreateInstance(const Type& type, std::span<const Object> arguments) {
  if (type.IsAbstract() || type.IsInterface() || type.IsGenericTypeDefinition()) {
    throw MissingMethodException(
        "Cannot create an instance of '" + type.FullName() + "': it is abstract, an interface or a generic definition.",
        nullptr, SourceLocation::Unknown());
  }
  for (const ConstructorInfo* constructor : type.GetConstructors()) {
    // First fit, not best fit: if a constructor taking a base type comes before one taking the
    // subclass, a subclass argument goes to the base one.
    if (constructor->Accepts(arguments)) return constructor->Invoke(arguments);
  }
  std::string message =
      "No constructor of '" + type.FullName() + "' takes (" + internal::ArgumentList(arguments) + ").";
  if (!type.IsDeclared())
    message += " The type has not been declared; declare its constructors with VALDRA_TYPE_DECLARATION.";
  throw MissingMethodException(message, nullptr, SourceLocation::Unknown());
}

Object Activator::CreateInstance(const Type& type, std::initializer_list<Object> arguments) {
  return CreateInstance(type, std::span<const Object>(arguments.begin(), arguments.size()));
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
