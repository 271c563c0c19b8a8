#include "valdra/platform/Exception.h"

#include "valdra/platform/FunctionSignature.h"
#include "valdra/platform/internal/ActivationScope.h"
#include "valdra/platform/internal/LinkRelease.h"

namespace Valdra::Common::Toolkit::Platform {

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException, SourceLocation raisedAt)
    : message_(std::move(message)),
      stackTrace_(internal::ActivationScope::Active() ? std::nullopt : FormatStackTrace(raisedAt)),
      innerException_(std::move(innerException)) {}

// An inner chain of any length is destroyed in a loop, not by recursion.
Exception::~Exception() { internal::LinkRelease<Exception>::Release(innerException_); }

const char* Exception::what() const noexcept { return message_.c_str(); }

std::shared_ptr<const Exception> Exception::CaptureCurrent() {
  auto current = std::make_shared<std::exception_ptr>(std::current_exception());
  if (!*current) return nullptr;
  try {
    std::rethrow_exception(*current);
  } catch (const Exception& error) {
    // The rethrown object is the one the exception_ptr holds; the aliasing
    // pointer keeps that holder alive.
    return std::shared_ptr<const Exception>(current, &error);
  } catch (...) {
  }
  return nullptr;
}

std::optional<std::string> Exception::FormatStackTrace(const SourceLocation& location) {
  if (!location.IsKnown()) return std::nullopt;
  const FunctionSignature signature = FunctionSignature::Parse(location.FunctionName());
  std::string text = "   at ";
  const std::string scope = signature.DottedScope();
  if (!scope.empty()) text += scope + "::";
  text += signature.Name();
  text += "(" + signature.Parameters() + ")";
  text += " in ";
  text += location.FileName();
  text += ":line " + std::to_string(location.Line());
  return text;
}

}  // namespace Valdra::Common::Toolkit::Platform
