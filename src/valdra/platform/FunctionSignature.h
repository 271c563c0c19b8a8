// FunctionSignature: the parts of a compiler-written function name.
//
// GCC names a function the way __PRETTY_FUNCTION__ does:
//   "void A::B::Box<T>::Get(int) const [with T = int]"
//   "A::B::C::Run()::<lambda()>"
//   "bool A::B::C::operator<(const A::B::C&) const"
// and clang 19 (std::source_location) in its own way:
//   "void A::B::Box<int>::Get(int) const [T = int]"
//   "auto A::B::C::Run()::(anonymous class)::operator()() const"
//   "static void A::B::(anonymous namespace)::Hidden::F()"
// Parse takes such a text apart into its scopes (namespaces and classes,
// template arguments dropped), the function's own name and its parameter
// text. A lambda or a local class names the function that encloses it; an
// operator keeps its symbol or conversion type as its name. The two
// compilers' texts give the same parts: an anonymous namespace is the scope
// "{anonymous}" and parameters are written "const C&", "char*".
// Both the logging facade (the calling class) and the exception stack-trace
// text rely on this one parser.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::Platform {

class VALDRA_TOOLKIT_EXPORT FunctionSignature {
 public:
  // Parse: never throws on odd input; what it cannot tell apart stays empty.
  // Runtime cost O(n) in the length of the text.
  static FunctionSignature Parse(std::string_view prettyFunction);

  // Scopes: outermost first, e.g. {"A", "B", "Box"}; empty for a function
  // outside any namespace and class.
  const std::vector<std::string>& Scopes() const noexcept { return scopes_; }
  // Name: the function's unqualified name, e.g. "Get".
  const std::string& Name() const noexcept { return name_; }
  // Parameters: the text between the parentheses, e.g. "int".
  const std::string& Parameters() const noexcept { return parameters_; }
  // DottedScope: the scopes joined by '.', e.g. "A.B.Box"; empty when none.
  std::string DottedScope() const;

 private:
  std::vector<std::string> scopes_;
  std::string name_;
  std::string parameters_;
};

}  // namespace Valdra::Common::Toolkit::Platform
