/*
 * Drives the server side of a session's preamble as a chain of asynchronous steps: read one
 * record, check it, then read the next. The chain ends when the session fails or is handed over to
 * the receiver the acceptor gave. The session has already checked the order of the records, so the
 * code here judges their values. One deadline, set before the first read, spans the whole chain,
 * and a shared Preamble carries the state between the steps.
 */
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpServerPreamble.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpListenerState.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A path as Vias are matched: without regard to case or a trailing '/'.
std::string PathKey(const std::string& path) {
  // "/Svc/" and "/svc" both give "/svc"; a lone "/" is kept, since the loop stops at one
  // character.
  std::string key = Lower(path);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// NamesEndpoint: whether `via` is a net.tcp address of the listener's
// path. The host and port are not compared, as .NET's default
// HostNameComparisonMode (StrongWildcard) does not: a client may reach the
// host by any of its names.
bool NamesEndpoint(const std::string& via, const std::string& path) {
  // A Via that cannot be parsed counts as a mismatch, so the peer gets EndpointNotFound rather
  // than an exception leaving the read handler.
  try {
    const HttpUrl url = HttpUrl::Parse(via);
    return url.IsNetTcp() && PathKey(url.Path()) == PathKey(path);
  } catch (const std::exception&) {
    return false;
  }
}

bool RequiresTls(const Binding& binding) { return binding.Security().Mode == BasicHttpSecurityMode::Transport; }

// Kept alive by its pending handlers: each captures a shared pointer, so the object lives while a
// read, write or handshake is outstanding and goes when the chain stops. It must therefore be
// owned by a shared_ptr before Next is called.
struct Preamble : std::enable_shared_from_this<Preamble> {
  std::shared_ptr<TcpSession> session;
  std::shared_ptr<TcpListenerState> state;
  bool upgraded = false;

  // Sends the fault and lets the session close; callers return without calling Next, so the chain
  // stops here.
  void Refuse(std::string_view fault, const std::string& reason) {
    session->Fail(fault, reason, std::make_exception_ptr(ProtocolException("The session was refused: " + reason + ".")));
  }

  // ReadRecord calls back at once when the record is already buffered, so OnRecord may run before
  // Next returns.
  void Next() {
    session->ReadRecord([self = shared_from_this()](std::optional<FramingRecord> record, std::exception_ptr error) {
      self->OnRecord(std::move(record), std::move(error));
    });
  }

  void OnRecord(std::optional<FramingRecord> record, std::exception_ptr error) {
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const FramingException& framing) {
        std::string_view fault = framing.FaultName();
        // .NET answers a Via or an upgrade name over its quota with no fault.
        if (fault == FramingFault::ViaTooLong || fault == FramingFault::UpgradeInvalid) fault = {};
        // An empty fault name makes Fail close the socket at once, without the lingering that
        // delivers a fault.
        return session->Fail(fault, framing.what(), error);
      } catch (const std::exception& other) {
        return session->Fail({}, std::string("in its preamble: ") + other.what(), error);
      }
    }
    switch (record->type) {
      case FramingRecordType::Version:
        return Next();
      case FramingRecordType::Mode:
        if (record->value != static_cast<std::uint8_t>(FramingMode::Duplex)) {
          return Refuse(FramingFault::UnsupportedMode,
                        "mode " + std::to_string(record->value) + " is not the duplex mode of net.tcp sessions");
        }
        return Next();
      case FramingRecordType::Via:
        session->SetVia(record->payload);
        if (!NamesEndpoint(record->payload, state->path)) {
          return Refuse(FramingFault::EndpointNotFound, "no endpoint listens at the Via " + record->payload);
        }
        return Next();
      case FramingRecordType::KnownEncoding:
        if (record->value != static_cast<std::uint8_t>(FramingKnownEncoding::BinarySession)) {
          return Refuse(FramingFault::ContentTypeInvalid,
                        "encoding " + std::to_string(record->value) +
                            " is not the binary session encoding (0x08) of NetTcpBinding");
        }
        return Next();
      case FramingRecordType::ExtensibleEncoding:
        return Refuse(FramingFault::ContentTypeInvalid,
                      "the encoding " + record->payload + " is not the binary session encoding of NetTcpBinding");
      case FramingRecordType::UpgradeRequest:
        // No read is started here: the handshake must have the socket to itself, so OnUpgrade
        // resumes reading once TLS is up.
        return OnUpgrade(record->payload);
      case FramingRecordType::PreambleEnd:
        return OnPreambleEnd();
      default:
        return Refuse(FramingFault::InvalidRecordSequence,
                      "a " + FramingRecordTypeName(static_cast<std::uint8_t>(record->type)) + " record in the preamble");
    }
  }

  void OnUpgrade(const std::string& protocol) {
    if (protocol != kFramingUpgradeTls) {
      return Refuse(FramingFault::UpgradeInvalid, "the upgrade to " + protocol + " is not supported");
    }
    if (!RequiresTls(state->binding) || upgraded) {
      return Refuse(FramingFault::UpgradeInvalid, upgraded ? "a second TLS upgrade was asked for"
                                                           : "the endpoint has no transport security");
    }
    std::string response;
    FramingEncoder::Single(response, FramingRecordType::UpgradeResponse);
    auto self = shared_from_this();
    // The handshake starts only when the response has been written, since the client must get that
    // response in plain octets. UpgradeToTls reports an error if octets are already buffered,
    // which ends in the same failure as a broken handshake.
    session->Write(std::move(response), [self](boost::system::error_code error) {
      if (error) return;  // the session has failed and reported it
      self->session->UpgradeToTls(self->state->tls, TlsRole::Server, nullptr,
                                  [self](boost::system::error_code handshakeError, const std::string& reason) {
                                    if (handshakeError) {
                                      return self->session->Fail(
                                          {}, "the TLS handshake failed: " + reason,
                                          std::make_exception_ptr(SecurityNegotiationException(
                                              "The TLS handshake of the session failed: " + reason + ".")));
                                    }
                                    // Set only after a completed handshake: OnPreambleEnd relies
                                    // on it, and a second request is refused by it.
                                    self->upgraded = true;
                                    self->Next();
                                  });
    });
  }

  void OnPreambleEnd() {
    if (RequiresTls(state->binding) && !upgraded) {
      return Refuse(FramingFault::UpgradeInvalid, "the endpoint requires the TLS upgrade, which was not asked for");
    }
    if (state->closing) return Refuse(FramingFault::EndpointUnavailable, "the listener is closing");
    std::shared_ptr<IDuplexSessionReceiver> receiver;
    try {
      // The acceptor runs before the ack is written, so a session it declines or throws over can
      // still be answered with a fault instead.
      receiver = state->acceptor(session);
    } catch (const std::exception& error) {
      return Refuse(FramingFault::EndpointUnavailable, std::string("the endpoint took no session: ") + error.what());
    }
    if (!receiver) return Refuse(FramingFault::EndpointUnavailable, "the endpoint took no session");
    std::string ack;
    FramingEncoder::Single(ack, FramingRecordType::PreambleAck);
    // Queued ahead of Begin, so the ack precedes any reply the receiver makes to a message. Begin
    // then replaces the preamble's deadline with ReceiveTimeout and reads on.
    session->Write(std::move(ack), nullptr);
    session->Begin(std::move(receiver));
  }
};

}  // namespace

void TcpServerPreamble::Start(const std::shared_ptr<TcpSession>& session, const std::shared_ptr<TcpListenerState>& state) {
  const auto timeout = state->binding.ChannelInitializationTimeout();
  // Next goes to ReadRecord, which leaves the timer alone, so records that trickle in do not
  // extend this deadline.
  session->StartDeadline(timeout, "its preamble did not finish within ChannelInitializationTimeout (" +
                                      std::to_string(timeout.count()) + " ms)");
  auto preamble = std::make_shared<Preamble>();
  preamble->session = session;
  preamble->state = state;
  // The handler of this first read takes over ownership; the local pointer ends with Start.
  preamble->Next();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
