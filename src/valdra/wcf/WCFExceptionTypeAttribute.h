// WCFExceptionTypeAttribute: marks a fault detail class with the exception
// type it stands for.
//
// Attached to a WCFExceptionFaultBase subclass in its type declaration (see
// WCFExceptionFaultBase.h); fault promotion reads it from the detail class
// itself (it is not inherited by subclasses) and matches ExType against the
// exact run-time type of the exception.
//
//   .Attribute(WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
//   .Attribute(WCFExceptionTypeAttribute(Type::Of<Shop::NotFoundError>()))
//
// In type declarations use Of<T>(): it is checked by the compiler and needs
// nothing at run time. The constructor from a descriptor checks the type
// through the type registry, so the exception class and Platform::Exception
// must be declared when it runs; declarations run at static
// initialisation, in an order C++ leaves open across source files, so that
// constructor belongs in code that runs after start-up (from main on).
#pragma once

#include "valdra/ToolkitExport.h"

#include <type_traits>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::WCF {

class VALDRA_TOOLKIT_EXPORT WCFExceptionTypeAttribute {
 public:
  // The mark for `exType`, which must be a strict subclass of
  // Platform::Exception (declared with its base); ArgumentException
  // otherwise, also for Platform::Exception itself. A descriptor reference
  // cannot be null. Runtime cost O(depth of the hierarchy).
  explicit WCFExceptionTypeAttribute(const Platform::Reflection::Type& exType);

  // Of: the mark for TException, checked at compile time.
  template <class TException>
  static WCFExceptionTypeAttribute Of() {
    static_assert(std::is_base_of_v<Platform::Exception, TException> &&
                      !std::is_same_v<Platform::Exception, std::remove_cv_t<TException>>,
                  "the exception type must be a strict subclass of Platform::Exception");
    return WCFExceptionTypeAttribute(Platform::Reflection::Type::Of<TException>(), Checked{});
  }

  // ExType: the exception type the marked detail class stands for.
  const Platform::Reflection::Type& ExType() const noexcept { return *exType_; }

 private:
  struct Checked {};
  WCFExceptionTypeAttribute(const Platform::Reflection::Type& exType, Checked) noexcept : exType_(&exType) {}

  const Platform::Reflection::Type* exType_;
};

}  // namespace Valdra::Common::Toolkit::WCF
