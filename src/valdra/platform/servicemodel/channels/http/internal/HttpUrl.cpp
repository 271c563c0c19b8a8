/*
 * Cuts an address into its parts from left to right, through views into the caller's text: the
 * scheme, then the authority up to the first '/' or '?', then path and query. Bad input throws
 * ArgumentException, so a caller gets a complete HttpUrl or none. Authority and ToString join the
 * stored parts again, with the port and IPv6 brackets written out.
 */
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"

#include <algorithm>
#include <cctype>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

[[noreturn]] void Refuse(std::string_view address, std::string_view why) {
  throw ArgumentException("The address '" + std::string(address) + "' is not a valid HTTP address: " +
                              std::string(why) + ".",
                          "address");
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

HttpUrl HttpUrl::Parse(std::string_view address) {
  // Unsigned, since as a signed char a byte above 0x7f would be negative and count as a control
  // character.
  for (const unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) Refuse(address, "it holds a space or a control character");
  }
  const auto schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos) Refuse(address, "it has no scheme");
  HttpUrl url;
  url.scheme_ = Lower(address.substr(0, schemeEnd));
  if (url.scheme_ != "http" && url.scheme_ != "https" && url.scheme_ != "net.tcp") {
    Refuse(address, "the scheme is none of http, https and net.tcp");
  }
  if (address.find('#') != std::string_view::npos) Refuse(address, "it has a fragment");

  std::string_view rest = address.substr(schemeEnd + 3);
  // npos is the largest value, so the minimum is npos only when both are absent. "h?wsdl" cuts at
  // 1: authority "h", tail "?wsdl", and the empty path becomes "/".
  const auto authorityEnd = std::min(rest.find('/'), rest.find('?'));
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  // Only the authority is searched: an '@' in the path or query is accepted.
  if (authority.find('@') != std::string_view::npos) Refuse(address, "user information is not supported");

  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) Refuse(address, "the IPv6 address has no closing bracket");
    url.host_ = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') Refuse(address, "text follows the IPv6 address");
      portText = after.substr(1);
      if (portText.empty()) Refuse(address, "the port is empty");
    }
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails: "::1" leaves an
    // empty host.
    const auto colon = authority.find(':');
    url.host_ = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) Refuse(address, "the port is empty");
    }
  }
  if (url.host_.empty()) Refuse(address, "the host is empty");
  // Empty here means that no port was written: "h:" was refused above.
  if (portText.empty()) {
    url.port_ = url.IsHttps() ? 443 : url.IsNetTcp() ? 808 : 80;
  } else {
    // Five digits at most keep stoul from overflowing; 99999 still gets through to the range check
    // below.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(),
                                            [](unsigned char c) { return std::isdigit(c) != 0; })) {
      Refuse(address, "the port is not a number from 0 to 65535");
    }
    const unsigned long port = std::stoul(std::string(portText));
    if (port > 65535) Refuse(address, "the port is not a number from 0 to 65535");
    url.port_ = static_cast<std::uint16_t>(port);
  }

  // Only the first '?' separates; later ones stay in the query.
  const auto queryStart = tail.find('?');
  url.path_ = std::string(tail.substr(0, queryStart));
  if (url.path_.empty()) url.path_.push_back('/');  // not = "/": GCC 12's -Wrestrict misreads that at -O3
  if (queryStart != std::string_view::npos) url.query_ = std::string(tail.substr(queryStart + 1));
  return url;
}

std::string HttpUrl::Authority() const {
  // Parse lets a colon into the host only from within brackets, so a colon is enough to tell that
  // they must be put back.
  const bool ipv6 = host_.find(':') != std::string::npos;
  return (ipv6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

std::string HttpUrl::ToString() const {
  return scheme_ + "://" + Authority() + path_ + (query_.empty() ? "" : "?" + query_);
}

HttpUrl HttpUrl::WithPort(std::uint16_t port) const {
  HttpUrl copy = *this;
  copy.port_ = port;
  return copy;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
