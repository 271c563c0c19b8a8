// MediaType: a Content-Type header split into its media type and its
// parameters, as the transport reads them on both sides of a call:
//
//   MediaType media = MediaType::Parse("application/soap+xml; charset=UTF-8; action=\"urn:a;b\"");
//   media.Is("application/soap+xml");   // true: the type compares without regard to case
//   media.Parameter("Charset");         // "UTF-8": names without regard to case, values unquoted
//   media.Parameter("action");          // "urn:a;b": a quoted value may hold ';'
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class MediaType {
 public:
  // Parse: the parts of `header`; spaces and tabs around each part are
  // dropped. Never throws for odd text: what it cannot split stays in the
  // type or a parameter as written. Cost O(n).
  static MediaType Parse(std::string_view header);

  // Type: the media type as written ("text/xml"), without parameters.
  const std::string& Type() const noexcept { return type_; }
  // Is: whether the media type is `type`, without regard to case.
  bool Is(std::string_view type) const noexcept;
  // Parameter: the value of the first parameter named `name` (without regard
  // to case), unquoted; none when there is no such parameter.
  std::optional<std::string> Parameter(std::string_view name) const;

  // Unquote: a header value without the spaces around it and the quotes of a
  // quoted string ("\"urn:a\"" is urn:a); a SOAPAction header is read so too.
  static std::string Unquote(std::string_view value);
  // EqualsIgnoringCase: ASCII text compared without regard to case, as
  // header tokens (and .NET's endpoint paths) compare.
  static bool EqualsIgnoringCase(std::string_view left, std::string_view right) noexcept;

 private:
  std::string type_;
  std::vector<std::pair<std::string, std::string>> parameters_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
