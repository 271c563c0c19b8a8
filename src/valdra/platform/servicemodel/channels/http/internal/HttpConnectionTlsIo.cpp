// HttpConnectionIo over TLS (see HttpConnectionIo.h).
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionIoSteps.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

void HttpConnectionIo::ReadHeader(TlsStream& stream, boost::beast::flat_buffer& buffer, HttpExchange::Parser& parser,
                                  Done done) {
  HttpConnectionIoSteps::ReadHeader(stream, buffer, parser, std::move(done));
}

void HttpConnectionIo::ReadBody(TlsStream& stream, boost::beast::flat_buffer& buffer, HttpExchange::Parser& parser,
                                Done done) {
  HttpConnectionIoSteps::ReadBody(stream, buffer, parser, std::move(done));
}

// The shared step moves the bytes into a buffer held by the completion handler, so they outlive
// this call, which returns before the write is done. `stream` is only referenced: the caller keeps
// it alive, and starts no second write on it, until `done` runs.
void HttpConnectionIo::Write(TlsStream& stream, std::string bytes, Done done) {
  HttpConnectionIoSteps::Write(stream, std::move(bytes), std::move(done));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
