// HttpConnection: one accepted connection of an HttpListener, over plain
// TCP (boost::beast::tcp_stream) or TLS (boost::beast::ssl_stream of one).
//
// It reads one request at a time, header first (to answer 100-continue and
// refuse a too large Content-Length before any body is read), answers it
// through the handler, and reads the next while the connection is kept
// alive. Every read of a request is bounded by the binding's
// ReceiveTimeout, the TLS handshake by OpenTimeout (and ReceiveTimeout,
// when shorter); every write by its SendTimeout. All steps run on the
// connection's executor (one thread's io_context), except Abort's and
// ShutDownStranded's shutdown of a connection no step can reach.
//
// The read and write deadlines share one timer that is re-armed only when
// it fires: a call moves the deadline forward without a timer operation of
// its own (arming and cancelling a timer for each read and each write cost
// two timerfd updates and two more turns of the event loop per call).
#pragma once

#include <malloc.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionIo.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpExchange.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpMessageBytes.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpListenerState.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

template <class Stream>
class HttpConnection : public HttpConnectionBase {
  static constexpr bool IsTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;

 public:
  template <class... TlsContext>
  HttpConnection(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<HttpListenerState> state,
                 TlsContext&... context)
      : stream_(std::move(socket), context...),
        state_(std::move(state)),
        deadlineTimer_(stream_.get_executor()),
        // Room for a whole header and one read of body beyond it: a
        // connection's memory is bounded whatever the peer sends.
        buffer_(state_->binding.MaxRequestHeaderSize() + 65536),
        descriptor_(boost::beast::get_lowest_layer(stream_).socket().native_handle()) {
    boost::system::error_code ignored;
    const auto peer = boost::beast::get_lowest_layer(stream_).socket().remote_endpoint(ignored);
    remote_ = peer.address().to_string(ignored) + ":" + std::to_string(peer.port());
    call_.RemoteAddress = remote_;
  }

  ~HttpConnection() override {
    std::lock_guard lock(state_->mutex);
    state_->connections.erase(this);
    state_->drained.notify_all();
  }

  void Start() {
    {
      std::lock_guard lock(state_->mutex);
      state_->connections.insert(this);
    }
    boost::asio::dispatch(stream_.get_executor(), [self = Self()] { self->Begin(); });
  }

  void StopIfIdle() override {
    boost::asio::dispatch(stream_.get_executor(), [self = Self()] {
      if (self->handshaking_ || (self->waitingForRequest_ && (!self->parser_ || !self->parser_->got_some()))) {
        boost::system::error_code ignored;
        boost::beast::get_lowest_layer(self->stream_).socket().close(ignored);
      }
    });
  }

  std::optional<std::string> Abort() override {
    boost::asio::dispatch(stream_.get_executor(), [self = Self()] {
      boost::system::error_code ignored;
      boost::beast::get_lowest_layer(self->stream_).socket().close(ignored);
    });
    // While the handler runs nothing closes the socket (that happens on the
    // strand the handler holds), so its descriptor is still this
    // connection's: shutting it down wakes the peer, and the reply written
    // after the handler fails.
    std::lock_guard lock(callMutex_);
    if (!inCall_) return std::nullopt;
    ::shutdown(descriptor_, SHUT_RDWR);
    const auto running = std::chrono::duration<double>(std::chrono::steady_clock::now() - callSince_).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", running);
    return call_.Method + " " + call_.Path + " from " + remote_ + ", in its handler for " + seconds + " s";
  }

  void ShutDownStranded() override {
    // No thread runs this connection's steps any more (its context is
    // stopped), and none is inside its OnRequest (inCall_ stays set until
    // the reply's write has begun): its socket may be looked at from here.
    // What its thread did to it came before that thread entered the handler
    // that holds it, whose call mutex Abort has taken since; a thread that
    // was joined is ordered by the join.
    std::lock_guard lock(callMutex_);
    if (inCall_) return;
    if (boost::beast::get_lowest_layer(stream_).socket().is_open()) ::shutdown(descriptor_, SHUT_RDWR);
  }

 private:
  std::shared_ptr<HttpConnection> Self() {
    return std::static_pointer_cast<HttpConnection>(shared_from_this());
  }

  void Warn(const std::string& what) {
    state_->events.Report(TransportEventLevel::Warning, "Connection from " + remote_ + ": " + what);
  }

