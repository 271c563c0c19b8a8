// HttpListenerRequest: one HTTP request as an HttpListener hands it to its
// handler: whole, within the binding's limits, its body read.
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>
#include <string>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

struct VALDRA_TOOLKIT_EXPORT HttpListenerRequest {
  std::string Method;       // "POST", "GET", ... as sent
  std::string Path;         // the target up to '?'
  std::string Query;        // after '?', without it
  std::string ContentType;  // the Content-Type header, empty when absent
  // SOAPAction: the header's value as sent (quotes included); none when the
  // request has no such header.
  std::optional<std::string> SoapAction;
  std::string Body;
  // RemoteAddress: "address:port" of the peer, for log records.
  std::string RemoteAddress;
  // ClientCertificateSubject: the verified client certificate's subject
  // (one line, RFC 2253) on an HTTPS endpoint that asks for one; else empty.
  std::string ClientCertificateSubject;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
