#include "valdra/platform/FunctionSignature.h"

#include <cstddef>

namespace Valdra::Common::Toolkit::Platform {
namespace {

constexpr std::string_view kOperator = "operator";

bool EndsWithOperator(std::string_view text) {
  if (text.size() < kOperator.size() || text.substr(text.size() - kOperator.size()) != kOperator) return false;
  if (text.size() == kOperator.size()) return true;
  const char before = text[text.size() - kOperator.size() - 1];
  return before == ':' || before == ' ';
}

// Index of the parenthesis that opens the outermost function's parameters,
// or npos. Template brackets and "operator()" are stepped over.
std::size_t FindParameterList(std::string_view text) {
  int angle = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      ++angle;
    } else if (c == '>') {
      if (angle > 0) --angle;
    } else if (c == '(' && angle == 0) {
      if (text.substr(i).starts_with("(anonymous namespace)")) {
        i += std::string_view("(anonymous namespace)").size() - 1;
        continue;
      }
      if (EndsWithOperator(text.substr(0, i)) && text.substr(i).starts_with("()")) {
        ++i;  // operator(): its own "()" is part of the name
        continue;
      }
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t FindMatchingParenthesis(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return text.size();
}

// Drops "<...>" template arguments from one name component.
std::string WithoutTemplateArguments(std::string_view component) {
  if (component.starts_with(kOperator)) return std::string(component);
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
  if (const std::size_t with = text.find(" [with "); with != std::string_view::npos) text = text.substr(0, with);

  const std::size_t open = FindParameterList(text);
  std::string_view head = text.substr(0, open == std::string_view::npos ? text.size() : open);
  if (open != std::string_view::npos) {
    const std::size_t close = FindMatchingParenthesis(text, open);
    result.parameters_ = std::string(text.substr(open + 1, close > open ? close - open - 1 : 0));
  }

  // The qualified name follows the last space outside template brackets
  // (what stands before it is the return type and specifiers).
  int angle = 0;
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '<') ++angle;
    else if (head[i] == '>' && angle > 0) --angle;
    else if (head[i] == ' ' && angle == 0 && !EndsWithOperator(head.substr(0, i))) nameStart = i + 1;
  }
  head = head.substr(nameStart);
  while (!head.empty() && (head.front() == '*' || head.front() == '&')) head.remove_prefix(1);

  std::vector<std::string> components;
  angle = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < head.size(); ++i) {
    if (head[i] == '<') ++angle;
    else if (head[i] == '>' && angle > 0) --angle;
    else if (angle == 0 && head[i] == ':' && head[i + 1] == ':') {
      components.push_back(WithoutTemplateArguments(head.substr(start, i - start)));
      start = i + 2;
      ++i;
    }
  }
  result.name_ = WithoutTemplateArguments(head.substr(start));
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
