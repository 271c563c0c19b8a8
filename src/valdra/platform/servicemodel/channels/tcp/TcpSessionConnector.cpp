/*
 * Opens a client session while the caller's thread waits. Connect checks its arguments, resolves
 * the host and connects the socket, then sends the first preamble records and leaves the rest of
 * the exchange to ClientPreamble on the session's strand. The result comes back through an
 * Outcome, whose future Connect waits on, so errors found on a transport thread are thrown on the
 * caller's. One deadline, taken from OpenTimeout, bounds resolving, connecting and the preamble
 * together. The channel is returned after the Preamble Ack and once the receiver has been
 * attached.
 */
#include "valdra/platform/servicemodel/channels/tcp/TcpSessionConnector.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/internal/ClientTlsContext.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpClientContext.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace net = boost::asio;
using boost::system::error_code;
using tcp = net::ip::tcp;
using internal::FramingEncoder;
using internal::FramingFault;
using internal::FramingRecord;
using internal::FramingRecordType;
using internal::TcpSession;
using Clock = std::chrono::steady_clock;

namespace {

// Outcome: what a step on the transport's threads hands back to Connect,
// once (a late step after Connect gave up finds it taken).
template <class T>
struct Outcome {
  std::promise<T> promise;
  std::once_flag once;
  // A second set_value on the same promise would throw std::future_error, here on a transport
  // thread; call_once makes the first value count and drops the others.
  void Set(T value) {
    std::call_once(once, [&] { promise.set_value(std::move(value)); });
  }
};

// Chooses the exception type from the fault's name. EndpointNotFound gets the type that a failed
// resolve or connect gets, so a caller handles the three alike; a busy or unavailable service is a
// plain CommunicationException; whatever else arrives, unknown faults included, is a
// ProtocolException.
std::exception_ptr FaultError(const std::string& address, const std::string& uri) {
  const std::string what = "The service at '" + address + "' refused the session with the framing fault " + uri + ".";
  const std::string_view name = FramingFault::NameOf(uri);
  if (name == FramingFault::EndpointNotFound) return std::make_exception_ptr(EndpointNotFoundException(what));
  if (name == FramingFault::ServerTooBusy || name == FramingFault::EndpointUnavailable) {
    return std::make_exception_ptr(CommunicationException(what));
  }
  return std::make_exception_ptr(ProtocolException(what));
}

// ClientPreamble: the initiator's side of the preamble, on the session's
// strand: the records up to the Preamble Ack, with the TLS upgrade between.
struct ClientPreamble : std::enable_shared_from_this<ClientPreamble> {
  std::shared_ptr<TcpSession> session;
  std::shared_ptr<IDuplexSessionReceiver> receiver;
  // Null without transport security. Records() and Upgrade() both go by this pointer to tell
  // whether an upgrade is part of the exchange.
  std::shared_ptr<internal::ClientTlsContext> tls;
  std::string address;
  std::string host;
  bool secured = false;  // the TLS upgrade is done
  // Carries a null exception_ptr for success, otherwise the exception that Connect rethrows.
  std::shared_ptr<Outcome<std::exception_ptr>> outcome;

  // Records: the preamble up to Preamble End, or to the upgrade request.
  std::string Records() const {
    std::string preamble;
    FramingEncoder::Preamble(preamble, internal::FramingMode::Duplex, address,
                             internal::FramingKnownEncoding::BinarySession);
    // With TLS the records stop at the upgrade request, and Preamble End follows from Upgrade()
    // after the handshake; without it Preamble End goes out at once and the next record expected
    // is the Ack.
    if (tls) {
      FramingEncoder::UpgradeRequest(preamble, internal::kFramingUpgradeTls);
    } else {
      FramingEncoder::Single(preamble, FramingRecordType::PreambleEnd);
    }
    return preamble;
  }

  // Asks for one record; OnRecord decides whether another is needed. The callback holds a shared
  // reference because Connect may have timed out and dropped its own before the answer comes.
  void Read() {
    session->ReadRecord([self = shared_from_this()](std::optional<FramingRecord> record, std::exception_ptr error) {
      self->OnRecord(std::move(record), std::move(error));
    });
  }

  void Fail(std::exception_ptr error) {
    // Aborting comes first, so that the session is already being torn down when Set wakes Connect
    // and the caller sees the exception.
    session->Abort();
    outcome->Set(std::move(error));
  }