  void Begin() {
    if constexpr (IsTls) {
      handshaking_ = true;
      // The connection waits for its first request from the moment it is
      // accepted, so ReceiveTimeout bounds the handshake too.
      boost::beast::get_lowest_layer(stream_).expires_after(
          std::min(state_->binding.OpenTimeout(), state_->binding.ReceiveTimeout()));
      stream_.async_handshake(boost::asio::ssl::stream_base::server,
                              [self = Self()](boost::system::error_code error) { self->OnHandshake(error); });
    } else {
      ReadHeader();
    }
  }

  void OnHandshake(boost::system::error_code error) {
    if constexpr (IsTls) {
      handshaking_ = false;
      if (error) {
        if (state_->closing) return;  // closed as idle by Close
        std::string reason = error == boost::beast::error::timeout ? "the TLS handshake timed out" : error.message();
        const long verify = SSL_get_verify_result(stream_.native_handle());
        if (verify != X509_V_OK) reason += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
        Warn("TLS handshake failed: " + reason);
        return;  // the socket closes with the last reference
      }
      if (X509* peer = SSL_get1_peer_certificate(stream_.native_handle()); peer != nullptr) {
        call_.ClientCertificateSubject = SubjectOf(peer);
        X509_free(peer);
      }
      // From here on the deadline timer bounds reads and writes.
      boost::beast::get_lowest_layer(stream_).expires_never();
      ReadHeader();
    }
  }

  static std::string SubjectOf(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) return {};
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string subject(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(bio);
    return subject;
  }

  void ReadHeader() {
    if (state_->closing) return Shutdown();
    parser_.emplace();
    HttpExchange::Limit(*parser_, state_->binding);
    waitingForRequest_ = true;
    // The read deadline is a timer of our own: Beast's stream timeout closes
    // the socket, and a request begun too slowly deserves its 408.
    timedOut_ = false;
    SetDeadline(Phase::Reading, state_->binding.ReceiveTimeout());
    headerDone_ = false;
    ParseRequest();
  }

  enum class Phase { None, Reading, Writing };

  // SetDeadline: `phase` must end within `timeout`. The timer is armed only
  // when none waits or the one waiting would fire too late.
  void SetDeadline(Phase phase, std::chrono::steady_clock::duration timeout) {
    phase_ = phase;
    deadline_ = std::chrono::steady_clock::now() + timeout;
    if (timerArmed_ && timerAt_ <= deadline_) return;
    ArmTimer();
  }

  void ClearDeadline() noexcept { phase_ = Phase::None; }

  void ArmTimer() {
    timerArmed_ = true;
    timerAt_ = deadline_;
    deadlineTimer_.expires_at(deadline_);
    // Weak: a pending deadline keeps no closed connection alive.
    deadlineTimer_.async_wait([weak = std::weak_ptr<HttpConnectionBase>(Self())](boost::system::error_code error) {
      if (error) return;  // re-armed, or the connection went
      if (auto self = weak.lock()) std::static_pointer_cast<HttpConnection>(self)->OnDeadline();
    });
  }

  void OnDeadline() {
    timerArmed_ = false;
    if (phase_ == Phase::None) return;  // armed again by the next phase
    if (std::chrono::steady_clock::now() < deadline_) return ArmTimer();
    boost::system::error_code ignored;
    auto& socket = boost::beast::get_lowest_layer(stream_).socket();
    if (phase_ == Phase::Reading) {
      timedOut_ = true;
      socket.cancel(ignored);
    } else {
      // As Beast's own write timeout: the connection is given up.
      writeTimedOut_ = true;
      socket.close(ignored);
    }
    phase_ = Phase::None;
  }

  // ParseRequest: parses what the buffer holds, first the header (then
  // OnHeader decides whether to go on), then the body, reading more while
  // a part is not whole. Parsing here rather than through Beast's composed
  // reads spares the turns of the event loop they take to complete on
  // bytes already buffered (two a call). Before the request line, the one
  // CRLF a client may send (after a body, as some do) is dropped, reading
  // the bytes that decide first.
  void ParseRequest() {
    if (!parser_->got_some()) {
      const auto data = buffer_.data();
      const auto skip =
          HttpExchange::LeadingEmptyLine(std::string_view(static_cast<const char*>(data.data()), data.size()));
      if (!skip) return ReadMore();
      buffer_.consume(*skip);
    }
    while (!parser_->is_done()) {
      if (buffer_.size() == 0) return ReadMore();
      boost::system::error_code error;
      const std::size_t used = parser_->put(buffer_.data(), error);
      buffer_.consume(used);
      if (error == boost::beast::http::error::need_more) return ReadMore();
      if (error) {
        waitingForRequest_ = false;
        return OnReadError(error);
      }
      if (!headerDone_ && parser_->is_header_done()) {
        headerDone_ = true;
        return OnHeader({});
      }
      if (used == 0) return ReadMore();
    }
    OnRequest({});
  }

