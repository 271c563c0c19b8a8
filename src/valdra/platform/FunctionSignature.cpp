#include "valdra/platform/FunctionSignature.h"

#include <cstddef>

namespace Valdra::Common::Toolkit::Platform {
namespace {

constexpr std::string_view kOperator = "operator";
constexpr std::string_view kAnonymousNamespace = "(anonymous namespace)";
// GCC's name for the same namespace; clang's is spelt this way too, so that
// a name is the same whichever compiler built the caller.
constexpr std::string_view kGccAnonymousNamespace = "{anonymous}";
// Clang's names of an unnamed class (a lambda's closure type among them).
constexpr std::string_view kAnonymousClasses[] = {"(anonymous class)", "(anonymous struct)", "(anonymous union)"};
constexpr std::string_view kLambdaClosure = "(anonymous class)";
// The characters an overloaded operator's symbol is made of ("<<=", "->*").
constexpr std::string_view kOperatorSymbols = "<>=!+-*/%^&|~,";
constexpr std::size_t npos = std::string_view::npos;

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// True when `word` stands at `i` as a whole token.
bool WordAt(std::string_view text, std::size_t i, std::string_view word) {
  if (text.substr(i, word.size()) != word) return false;
  if (i > 0 && IsIdentifierChar(text[i - 1])) return false;
  const std::size_t end = i + word.size();
  return end == text.size() || !IsIdentifierChar(text[end]);
}

// True when the identifier that ends just before `i` is `word`.
bool WordBefore(std::string_view text, std::size_t i, std::string_view word) {
  return i >= word.size() && WordAt(text, i - word.size(), word);
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Index of the parenthesis that closes the one at `open`; the end of the
// text when it is never closed.
std::size_t FindClosingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return text.size();
}

// Index just past the name of the operator whose keyword starts at `i`:
// "operator()", "operator<<=", "operator new[]", "operator\"\" _km", or a
// conversion such as "operator std::string", whose type may hold "::" and
// template brackets and runs up to the parameter list.
std::size_t SkipOperatorName(std::string_view text, std::size_t i) {
  std::size_t j = SkipSpaces(text, i + kOperator.size());
  const std::string_view rest = text.substr(j);
  if (rest.starts_with("()") || rest.starts_with("[]")) return j + 2;
  if (j < text.size() && kOperatorSymbols.find(text[j]) != npos) {
    while (j < text.size() && kOperatorSymbols.find(text[j]) != npos) ++j;
    return j;
  }
  if (rest.starts_with("\"\"")) {
    j = SkipSpaces(text, j + 2);
    while (j < text.size() && IsIdentifierChar(text[j])) ++j;
    return j;
  }
  if (WordAt(text, j, "new") || WordAt(text, j, "delete")) {
    j += text[j] == 'n' ? 3 : 6;
    const std::size_t k = SkipSpaces(text, j);
    return text.substr(k).starts_with("[]") ? k + 2 : j;
  }
  int angle = 0;
  for (; j < text.size(); ++j) {
    const char c = text[j];
    if (c == '<') ++angle;
    else if (c == '>' && angle > 0) --angle;
    else if (c == '(' && angle == 0) break;
  }
  return j;
}

// Length of the clang group "(anonymous namespace)", "(anonymous class)"
// (and struct, union) or "(lambda at file:line:col)" at `i`, 0 when there is
// none: these parentheses are part of a name, not a parameter list.
std::size_t ClangNameGroupAt(std::string_view text, std::size_t i) {
  const std::string_view rest = text.substr(i);
  if (rest.starts_with(kAnonymousNamespace)) return kAnonymousNamespace.size();
  for (const std::string_view group : kAnonymousClasses) {
    if (rest.starts_with(group)) return group.size();
  }
  if (rest.starts_with("(lambda at ")) {
    const std::size_t close = rest.find(')');
    return close == npos ? rest.size() : close + 1;
  }
  return 0;
}

// The template-argument list after a signature, GCC's " [with T = int]" or
// clang's " [T = int]" and " [x:auto = int]", is cut off; the name itself
// may end in "[]" (operator new[]) but never in " [... = ...]".
std::string_view WithoutTemplateArgumentList(std::string_view text) {
  if (const std::size_t with = text.find(" [with "); with != npos) return text.substr(0, with);
  if (!text.ends_with(']')) return text;
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ']') ++depth;
    if (text[i] == '[' && --depth == 0) {
      const std::string_view list = text.substr(i);
      if (i > 0 && text[i - 1] == ' ' && list.find(" = ") != npos) return text.substr(0, i - 1);
      return text;
    }
  }
  return text;
}

