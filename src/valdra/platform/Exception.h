// Exception: the root of the library's exception family.
//
// Every exception the library throws, and every exception an application
// wants the fault handling to understand, derives from this class. It carries
// what the diagnostic parts of the library read: a message, a stack-trace
// text, a settable help link and the exception that caused it.
//
// The stack-trace text is captured where the exception is constructed, which
// is where it is raised in the usual `throw Error(...)` form, so it survives
// optimised and stripped builds. Its form is one line:
//
//   "   at Shop.ShopService::Get(int) in shop_service.cpp:line 42"
//
// the dotted scope of the raising function, "::", the function's own name and
// its parameters, then the file and line. An exception built with
// SourceLocation::Unknown() has no stack-trace text.
//
// Derived classes forward a SourceLocation as their last constructor
// parameter, defaulted to SourceLocation::Current(), so that the location is
// the caller's and not the constructor's; `using Exception::Exception;`
// does this for free.
//
// An inner exception is best the one that was caught:
//
//   try { ReadShelf(7); }
//   catch (const StorageError&) { throw NotFoundError("order 42", Exception::CaptureCurrent()); }
//
// keeps the caught object itself, with its dynamic type and its own raising
// site. An inner exception made on the spot is shared with Share, which
// takes the exception constructed in the caller's own expression:
//
//   throw NotFoundError("order 42", Exception::Share(StorageError("shelf 7 unreadable")));
//
// (`std::make_shared<E>(...)` constructs E inside the standard library, so
// the site it records is the library's, not the caller's.) An exception
// constructed by Activator (from a type and a message) has no stack-trace
// text.
//
// The platform exception classes are declared types (see TypeDeclaration.h),
// with the properties Message, StackTrace, HelpLink and InnerException (and
// ParamName for the argument errors); declare an application's exception
// class with its base: `VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception))`.
#pragma once

#include "valdra/ToolkitExport.h"

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "valdra/platform/SourceLocation.h"

namespace Valdra::Common::Toolkit::Platform {

namespace Reflection {
class Type;
}

class VALDRA_TOOLKIT_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string message = {}, std::shared_ptr<const Exception> innerException = nullptr,
                     SourceLocation raisedAt = SourceLocation::Current());
  ~Exception() override;

  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  Exception(Exception&&) noexcept = default;
  Exception& operator=(Exception&&) noexcept = default;

  // what: the message.
  const char* what() const noexcept override;

  const std::string& Message() const noexcept { return message_; }
  // StackTrace: the raising site as described above, or none.
  const std::optional<std::string>& StackTrace() const noexcept { return stackTrace_; }
  const std::optional<std::string>& HelpLink() const noexcept { return helpLink_; }
  void SetHelpLink(std::optional<std::string> helpLink) { helpLink_ = std::move(helpLink); }
  // InnerException: the exception that caused this one, or null.
  const std::shared_ptr<const Exception>& InnerException() const noexcept { return innerException_; }

  // GetType: the exact run-time type of the exception (its dynamic type),
  // from the type registry; see Type.h. Runtime cost O(1).
  const Reflection::Type& GetType() const;

  // CaptureCurrent: the exception being handled in the enclosing catch
  // block, shared without a copy, or null when none is being handled or it
  // is not an Exception. Cost: one rethrow of the current exception.
  static std::shared_ptr<const Exception> CaptureCurrent();

  // Share: `error`, an exception just constructed by the caller, moved into
  // a shared object to pass as an inner exception. Its raising site is the
  // caller's line, where it was constructed. Pass the object itself, not a
  // reference to a base (that would keep only the base); an lvalue is
  // refused at compile time. Cost: one allocation and one move.
  template <class E>
    requires std::derived_from<E, Exception> && (!std::is_reference_v<E>)
  static std::shared_ptr<const E> Share(E&& error) {
    return std::make_shared<const E>(std::move(error));
  }

  // FormatStackTrace: the one-line stack-trace text of a location; none for
  // an unknown location.
  static std::optional<std::string> FormatStackTrace(const SourceLocation& location);

 private:
  std::string message_;
  std::optional<std::string> stackTrace_;
  std::optional<std::string> helpLink_;
  std::shared_ptr<const Exception> innerException_;
};

}  // namespace Valdra::Common::Toolkit::Platform