  // ReadMore: as much as Beast's own read would take; the end of the
  // stream as Beast reports it (end_of_stream before any byte of a
  // request, partial_message within one).
  void ReadMore() {
    if (buffer_.size() >= buffer_.max_size()) {
      waitingForRequest_ = false;
      return OnReadError(boost::beast::http::error::buffer_overflow);
    }
    stream_.async_read_some(buffer_.prepare(boost::beast::read_size(buffer_, 65536)),
                            [self = Self()](boost::system::error_code error, std::size_t n) {
                              if (error == boost::asio::error::eof) {
                                error = self->parser_->got_some() ? boost::beast::http::error::partial_message
                                                                  : boost::beast::http::error::end_of_stream;
                              }
                              if (error) {
                                self->waitingForRequest_ = false;
                                return self->OnReadError(error);
                              }
                              self->buffer_.commit(n);
                              self->ParseRequest();
                            });
  }

  void OnHeader(boost::system::error_code error) {
    waitingForRequest_ = false;
    if (error) return OnReadError(error);
    if (auto refusal = HttpExchange::HeaderRefusal(*parser_)) {
      ClearDeadline();
      Warn("request refused with 400: " + *refusal);
      lingerOnClose_ = true;
      return Write(HttpExchange::PlainResponse(400), 11, false);
    }
    if (HttpExchange::ExpectsContinue(*parser_)) {
      const boost::beast::http::response<boost::beast::http::empty_body> interim(boost::beast::http::status::continue_,
                                                                                 parser_->get().version());
      HttpConnectionIo::Write(stream_, HttpMessageBytes::Of(interim),
                              [self = Self()](boost::system::error_code writeError, std::size_t) {
                                if (writeError) {
                                  self->ClearDeadline();
                                  return self->Shutdown();
                                }
                                self->ReadBody();
                              });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    // The body as it comes, not held back until the next header.
    parser_->eager(true);
    ParseRequest();
  }

  void OnReadError(boost::system::error_code error) {
    ClearDeadline();
    if (timedOut_ && error == boost::asio::error::operation_aborted) {
      error = boost::beast::error::timeout;
      // An interrupted TLS record cannot carry a reply: just close.
      if constexpr (IsTls) {
        if (parser_ && parser_->got_some()) Warn("the request was not received within the receive timeout");
        return Shutdown();
      }
    }
    const bool gotSome = parser_ && parser_->got_some();
    auto reply = HttpExchange::ReadErrorResponse(error, gotSome);
    if (!reply) {
      if (error == boost::beast::error::timeout) return Shutdown();
      // A TLS peer that closes an idle connection without close_notify (as
      // .NET's HttpClient does) has truncated nothing: no request was begun.
      const bool idleTruncated = error == boost::asio::ssl::error::stream_truncated && !gotSome;
      if (error != boost::beast::http::error::end_of_stream && error != boost::asio::error::operation_aborted &&
          error != boost::asio::error::eof && error != boost::asio::error::connection_reset && !idleTruncated) {
        Warn("read failed: " + error.message());
      }
      return Shutdown();
    }
    Warn("request refused with " + std::to_string(reply->StatusCode) + ": " + error.message());
    lingerOnClose_ = true;
    Write(std::move(*reply), 11, false);
  }

  void OnRequest(boost::system::error_code error) {
    if (error) return OnReadError(error);
    ClearDeadline();
    auto request = parser_->release();
    parser_.reset();
    const unsigned version = request.version();
    const bool askedKeepAlive = request.keep_alive();
    const bool head = HttpExchange::IsHead(request);
    {
      std::lock_guard lock(callMutex_);
      HttpExchange::ToRequest(std::move(request), call_);
      inCall_ = true;
      callSince_ = std::chrono::steady_clock::now();
    }
    HttpListenerResponse reply;
    try {
      reply = state_->handler(call_);
    } catch (const std::exception& failure) {
      state_->events.Report(TransportEventLevel::Error, "The handler of a request from " + remote_ + " failed",
                            &failure);
      reply = HttpExchange::PlainResponse(500);
    }
    // Closing may have begun while the handler ran: this reply is the last.
    Write(std::move(reply), version, askedKeepAlive && !state_->closing, head);
    const std::size_t bodySize = call_.Body.size();
    {
      std::lock_guard lock(callMutex_);
      inCall_ = false;
      // The body is the one part not worth keeping: it may be large.
      std::string().swap(call_.Body);
    }
    if (bodySize >= LargeBody) ReleaseFreeMemory();
  }

  // A request this large leaves the allocator holding free memory of about
  // a few times its size in this thread's arena, which no other thread
  // reuses: handed back at once, a large request costs what it needs
  // whatever the thread count, not that once per thread.
  static constexpr std::size_t LargeBody = 128 * 1024;
  static void ReleaseFreeMemory() noexcept {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
  }

  // Write: the reply; to a HEAD its header alone (RFC 9110 9.3.2).
  void Write(HttpListenerResponse&& reply, unsigned version, bool keepAlive, bool headerOnly = false) {
    const HttpExchange::Response response = HttpExchange::ToResponse(std::move(reply), version, keepAlive);
    writeTimedOut_ = false;
    SetDeadline(Phase::Writing, state_->binding.SendTimeout());
    HttpConnectionIo::Write(stream_, HttpMessageBytes::Of(response, headerOnly),
                            [self = Self(), kept = response.keep_alive()](boost::system::error_code error, std::size_t) {
                              self->OnWritten(error, kept);
                            });
  }

  void OnWritten(boost::system::error_code error, bool keepAlive) {
    ClearDeadline();
    if (error) {
      if (writeTimedOut_ || error == boost::beast::error::timeout) Warn("the reply timed out");
      return Shutdown();
    }
    if (keepAlive) return ReadHeader();
    Shutdown();
  }

  void Shutdown() {
    if constexpr (IsTls) {
      if (!shutDown_ && boost::beast::get_lowest_layer(stream_).socket().is_open()) {
        shutDown_ = true;
        // A bounded close_notify; a peer that never answers it is dropped.
        boost::beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(2));
        stream_.async_shutdown([self = Self()](boost::system::error_code) {
          boost::system::error_code ignored;
          boost::beast::get_lowest_layer(self->stream_).socket().close(ignored);
        });
        return;
      }
    }
    boost::system::error_code ignored;
    auto& socket = boost::beast::get_lowest_layer(stream_).socket();
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    if (lingerOnClose_ && socket.is_open()) {
      // After refusing a request, take in (and drop) what the peer still
      // sends for a short, bounded while, so that closing does not reset
      // the connection before the peer has read the refusal.
      lingerOnClose_ = false;
      boost::beast::get_lowest_layer(stream_).expires_after(std::chrono::milliseconds(500));
      Linger(256 * 1024);
      return;
    }
    socket.close(ignored);
  }

