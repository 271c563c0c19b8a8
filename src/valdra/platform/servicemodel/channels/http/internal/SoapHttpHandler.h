// SoapHttpHandler: the SOAP side of an HTTP endpoint: turns a request the
// listener took in into a Message, hands it to the endpoint's dispatch, and
// the reply (or fault) into the HTTP reply, as a WCF HTTP endpoint does:
//
//   POST, path of the endpoint, the binding's content type
//     SOAP 1.1: text/xml (charset utf-8 when given), action from SOAPAction
//     SOAP 1.2: application/soap+xml (charset utf-8 when given); the action
//               is the a:Action header, else the content type's action
//     binary:   application/soap+msbin1 (the binding's MessageEncoder)
//   -> 200 with the reply, 500 with a fault (Message::IsFault)
//
//   GET, path of the endpoint, query `wsdl` or `singleWsdl` (any case),
//   when a MetadataProvider is given
//     -> 200, text/xml; charset=utf-8, the provider's document
//
// What it answers itself, before the dispatch sees anything:
//   404  another path;
//   405  another method, or a GET the above does not serve;
//   415  another content type or charset;
//   400  a body that is no SOAP envelope the reader accepts (not XML, a
//        DTD, over the reader quotas, no body): a Sender fault of the
//        endpoint's version whose reason says why;
//   500  an envelope of the other SOAP version: a VersionMismatch fault.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerRequest.h"
#include "valdra/platform/servicemodel/channels/http/HttpListenerResponse.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class SoapHttpHandler {
 public:
  // MessageDispatch: the reply to a request message (never throws for a
  // request it cannot serve: that is a fault message), or none for a
  // one-way operation, which is answered 202 Accepted with no body, as a
  // .NET host answers it and a .NET client expects.
  using MessageDispatch = std::function<std::optional<Message>(Message request, const HttpListenerRequest& http)>;
  // MetadataProvider: the WSDL document of the endpoint; none when empty.
  // Called on the listener's threads, any number at once.
  using MetadataProvider = std::function<std::string()>;

  SoapHttpHandler(const Binding& binding, std::string path, MessageDispatch dispatch,
                  MetadataProvider metadata = {});

  HttpListenerResponse operator()(const HttpListenerRequest& request) const;

  // ContentType: of a text binding's replies ("text/xml; charset=utf-8" or
  // "application/soap+xml; charset=utf-8").
  static std::string ContentType(const MessageVersion& version);

 private:
  HttpListenerResponse Fault(int status, FaultCode code, std::string reason) const;
  HttpListenerResponse Reply(const Message& message) const;

  MessageVersion version_;
  std::shared_ptr<const MessageEncoder> encoder_;
  std::string contentType_;  // the encoder's, of every reply
  Serialization::XmlReaderQuotas quotas_;
  std::string path_;  // the endpoint's, without trailing '/'
  MessageDispatch dispatch_;
  MetadataProvider metadata_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