  void OnRecord(std::optional<FramingRecord> record, std::exception_ptr error) {
    if (error) {
      // Rethrown only to get at the message, which is then wrapped in an exception that names the
      // service.
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        // Over TLS the service refuses what the handshake left open (above
        // all, a client certificate it does not take) with an alert that
        // reaches us only here, with TLS 1.3 after the handshake returned.
        if (secured) {
          return Fail(std::make_exception_ptr(SecurityNegotiationException(
              "The service at '" + address + "' broke off the secured session's preamble: " + e.what())));
        }
        return Fail(std::make_exception_ptr(ProtocolException("The service at '" + address +
                                                              "' broke off the session's preamble: " + e.what())));
      }
    }
    switch (record->type) {
      case FramingRecordType::UpgradeResponse:
        return Upgrade();
      case FramingRecordType::PreambleAck:
        // The receiver is attached before the outcome is set, so Connect cannot return a session
        // that has not begun. No Read() follows, as the preamble ends here.
        session->Begin(std::move(receiver));
        return outcome->Set(nullptr);
      case FramingRecordType::Fault:
        return Fail(FaultError(address, record->payload));
      default:
        return Fail(std::make_exception_ptr(ProtocolException(
            "The service at '" + address + "' answered the preamble with a " +
            internal::FramingRecordTypeName(static_cast<std::uint8_t>(record->type)) + " record.")));
    }
  }

  void Upgrade() {
    // Without TLS settings no upgrade was requested, and the code below would dereference a null
    // pointer.
    if (!tls) {
      return Fail(std::make_exception_ptr(
          ProtocolException("The service at '" + address + "' answered an upgrade that was not asked for.")));
    }
    error_code notAnAddress;
    const bool hostIsIp = (net::ip::make_address(host, notAnAddress), !notAnAddress);
    // Aliasing shared_ptr: it points at the inner SSL context but shares ownership of the whole
    // ClientTlsContext, which therefore lives as long as the context is held.
    auto context = std::shared_ptr<net::ssl::context>(tls, &tls->Context());
    session->UpgradeToTls(
        context, internal::TlsRole::Client,
        [tls = tls, host = host, hostIsIp](SSL* ssl) { return tls->PrepareConnection(ssl, host, hostIsIp); },
        [self = shared_from_this()](error_code error, const std::string& reason) {
          if (error) {
            return self->Fail(std::make_exception_ptr(SecurityNegotiationException(
                "The TLS handshake with '" + self->address + "' failed: " + reason + ".")));
          }
          // Set before the next Read(), so that a connection broken off from now on is reported as
          // a SecurityNegotiationException rather than a ProtocolException.
          self->secured = true;
          std::string end;
          FramingEncoder::Single(end, FramingRecordType::PreambleEnd);
          // Preamble End was held back until now and travels inside the TLS session; the Read()
          // after it waits for the Ack.
          self->session->Write(std::move(end), nullptr);
          self->Read();
        });
  }
};

// ConnectWithin: connects `socket` to the first of `endpoints` that takes
// the connection, on the caller's thread, which waits for it in any case:
// over loopback the connection is made within the call, with no hand-over
// to a transport thread and back. Each attempt is bounded by `deadline`
// (timed_out past it); the last error otherwise.
error_code ConnectWithin(tcp::socket& socket, const std::vector<tcp::endpoint>& endpoints,
                         Clock::time_point deadline) {
  // The result if the list is empty; otherwise each attempt overwrites it.
  error_code error = net::error::host_not_found;
  error_code ignored;
  for (const auto& endpoint : endpoints) {
    // A failed attempt leaves its descriptor open, and open() on an open socket is an error. On
    // the first pass there is nothing to close.
    socket.close(ignored);
    socket.open(endpoint.protocol(), error);
    // The descriptor itself must be non-blocking: the raw connect() below then returns EINPROGRESS
    // instead of blocking beyond the deadline.
    if (!error) socket.native_non_blocking(true, error);
    if (error) continue;
    if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) return {};
    if (errno != EINPROGRESS) {
      error = error_code(errno, boost::system::system_category());
      continue;
    }
    for (;;) {
      // Recomputed on each pass, so interrupted or partial waits do not extend the total. With
      // 90,000 ms left, poll waits at most 60,000 and the next pass takes the rest; under 1 ms
      // rounds down to 0 and counts as late.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        socket.close(ignored);
        // Returns instead of trying the next endpoint, because the deadline is shared by the whole
        // list.
        return net::error::timed_out;
      }
      pollfd ready{socket.native_handle(), POLLOUT, 0};
      const int count = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60000)));
      if (count < 0 && errno != EINTR) {
        error = error_code(errno, boost::system::system_category());
        break;
      }
      // Zero (the slice ran out) and EINTR both go round again to check the deadline.
      if (count <= 0) continue;
      int code = 0;
      socklen_t length = sizeof code;
      // A writable socket means only that the attempt has ended. SO_ERROR tells how: 0 is
      // connected, anything else is the reason, and the break moves on to the next endpoint.
      if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &code, &length) != 0) code = errno;
      if (code == 0) return {};
      error = error_code(code, boost::system::system_category());
      break;
    }
  }
  socket.close(ignored);
  return error;
}

// Waits for a step's result until the absolute deadline. On timeout it runs `cancel` and throws
// without waiting for the step to stop, so whatever the step still uses must be kept alive by its
// own handlers.
template <class T>
T Await(std::future<T>& future, Clock::time_point deadline, const std::function<void()>& cancel,
        const std::string& what) {
  if (future.wait_until(deadline) == std::future_status::timeout) {
    cancel();
    throw TimeoutException(what);
  }
  return future.get();
}

}  // namespace

