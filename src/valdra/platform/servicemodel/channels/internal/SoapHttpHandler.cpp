/*
 * Answers one HTTP request to a SOAP endpoint. The call operator checks path, metadata query,
 * method and content type in that order, and a request refused by one of these checks gets a plain
 * HTTP response without its body being parsed. A body that passes is read into a Message, given
 * its action from the place the SOAP version calls for, and handed to the dispatch, whose answer
 * Reply serializes. An envelope that cannot be read is answered with a SOAP fault instead of a
 * plain response.
 */
#include "valdra/platform/servicemodel/channels/internal/SoapHttpHandler.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/FaultCode.h"
#include "valdra/platform/servicemodel/FaultReason.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/internal/HttpExchange.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold for bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Unquote(std::string_view text) {
  text = Trim(text);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// MediaType: a Content-Type split into its media type (lower case) and its
// parameters (names in lower case, values unquoted).
struct MediaType {
  std::string type;
  std::vector<std::pair<std::string, std::string>> parameters;

  // Splits at each ';' outside quotes; the first part becomes the type and later non-empty parts
  // become parameters. For example, Text/XML; Charset="UTF-8" gives type text/xml and the pair
  // charset, UTF-8: values keep their case.
  static MediaType Parse(std::string_view header) {
    MediaType media;
    std::size_t start = 0;
    bool first = true;
    // The bound includes size(), so an empty header still runs once and yields an empty type.
    // After a trailing ';' the last pass sees an empty part, which is skipped.
    while (start <= header.size()) {
      // A quoted value may hold ';'.
      std::size_t end = start;
      bool quoted = false;
      while (end < header.size() && (quoted || header[end] != ';')) {
        if (header[end] == '"') quoted = !quoted;
        ++end;
      }
      const std::string_view part = Trim(header.substr(start, end - start));
      if (first) {
        media.type = Lower(part);
        first = false;
      } else if (!part.empty()) {
        const auto equals = part.find('=');
        // Without '=', substr(0, npos) takes the whole part as the name, and the value is empty.
        media.parameters.emplace_back(Lower(Trim(part.substr(0, equals))),
                                      equals == std::string_view::npos ? "" : Unquote(part.substr(equals + 1)));
      }
      if (end >= header.size()) break;
      start = end + 1;
    }
    return media;
  }

  // Compares exactly, so the name must be passed in lower case. With duplicates the first one
  // wins.
  std::optional<std::string> Parameter(std::string_view name) const {
    for (const auto& [key, value] : parameters) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

}  // namespace

// An empty metadata provider is allowed: it turns the WSDL answer off, and GET is then refused
// like other methods.
SoapHttpHandler::SoapHttpHandler(const Binding& binding, std::string path, MessageDispatch dispatch,
                                 MetadataProvider metadata)
    : version_(binding.MessageVersion()),
      quotas_(binding.ReaderQuotas()),
      path_(std::move(path)),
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
  // Must follow Reply, which has already set 500 for a fault message.
  reply.StatusCode = status;
  return reply;
}

HttpListenerResponse SoapHttpHandler::Reply(const Message& message) const {
  HttpListenerResponse reply;
  reply.StatusCode = message.IsFault() ? 500 : 200;
  reply.ContentType = ContentType(version_);
  message.WriteMessage(reply.Body);
  return reply;
}

HttpListenerResponse SoapHttpHandler::operator()(const HttpListenerRequest& request) const {
  // Paths compare as .NET compares them: without regard to case, and a
  // trailing '/' makes no difference.
  auto normal = [](std::string_view path) {
    // Stripping stops at one character, so "/" stays "/" while "/Svc//" becomes "/svc".
    std::string lower = Lower(path);
    while (lower.size() > 1 && lower.back() == '/') lower.pop_back();
    return lower;
  };
  if (normal(request.Path) != normal(path_)) return HttpExchange::PlainResponse(404);

  // ?singleWsdl too: .NET names its one-file document so, and that is the
  // form served here.
  const std::string query = Lower(request.Query);
  if (request.Method == "GET" && metadata_ && (query == "wsdl" || query == "singlewsdl")) {
    HttpListenerResponse reply;
    reply.ContentType = "text/xml; charset=utf-8";
    reply.Body = metadata_();
    return reply;
  }
  if (request.Method != "POST") {
    HttpListenerResponse refused = HttpExchange::PlainResponse(405);
    // Allow names GET only when there is metadata to serve, in step with the test above.
    refused.Headers.emplace_back("Allow", metadata_ ? "POST, GET" : "POST");
    refused.CloseConnection = false;
    return refused;
  }

  const MediaType media = MediaType::Parse(request.ContentType);
  const bool soap11 = version_.Envelope() == EnvelopeVersion::Soap11;
  const char* expected = soap11 ? "text/xml" : "application/soap+xml";
  const auto charset = media.Parameter("charset");
  // A missing charset is accepted; one that is given must be utf-8 in any case. The media type
  // must match the endpoint's SOAP version exactly.
  if (media.type != expected || (charset && Lower(*charset) != "utf-8")) {
    HttpListenerResponse refused = HttpExchange::PlainResponse(415);
    refused.Body = "Cannot process the message because the content type '" + request.ContentType +
                   "' was not the expected type '" + ContentType(version_) + "'.";
    refused.CloseConnection = false;
    return refused;
  }

  std::optional<Message> message;
  try {
    message = Message::ReadFrom(request.Body, quotas_);
  } catch (const CommunicationException& error) {
    // Only CommunicationException becomes this fault; other exceptions leave the handler. The
    // status is 400 rather than Reply's usual 500 because the sender is at fault.
    return Fault(400, FaultCode::CreateSenderFaultCode(), "The request is not a readable SOAP message: " + error.Message());
  }
  // An envelope of the other SOAP version goes on to the dispatch, which
  // answers it with the VersionMismatch fault.
  if (soap11) {
    // A basic HTTP endpoint takes the action from the HTTP header only.
    message->Headers().SetAction(request.SoapAction ? Unquote(*request.SoapAction) : std::string());
  } else if (message->Headers().Action().empty()) {
    // For SOAP 1.2 the action in the envelope takes precedence; the Content-Type parameter is used
    // only when the envelope has none. If both are absent, the action stays empty and the message
    // is still dispatched.
    if (auto action = media.Parameter("action")) message->Headers().SetAction(*action);
  }
  return Reply(dispatch_(std::move(*message), request));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
