// IDuplexSessionChannel: one session that carries messages both ways, in
// order, such as a net.tcp connection after its preamble. What a message
// means (a call, its reply, a callback) is for the layer above, which
// correlates replies by their a:RelatesTo.
//
//   session->Send(request);        // from any thread; messages go out whole, one after another
//   // ... the session's IDuplexSessionReceiver gets each message that arrives
//   session->Close();              // ends the session cleanly
#pragma once

#include "valdra/ToolkitExport.h"

#include <chrono>
#include <string>

#include "valdra/platform/servicemodel/CommunicationState.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT IDuplexSessionChannel {
 public:
  virtual ~IDuplexSessionChannel() = default;

  // Send: writes `message` as the session's next message and returns once
  // it is written. Thread-safe: messages sent at once go out one after the
  // other, never interleaved. TimeoutException past the binding's
  // SendTimeout; CommunicationObjectFaultedException once the session has
  // failed; CommunicationException when it breaks during the write or was
  // closed.
  virtual void Send(const Message& message) = 0;

  // Close: ends the session cleanly (the peer is told, and what it still
  // sends is read until it ends too) within `timeout`, then closes the
  // connection; Abort when that fails. Does nothing once closed.
  virtual void Close(std::chrono::milliseconds timeout) noexcept = 0;
  // Abort: closes the connection at once, the peer untold.
  virtual void Abort() noexcept = 0;

  virtual CommunicationState State() const noexcept = 0;

  // Via: the address the session was opened to ("net.tcp://host:port/path").
  virtual const std::string& Via() const noexcept = 0;
  // RemoteAddress: "address:port" of the peer.
  virtual const std::string& RemoteAddress() const noexcept = 0;
  // ClientCertificateSubject: on the service's side of a session with
  // transport security, the subject of the certificate the client presented
  // and the handshake verified (RFC 2253); else empty.
  virtual const std::string& ClientCertificateSubject() const noexcept = 0;

 protected:
  IDuplexSessionChannel() = default;
  IDuplexSessionChannel(const IDuplexSessionChannel&) = default;
  IDuplexSessionChannel& operator=(const IDuplexSessionChannel&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
