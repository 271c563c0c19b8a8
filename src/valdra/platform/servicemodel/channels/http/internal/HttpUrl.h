// HttpUrl: the parts of an http://, https:// or net.tcp:// endpoint
// address, shared by the listeners and the client channels of both
// transports.
//
//   HttpUrl url = HttpUrl::Parse("http://127.0.0.1:8080/shop?wsdl");
//   url.Scheme() == "http"; url.Host() == "127.0.0.1"; url.Port() == 8080;
//   url.Path() == "/shop"; url.Query() == "wsdl";
//
// The host is a name, an IPv4 address or an IPv6 address in brackets
// ("http://[::1]:80/", Host() "::1"). Without a port the scheme's own
// applies (80, 443, 808 for net.tcp); port 0 asks a listener for an ephemeral port. An empty
// path is "/". The scheme and host compare without regard to case; the
// path is kept as written (percent-escapes are not decoded).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpUrl {
 public:
  // Parse: the parts of `address`. ArgumentException (parameter "address")
  // for another scheme, user information, an empty host, a port that is not
  // a number from 0 to 65535, a fragment, or characters a URL cannot hold
  // (spaces, control characters). Cost O(n).
  static HttpUrl Parse(std::string_view address);

  // Scheme: "http", "https" or "net.tcp", in lower case.
  const std::string& Scheme() const noexcept { return scheme_; }
  bool IsHttps() const noexcept { return scheme_ == "https"; }
  bool IsNetTcp() const noexcept { return scheme_ == "net.tcp"; }
  // Host: as written, without the brackets of an IPv6 address.
  const std::string& Host() const noexcept { return host_; }
  std::uint16_t Port() const noexcept { return port_; }
  // Path: from the first '/' up to '?', "/" when empty.
  const std::string& Path() const noexcept { return path_; }
  // Query: after '?', without it; empty when none.
  const std::string& Query() const noexcept { return query_; }

  // Authority: "host:port" as it goes in a Host header (brackets for IPv6).
  std::string Authority() const;
  // ToString: scheme://authority/path[?query], with the port always written.
  std::string ToString() const;
  // WithPort: the same address with another port (an ephemeral port once
  // a listener has bound it).
  HttpUrl WithPort(std::uint16_t port) const;

 private:
  HttpUrl() = default;

  std::string scheme_;
  std::string host_;
  std::uint16_t port_ = 0;
  std::string path_;
  std::string query_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
