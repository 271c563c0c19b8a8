/*
 * Checks how a Content-Type header is split into a type and its parameters, and how the quotes
 * around a header value are removed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"

namespace {

using Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal::MediaType;

struct MediaCase {
  const char* header;
  const char* type;
  const char* charset;  // null: no charset parameter
  const char* action;   // null: no action parameter
};

TEST(MediaType, SplitsAContentTypeAsBothSidesOfACallReadIt) {
  // In the second header the quoted semicolon stays part of the action, and the type keeps its
  // case. In the last, the empty part is skipped and a charset without a value reads as empty, not
  // as absent.
  const MediaCase cases[] = {
      {"text/xml; charset=utf-8", "text/xml", "utf-8", nullptr},
      {"  Application/SOAP+XML ;CHARSET=\"UTF-8\" ; action=\"urn:a;b\"", "Application/SOAP+XML", "UTF-8", "urn:a;b"},
      {"text/xml", "text/xml", nullptr, nullptr},
      {"", "", nullptr, nullptr},
      {"text/xml;;charset", "text/xml", "", nullptr},
  };
  for (const MediaCase& c : cases) {
    SCOPED_TRACE(c.header);
    const MediaType media = MediaType::Parse(c.header);
    EXPECT_EQ(media.Type(), c.type);
    EXPECT_TRUE(media.Is(c.type));
    EXPECT_EQ(media.Parameter("charset"), c.charset ? std::optional<std::string>(c.charset) : std::nullopt);
    // Asked for with a capital while the header has it in lower case: parameter names match in any
    // case.
    EXPECT_EQ(media.Parameter("Action"), c.action ? std::optional<std::string>(c.action) : std::nullopt);
  }
  EXPECT_TRUE(MediaType::Parse("TEXT/XML").Is("text/xml"));
  EXPECT_FALSE(MediaType::Parse("text/xml2").Is("text/xml"));
}

TEST(MediaType, UnquotesAHeaderValue) {
  EXPECT_EQ(MediaType::Unquote(" \"urn:shop/Get\" "), "urn:shop/Get");
  EXPECT_EQ(MediaType::Unquote("urn:shop/Get"), "urn:shop/Get");
  // A lone quote has no partner, so it stays.
  EXPECT_EQ(MediaType::Unquote("\""), "\"");
  EXPECT_EQ(MediaType::Unquote(""), "");
}

}  // namespace
