// The fixed texts of the public-property equality assertion.
#pragma once

#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::UnitTest::internal {

struct AssertionTexts {
  AssertionTexts() = delete;

  static constexpr std::string_view Root = "Root";                // ROOT: default root name
  static constexpr std::string_view Pre = "Node '";               // PRE: before the node name
  static constexpr std::string_view Post = "'";                   // POST: after the node name
  static constexpr std::string_view Separator = ": ";             // SEP: before the caller's message
  static constexpr std::string_view TypeMismatch = "The run-time types differ. {0}";                     // F-TYPE
  static constexpr std::string_view Property = "{0}.{1}";                                               // F-PROP
  static constexpr std::string_view MissingElement = "The actual sequence has no element {0}. {1}";    // F-MISSING
  static constexpr std::string_view Element = "{0}[{1}]";                                               // F-ELEM
  static constexpr std::string_view ExtraElement = "The actual sequence has an extra element {0}. {1}"; // F-EXTRA

  // AppendFormat: `name` = Format(`text`, name, `second`) for a `text` that
  // starts with "{0}", without copying `name`.
  static void AppendFormat(std::string& name, std::string_view text, std::string_view second) {
    name += Format(text.substr(3), {}, second);
  }

  // Format: `text` with "{0}" and "{1}" replaced.
  static std::string Format(std::string_view text, std::string_view first, std::string_view second = {}) {
    std::string result;
    result.reserve(text.size() + first.size() + second.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && (text[i + 1] == '0' || text[i + 1] == '1')) {
        result += text[i + 1] == '0' ? first : second;
        i += 2;
      } else {
        result += text[i];
      }
    }
    return result;
  }
};

}  // namespace Valdra::Common::Toolkit::UnitTest::internal
