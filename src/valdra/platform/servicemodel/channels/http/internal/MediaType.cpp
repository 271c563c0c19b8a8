/*
 * Splits a header at the semicolons outside quotes: the first part becomes the type, each later
 * non-empty one a name and value in header order. Parse strips quotes through Unquote as it
 * stores, so Parameter returns values ready for use.
 */
#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"

#include <boost/beast/core/string.hpp>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

// Optional white space around the parts of a header value (RFC 9110).
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

MediaType MediaType::Parse(std::string_view header) {
  MediaType media;
  std::size_t start = 0;
  bool first = true;
  // An empty header still takes one pass, which gives an empty type; a trailing ';' adds an empty
  // part that is skipped.
  while (start <= header.size()) {
    // A quoted value may hold ';'.
    std::size_t end = start;
    bool quoted = false;
    // A quote left open runs to the end of the header, so the rest stays in one part.
    while (end < header.size() && (quoted || header[end] != ';')) {
      if (header[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view part = Trim(header.substr(start, end - start));
    if (first) {
      media.type_ = std::string(part);
      first = false;
    } else if (!part.empty()) {
      // Split at the first '=', so a value may hold more of them; a part without one becomes a
      // name with an empty value.
      const auto equals = part.find('=');
      media.parameters_.emplace_back(std::string(Trim(part.substr(0, equals))),
                                     equals == std::string_view::npos ? "" : Unquote(part.substr(equals + 1)));
    }
    if (end >= header.size()) break;
    start = end + 1;
  }
  return media;
}

std::string MediaType::Unquote(std::string_view value) {
  value = Trim(value);
  // The size check keeps a lone '"' from counting as both the opening and the closing quote.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool MediaType::EqualsIgnoringCase(std::string_view left, std::string_view right) noexcept {
  return boost::beast::iequals(boost::beast::string_view(left.data(), left.size()),
                               boost::beast::string_view(right.data(), right.size()));
}

bool MediaType::Is(std::string_view type) const noexcept { return EqualsIgnoringCase(type_, type); }

std::optional<std::string> MediaType::Parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters_) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