// Clang writes "const C &" and "char *" where GCC writes "const C&" and
// "char*"; parameter texts take GCC's form.
std::string WithoutSpaceBeforeDeclarators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1] == '*')) continue;
    out.push_back(text[i]);
  }
  return out;
}

struct QualifiedName {
  std::size_t start = 0;        // first character of the qualified name
  std::size_t open = npos;      // the parenthesis opening its parameters
};

// Finds the qualified name of the outermost function and its parameter
// list. What stands before the name (return type, specifiers) ends at the
// last space outside brackets; "decltype(...)" and the declarator group of
// a function returning a function pointer ("void (* A::f())(int)") are
// stepped over, and so are template arguments and operator names.
QualifiedName FindQualifiedName(std::string_view text) {
  QualifiedName found;
  int angle = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (angle == 0 && WordAt(text, i, kOperator)) {
      i = SkipOperatorName(text, i) - 1;
      continue;
    }
    const char c = text[i];
    if (c == '<') {
      ++angle;
    } else if (c == '>') {
      if (angle > 0) --angle;
    } else if (angle > 0) {
      continue;
    } else if (c == ' ') {
      found.start = i + 1;
    } else if (c == '(') {
      if (const std::size_t group = ClangNameGroupAt(text, i); group != 0) {
        i += group - 1;
      } else if (WordBefore(text, i, "decltype") || WordBefore(text, i, "__attribute__")) {
        i = FindClosingParenthesis(text, i);
      } else if (const std::size_t k = SkipSpaces(text, i + 1); k < text.size() && (text[k] == '*' || text[k] == '&')) {
        found.start = k + 1;
        i = k;
      } else {
        found.open = i;
        return found;
      }
    }
  }
  return found;
}

// Drops "<...>" template arguments from one name component.
std::string WithoutTemplateArguments(std::string_view component) {
  std::string out;
  int angle = 0;
  for (char c : component) {
    if (c == '<') {
      ++angle;
    } else if (c == '>') {
      if (angle > 0) --angle;
    } else if (angle == 0) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

FunctionSignature FunctionSignature::Parse(std::string_view text) {
  FunctionSignature result;
  text = WithoutTemplateArgumentList(text);

  const QualifiedName found = FindQualifiedName(text);
  std::string_view head = text.substr(found.start, found.open == npos ? npos : found.open - found.start);
  if (found.open != npos) {
    const std::size_t close = FindClosingParenthesis(text, found.open);
    result.parameters_ = WithoutSpaceBeforeDeclarators(text.substr(found.open + 1, close - found.open - 1));
  }
  while (!head.empty() && (head.front() == '*' || head.front() == '&' || head.front() == ' ')) head.remove_prefix(1);

  // Split at "::" outside template brackets and clang's name groups; an
  // operator's name is the last component whatever it holds.
  std::vector<std::string> components;
  int angle = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (i == start && WordAt(head, i, kOperator)) break;
    if (angle == 0 && head[i] == '(') {
      if (const std::size_t group = ClangNameGroupAt(head, i); group != 0) {
        i += group - 1;
        continue;
      }
    }
    if (head[i] == '<') ++angle;
    else if (head[i] == '>' && angle > 0) --angle;
    else if (angle == 0 && head.substr(i).starts_with("::")) {
      components.push_back(WithoutTemplateArguments(head.substr(start, i - start)));
      start = i + 2;
      ++i;
    }
  }
  const std::string_view last = head.substr(start);
  result.name_ = WordAt(last, 0, kOperator) ? std::string(last) : WithoutTemplateArguments(last);
  // A lambda at namespace scope: clang names its call operator
  // "A::B::(anonymous class)::operator()", GCC the closure "A::B::<lambda()>";
  // both name the namespace and no function.
  if (!components.empty() && (components.back() == kLambdaClosure || components.back().starts_with("(lambda at ")) && result.name_ == "operator()") {
    components.pop_back();
    result.name_.clear();
    result.parameters_.clear();
  }
  for (std::string& component : components) {
    if (component == kAnonymousNamespace) component = kGccAnonymousNamespace;
  }
  result.scopes_ = std::move(components);
  return result;
}

std::string FunctionSignature::DottedScope() const {
  std::string dotted;
  for (const std::string& scope : scopes_) {
    if (!dotted.empty()) dotted.push_back('.');
    dotted += scope;
  }
  return dotted;
}

}  // namespace Valdra::Common::Toolkit::Platform