  void Linger(std::size_t budget) {
    auto scratch = std::make_shared<std::array<char, 4096>>();
    boost::beast::get_lowest_layer(stream_).async_read_some(
        boost::asio::buffer(*scratch), [self = Self(), scratch, budget](boost::system::error_code error, std::size_t n) {
          if (error || n >= budget) {
            boost::system::error_code ignored;
            boost::beast::get_lowest_layer(self->stream_).socket().close(ignored);
            return;
          }
          self->Linger(budget - n);
        });
  }

  Stream stream_;
  std::shared_ptr<HttpListenerState> state_;
  boost::asio::steady_timer deadlineTimer_;
  boost::beast::flat_buffer buffer_;
  std::optional<HttpExchange::Parser> parser_;
  const int descriptor_;
  std::string remote_;
  // The request handed to the handler, reused from call to call (its
  // strings keep their room), and whether the handler has it now; Abort
  // reads both on the closing thread.
  std::mutex callMutex_;
  HttpListenerRequest call_;
  bool inCall_ = false;
  std::chrono::steady_clock::time_point callSince_;
  bool handshaking_ = false;
  bool waitingForRequest_ = false;
  bool headerDone_ = false;  // the header of the request being read was checked
  bool timedOut_ = false;       // the read deadline passed
  bool writeTimedOut_ = false;  // the write deadline passed
  Phase phase_ = Phase::None;
  std::chrono::steady_clock::time_point deadline_;
  bool timerArmed_ = false;
  std::chrono::steady_clock::time_point timerAt_;  // when the armed timer fires
  bool shutDown_ = false;
  bool lingerOnClose_ = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
