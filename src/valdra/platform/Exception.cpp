#include "valdra/platform/Exception.h"

#include "valdra/platform/FunctionSignature.h"

namespace Valdra::Common::Toolkit::Platform {

Exception::Exception(std::string message, std::shared_ptr<const Exception> innerException, SourceLocation raisedAt)
    : message_(std::move(message)),
      stackTrace_(FormatStackTrace(raisedAt)),
      innerException_(std::move(innerException)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return message_.c_str(); }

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
