/*
 * Pins down how HttpUrl reads an address, once for what it accepts and once for what it refuses. A
 * table test parses each address, compares its parts and then the text ToString writes; a second
 * test expects an ArgumentException naming the parameter address. The tests share no state and
 * open no connection.
 */
#include <gtest/gtest.h>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"

namespace {

using Valdra::Common::Toolkit::Platform::ArgumentException;
using Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal::HttpUrl;

struct UrlCase {
  const char* address;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
  const char* query;
  const char* written;
};

TEST(HttpUrl, ParsesTheAddressesOfEndpoints) {
  const UrlCase cases[] = {
      {"http://127.0.0.1:8080/shop", "http", "127.0.0.1", 8080, "/shop", "", "http://127.0.0.1:8080/shop"},
      {"HTTP://Example.org/a/b?wsdl", "http", "Example.org", 80, "/a/b", "wsdl", "http://Example.org:80/a/b?wsdl"},
      {"https://host", "https", "host", 443, "/", "", "https://host:443/"},
      {"http://[::1]:0/s", "http", "::1", 0, "/s", "", "http://[::1]:0/s"},
      {"http://h:65535?x=1", "http", "h", 65535, "/", "x=1", "http://h:65535/?x=1"},
      {"net.tcp://Shop.example/orders", "net.tcp", "Shop.example", 808, "/orders", "", "net.tcp://Shop.example:808/orders"},
      {"NET.TCP://[::1]:0/s", "net.tcp", "::1", 0, "/s", "", "net.tcp://[::1]:0/s"},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.address);
    const HttpUrl url = HttpUrl::Parse(c.address);
    EXPECT_EQ(url.Scheme(), c.scheme);
    EXPECT_EQ(url.Host(), c.host);
    EXPECT_EQ(url.Port(), c.port);
    EXPECT_EQ(url.Path(), c.path);
    EXPECT_EQ(url.Query(), c.query);
    EXPECT_EQ(url.ToString(), c.written);
  }
  EXPECT_EQ(HttpUrl::Parse("http://h:0/p").WithPort(9).ToString(), "http://h:9/p");
}

TEST(HttpUrl, RefusesWhatIsNoHttpAddress) {
  // 65536 is one past the highest port; the table above accepts 65535.
  for (const char* bad : {"", "127.0.0.1:80/", "ftp://h/", "http://", "http://:80/", "http://h:/", "http://h:65536/",
                          "http://h:8x/", "http://user@h/", "http://h/a b", "http://h/#frag", "http://[::1/",
                          "http://[::1]x/", "http://h:123456/"}) {
    SCOPED_TRACE(bad);
    try {
      HttpUrl::Parse(bad);
      ADD_FAILURE() << "accepted";
    } catch (const ArgumentException& error) {
      EXPECT_EQ(error.ParamName(), "address");
    }
  }
}

}  // namespace
