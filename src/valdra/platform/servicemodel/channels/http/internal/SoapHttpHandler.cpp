#include "valdra/platform/servicemodel/channels/http/internal/SoapHttpHandler.h"

#include <optional>

#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/FaultCode.h"
#include "valdra/platform/servicemodel/FaultReason.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"
#include "valdra/platform/servicemodel/channels/http/internal/MediaType.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

constexpr std::size_t ReplyReserve = 2048;

// Paths compare as .NET compares them: without regard to case, and a
// trailing '/' makes no difference.
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

SoapHttpHandler::SoapHttpHandler(const Binding& binding, std::string path, MessageDispatch dispatch,
                                 MetadataProvider metadata)
    : version_(binding.MessageVersion()),
      encoder_(MessageEncoder::Create(binding.Encoder().Encoding(), binding.MessageVersion())),
      contentType_(encoder_->ContentType()),
      quotas_(binding.ReaderQuotas()),
      path_(WithoutTrailingSlashes(path)),
      dispatch_(std::move(dispatch)),
      metadata_(std::move(metadata)) {}

std::string SoapHttpHandler::ContentType(const MessageVersion& version) {
  return version.Envelope() == EnvelopeVersion::Soap11 ? "text/xml; charset=utf-8"
                                                       : "application/soap+xml; charset=utf-8";
}

HttpListenerResponse SoapHttpHandler::Fault(int status, FaultCode code, std::string reason) const {
  const Message fault =
      Message::CreateMessage(version_, MessageFault::CreateFault(std::move(code), FaultReason(std::move(reason))), "");
  HttpListenerResponse reply = Reply(fault);
  reply.StatusCode = status;
  return reply;
}

HttpListenerResponse SoapHttpHandler::Reply(const Message& message) const {
  HttpListenerResponse reply;
  reply.StatusCode = message.IsFault() ? 500 : 200;
  reply.ContentType = contentType_;
  // Room for a usual envelope at once, rather than the string doubling its
  // way up from empty as the writer appends.
  reply.Body.reserve(ReplyReserve);
  encoder_->WriteMessage(message, reply.Body);
  return reply;
}

HttpListenerResponse SoapHttpHandler::operator()(const HttpListenerRequest& request) const {
  if (!MediaType::EqualsIgnoringCase(WithoutTrailingSlashes(request.Path), path_)) return HttpExchange::PlainResponse(404);

  // ?singleWsdl too: .NET names its one-file document so, and that is the
  // form served here.
  if (request.Method == "GET" && metadata_ &&
      (MediaType::EqualsIgnoringCase(request.Query, "wsdl") || MediaType::EqualsIgnoringCase(request.Query, "singleWsdl"))) {
    HttpListenerResponse reply;
    reply.ContentType = "text/xml; charset=utf-8";
    reply.Body = metadata_();
    return reply;
  }
  if (request.Method != "POST") {
    HttpListenerResponse refused = HttpExchange::PlainResponse(405);
    refused.Headers.emplace_back("Allow", metadata_ ? "POST, GET" : "POST");
    refused.CloseConnection = false;
    return refused;
  }

  const bool soap11 = version_.Envelope() == EnvelopeVersion::Soap11;
  if (!encoder_->IsContentTypeSupported(request.ContentType)) {
    HttpListenerResponse refused = HttpExchange::PlainResponse(415);
    refused.Body = "Cannot process the message because the content type '" + request.ContentType +
                   "' was not the expected type '" + contentType_ + "'.";
    refused.CloseConnection = false;
    return refused;
  }

  std::optional<Message> message;
  try {
    message = encoder_->ReadMessage(request.Body, quotas_);
  } catch (const CommunicationException& error) {
    return Fault(400, FaultCode::CreateSenderFaultCode(), "The request is not a readable SOAP message: " + error.Message());
  }
  // An envelope of the other SOAP version goes on to the dispatch, which
  // answers it with the VersionMismatch fault.
  if (soap11) {
    // A basic HTTP endpoint takes the action from the HTTP header only.
    message->Headers().SetAction(request.SoapAction ? MediaType::Unquote(*request.SoapAction) : std::string());
  } else if (message->Headers().Action().empty()) {
    if (auto action = MediaType::Parse(request.ContentType).Parameter("action")) message->Headers().SetAction(*action);
  }
  std::optional<Message> reply = dispatch_(std::move(*message), request);
  if (!reply) {
    HttpListenerResponse accepted;
    accepted.StatusCode = 202;
    return accepted;
  }
  return Reply(*reply);
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
