// Enumerator: walks the elements of an enumerable object in order.
//
// Obtained from Object::GetEnumerator; the .NET pattern of MoveNext and
// Current. An enumerator keeps the enumerated object alive when that object
// is owned by the Object it came from; for a view of an object owned
// elsewhere, the object must outlive the enumerator.
#pragma once

#include "valdra/ToolkitExport.h"

namespace Valdra::Common::Toolkit::Platform::Reflection {

class Object;

class VALDRA_TOOLKIT_EXPORT Enumerator {
 public:
  Enumerator() = default;
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;
  virtual ~Enumerator();

  // MoveNext: advances to the next element; false once the elements are
  // exhausted. Exceptions of the underlying iteration pass through.
  virtual bool MoveNext() = 0;
  // Current: the current element, valid after MoveNext returned true: a view
  // of the element (a reference object for pointer elements, null for null
  // pointers and empty optionals).
  virtual Object Current() const = 0;
};

}  // namespace Valdra::Common::Toolkit::Platform::Reflection

#define VALDRA_PLATFORM_ENUMERATOR_DEFINED_
#include "valdra/platform/reflection/Object.h"
