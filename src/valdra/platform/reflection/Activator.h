// Activator: creates objects of a type known only by its descriptor.
//
// The .NET Activator.CreateInstance: picks the first constructor of the type
// (GetConstructors order) whose parameters take the given arguments and
// builds a new object, returned as an Object that owns it; `Share<T>()` on
// the result gives a std::shared_ptr that shares that ownership.
//
//   Object detail = Activator::CreateInstance(detailType, {error});
//   Object fresh = Activator::CreateInstance(errorType, {std::string("text")});
//
// The constructors are those declared (TypeDeclaration::Constructor), plus
// the default constructor of a default-constructible class and the message
// constructor of an exception class, which need no declaration. An exception
// built here carries no stack-trace text: it was made from data, not raised.
#pragma once

#include "valdra/ToolkitExport.h"

#include <initializer_list>
#include <span>

#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

class VALDRA_TOOLKIT_EXPORT Activator {
 public:
  Activator() = delete;

  // CreateInstance: a new object of `type` built from `arguments`. Throws
  // MissingMethodException when no constructor takes them (naming the type
  // and the argument types); exceptions of the constructor pass through
  // unchanged. Runtime cost: O(constructors x arguments) to choose, then
  // the constructor's.
  static Object CreateInstance(const Type& type, std::span<const Object> arguments);
  static Object CreateInstance(const Type& type, std::initializer_list<Object> arguments = {});
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
