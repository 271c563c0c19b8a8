#include "valdra/platform/Exception.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"
#include "valdra/platform/FunctionSignature.h"
#include "valdra/platform/InvalidCastException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/OverflowException.h"
#include "valdra/platform/internal/ActivationScope.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::Platform {

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException, SourceLocation raisedAt)
    : message_(std::move(message)),
      stackTrace_(internal::ActivationScope::Active() ? std::nullopt : FormatStackTrace(raisedAt)),
      innerException_(std::move(innerException)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return message_.c_str(); }

const Reflection::Type& Exception::GetType() const { return Platform::Reflection::GetType(*this); }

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

// The platform's exception classes are declared here, beside the root that
// every use of them links, so that their descriptors exist from start-up.
VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::Platform::Exception, type) {
  using Valdra::Common::Toolkit::Platform::Exception;
  type.Property("Message", &Exception::Message)
      .Property("StackTrace", &Exception::StackTrace)
      .Property("HelpLink", &Exception::HelpLink, &Exception::SetHelpLink)
      .Property("InnerException", &Exception::InnerException);
}
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentException, (Valdra::Common::Toolkit::Platform::Exception),
            ParamName)
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentNullException,
            (Valdra::Common::Toolkit::Platform::ArgumentException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException,
            (Valdra::Common::Toolkit::Platform::ArgumentException))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::FormatException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::OverflowException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::InvalidCastException, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::InvalidOperationException,
            (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::MissingMethodException, (Valdra::Common::Toolkit::Platform::Exception))
