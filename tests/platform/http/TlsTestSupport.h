// TlsTestSupport: the certificates of the HTTPS tests, made at test time by
// examples/make-test-certificates.sh (nothing private is committed), and a
// kept-alive TLS client that verifies the server against the test CA.
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "platform/http/SoapCalls.h"

namespace HttpTests {

// Certificates: the folder of the test certificates, made once per test
// program (the script's list of files).
inline const std::filesystem::path& Certificates() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path where = std::filesystem::path(VALDRA_HTTP_CERT_DIR) / std::to_string(::getpid());
    const std::string command = std::string("'") + VALDRA_CERT_SCRIPT + "' '" + where.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("making the test certificates failed");
    return where;
  }();
  return folder;
}
inline std::string Cert(const char* name) { return (Certificates() / name).string(); }

struct TlsClientOptions {
  std::string caFile = Cert("ca.pem");
  std::string certificateFile;  // a client certificate, when set
  std::string keyFile;
  // Limits the client to old protocols (for the refusal tests).
  bool onlyTls11 = false;
};

// TlsKeepAliveClient: one kept-alive TLS connection to 127.0.0.1:port.
class TlsKeepAliveClient {
 public:
  explicit TlsKeepAliveClient(std::uint16_t port, const TlsClientOptions& options = {})
      : context_(boost::asio::ssl::context::tls_client) {
    context_.load_verify_file(options.caFile);
    context_.set_verify_mode(boost::asio::ssl::verify_peer);
    if (!options.certificateFile.empty()) {
      context_.use_certificate_chain_file(options.certificateFile);
      context_.use_private_key_file(options.keyFile, boost::asio::ssl::context::pem);
    }
    if (options.onlyTls11) {
      SSL_CTX_set_min_proto_version(context_.native_handle(), TLS1_VERSION);
      SSL_CTX_set_max_proto_version(context_.native_handle(), TLS1_1_VERSION);
      SSL_CTX_set_security_level(context_.native_handle(), 0);
    }
    stream_ = std::make_unique<Stream>(io_, context_);
    stream_->set_verify_callback(boost::asio::ssl::host_name_verification("127.0.0.1"));
    auto& socket = boost::beast::get_lowest_layer(*stream_);
    socket.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    socket.set_option(boost::asio::ip::tcp::no_delay(true));
    timeval limit{30, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }

  // Handshake: the handshake's outcome (a failure is no exception here).
  boost::system::error_code Handshake() {
    boost::system::error_code error;
    stream_->handshake(boost::asio::ssl::stream_base::client, error);
    return error;
  }

  boost::beast::http::response<boost::beast::http::string_body> Call(std::string_view path, std::string body,
                                                                     bool soap12, std::string_view action) {
    auto request = SoapRequest(path, std::move(body), soap12, action);
    return Send(request);
  }

  // WriteRaw: bytes as they are, over TLS (part of a request, say).
  void WriteRaw(std::string_view bytes) { boost::asio::write(*stream_, boost::asio::buffer(bytes)); }

  // CloseWithoutCloseNotify: ends the connection as a peer that skips TLS's
  // close_notify does: sends TCP's FIN, then reads (and drops) what the
  // server sends until it closes, so the server has seen the end.
  void CloseWithoutCloseNotify() {
    auto& socket = boost::beast::get_lowest_layer(*stream_);
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send);
    char sink[4096];
    boost::system::error_code error;
    while (!error) socket.read_some(boost::asio::buffer(sink), error);
  }

  // Send: a request as it is, and its response.
  boost::beast::http::response<boost::beast::http::string_body> Send(
      boost::beast::http::request<boost::beast::http::string_body>& request) {
    namespace http = boost::beast::http;
    http::write(*stream_, request);
    http::response<http::string_body> response;
    http::read(*stream_, buffer_, response);
    return response;
  }

 private:
  using Stream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;
  boost::asio::io_context io_;
  boost::asio::ssl::context context_;
  std::unique_ptr<Stream> stream_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace HttpTests