std::shared_ptr<IDuplexSessionChannel> TcpSessionConnector::Connect(const Binding& binding, const std::string& address,
                                                                    std::shared_ptr<IDuplexSessionReceiver> receiver,
                                                                    std::shared_ptr<ITransportEventSink> sink) {
  if (!receiver) throw ArgumentException("The session receiver is null.", "receiver");
  const internal::HttpUrl url = internal::HttpUrl::Parse(address);
  if (!url.IsNetTcp() || binding.Scheme() != "net.tcp") {
    throw ArgumentException("The address '" + address + "' is not a net.tcp address of a net.tcp binding (" +
                                binding.Name() + " uses " + std::string(binding.Scheme()) + ").",
                            "address");
  }
  if (url.Port() == 0) throw ArgumentException("A client cannot connect to port 0.", "address");
  auto events = std::make_shared<internal::TransportEvents>(EventSource);
  // The sink has to be in place before the warning below, since Report drops events while there is
  // none.
  events->SetSink(std::move(sink));
  std::shared_ptr<internal::ClientTlsContext> tls;
  if (binding.Security().Mode == BasicHttpSecurityMode::Transport) {
    tls = std::make_shared<internal::ClientTlsContext>(binding.Security());
    if (!tls->VerifiesServer()) {
      events->Report(TransportEventLevel::Warning, "DangerousAcceptAnyServerCertificate is set: the certificate of " +
                                                       url.Authority() +
                                                       " is not verified, anyone can pose as that server.");
    }
  }
  const auto timeout = binding.OpenTimeout();
  // The clock starts after the TLS settings are loaded. With an OpenTimeout of 60 s, a resolve
  // that takes 20 s leaves 40 s for connecting and the preamble.
  const Clock::time_point deadline = Clock::now() + timeout;
  const std::string late = "Opening the session to '" + address + "' did not finish within OpenTimeout (" +
                           std::to_string(timeout.count()) + " ms).";
  net::io_context& io = internal::TcpClientContext::Get();

  // Resolve, then connect, each bounded by what is left of OpenTimeout. An
  // address literal needs no resolver (whose asynchronous call alone costs
  // more than a loopback call).
  auto strand = net::make_strand(io);
  std::vector<tcp::endpoint> endpoints;
  error_code notLiteral;
  const auto literal = net::ip::make_address(url.Host(), notLiteral);
  if (!notLiteral) {
    endpoints.emplace_back(literal, url.Port());
  } else {
    // Resolver and outcome are shared with the handler, which may run after Connect has thrown on
    // timeout and its locals are gone.
    auto resolver = std::make_shared<tcp::resolver>(strand);
    auto resolved = std::make_shared<Outcome<std::pair<error_code, tcp::resolver::results_type>>>();
    auto resolvedFuture = resolved->promise.get_future();
    resolver->async_resolve(url.Host(), std::to_string(url.Port()), tcp::resolver::numeric_service,
                            [resolver, resolved](error_code error, tcp::resolver::results_type results) {
                              resolved->Set({error, std::move(results)});
                            });
    // The cancel is posted to the strand because the resolver must not be used from two threads at
    // once; the posted handler keeps it alive until then.
    auto [resolveError, results] =
        Await(resolvedFuture, deadline, [&] { net::post(strand, [resolver] { resolver->cancel(); }); }, late);
    if (resolveError || results.empty()) {
      throw EndpointNotFoundException("The host of '" + address + "' cannot be resolved: " +
                                      (resolveError ? resolveError.message() : "it has no address") + ".");
    }
    // Keeps the resolver's order, which is the order in which ConnectWithin tries the addresses.
    for (const auto& entry : results) endpoints.push_back(entry.endpoint());
  }

  // Made on the strand, so that the session's later asynchronous handlers run there one at a time.
  tcp::socket socket(strand);
  const error_code connectError = ConnectWithin(socket, endpoints, deadline);
  if (connectError == net::error::timed_out) throw TimeoutException(late);
  if (connectError) {
    throw EndpointNotFoundException("Could not connect to '" + address + "': " + connectError.message() + ".");
  }

  auto session = std::make_shared<TcpSession>(strand, std::move(socket), TcpSession::Role::Initiator, binding, events);
  session->SetVia(address);
  auto preamble = std::make_shared<ClientPreamble>();
  preamble->session = session;
  preamble->receiver = std::move(receiver);
  preamble->tls = tls;
  preamble->address = address;
  preamble->host = url.Host();
  preamble->outcome = std::make_shared<Outcome<std::exception_ptr>>();
  auto openedFuture = preamble->outcome->promise.get_future();
  // The preamble goes out from here, while the strand begins to read the
  // answer.
  session->WriteFromAnyThread(preamble->Records());
  net::dispatch(strand, [preamble] { preamble->Read(); });
  // The lambda may capture the local session by reference, as Await calls it before returning, if
  // at all.
  const std::exception_ptr failure = Await(openedFuture, deadline, [&] { session->Abort(); }, late);
  if (failure) std::rethrow_exception(failure);
  return session;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
