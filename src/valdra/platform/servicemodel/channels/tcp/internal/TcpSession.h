// TcpSession: one net.tcp connection as a session of messages both ways
// (IDuplexSessionChannel), for the listener's side and the connector's.
//
// The preamble is read and written by its owner (TcpServerPreamble on a
// listener, TcpSessionConnector for a client) with the record primitives
// below; Begin then hands the session to its receiver: each Sized Envelope
// record is decoded (SessionMessageCodec, with the binding's reader
// quotas) and given to the receiver in order, on the connection's strand,
// until an End record, a Fault record, a failure or Close.
//
//   - A record that breaks the format or a quota is answered with the
//     framing fault .NET sends for it, if any, the rest of the peer's
//     octets are read and dropped for a moment (so that the fault is not
//     lost to a reset), and the connection closes.
//   - The peer's End record is answered with ours (unless we sent ours
//     first, in Close), then the connection closes: the receiver's
//     OnClosed gets no error.
//   - A session idle for ReceiveTimeout is closed, with a TimeoutException.
//   - Each failure is reported at Warning to the transport's event sink,
//     with the peer's address and the reason; OnClosed gets it.
//
// The session holds the receiver until it has called OnClosed; pending
// operations hold the session.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/internal/TransportEvents.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSequence.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/TcpByteStream.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {
class Binding;
}

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class TcpSession final : public IDuplexSessionChannel, public std::enable_shared_from_this<TcpSession> {
 public:
  using Role = FramingSequence::Role;
  // A record of the peer, or the error that ended the reading: a
  // FramingException for a record that breaks the format, a
  // CommunicationException for a connection that broke or ended.
  using RecordHandler = std::function<void(std::optional<FramingRecord> record, std::exception_ptr error)>;
  using Completion = std::function<void(boost::system::error_code)>;
  using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

  // A session over `socket` (connected, made on `strand`), with the limits
  // and timeouts of `binding`, reporting to `events`. `context` keeps the
  // io_context alive while the session lives (a session may be held past
  // its listener's Close); null for one that is never destroyed.
  TcpSession(Strand strand, boost::asio::ip::tcp::socket socket, Role role, const Binding& binding,
             std::shared_ptr<TransportEvents> events, std::shared_ptr<boost::asio::io_context> context = nullptr);
  ~TcpSession() override;
  TcpSession(const TcpSession&) = delete;
  TcpSession& operator=(const TcpSession&) = delete;

  // --- The preamble's primitives: on the strand only.
  const Strand& Executor() const noexcept { return strand_; }
  // ReadRecord: the peer's next record, checked against the framing grammar
  // of the session's role.
  void ReadRecord(RecordHandler handler);
  // Write: `bytes` after what is queued before them.
  void Write(std::string bytes, Completion done);
  // WriteFromAnyThread: as Write without a completion, from any thread;
  // written on the caller's thread when the socket takes them at once.
  void WriteFromAnyThread(std::string bytes) { (void)Enqueue(std::move(bytes), nullptr, true); }
  // UpgradeToTls: the TLS handshake over the connection; from then on
  // records travel over TLS. `prepare` sets up the SSL object first (a
  // client's SNI and host check). Octets of the peer already read past the
  // upgrade are a protocol error (it must wait for our answer).
  void UpgradeToTls(std::shared_ptr<boost::asio::ssl::context> context, TlsRole role,
                    std::function<bool(SSL*)> prepare, std::function<void(boost::system::error_code, std::string)> done);
  bool HasUnreadInput() const noexcept { return !input_.empty(); }
  const FramingSequence& Sequence() const noexcept { return sequence_; }
  // StartDeadline: fails the session with a TimeoutException saying `what`
  // unless Begin or a failure comes within `timeout`.
  void StartDeadline(std::chrono::milliseconds timeout, std::string what);
  // Fail: reports `reason` at Warning, answers with the framing fault
  // `faultName` when not empty, and closes; the receiver, if any, gets
  // `error`.
  void Fail(std::string_view faultName, const std::string& reason, std::exception_ptr error);
  // Begin: the preamble is done; messages flow to `receiver` from now on.
  void Begin(std::shared_ptr<IDuplexSessionReceiver> receiver);
  void SetVia(std::string via) { via_ = std::move(via); }
  // OnFinished: called once, on the strand, when the connection is closed.
  void SetOnFinished(std::function<void()> onFinished) { onFinished_ = std::move(onFinished); }
  // Describe: "from 127.0.0.1:5000 to net.tcp://host/path", for reports.
  std::string Describe() const;

  // --- IDuplexSessionChannel.
  // Send writes the record at once on the caller's thread when nothing is
  // queued before it and the socket takes it whole without blocking (plain
  // connections: an SSL object is the strand's alone); otherwise it queues
  // it on the strand and waits for the write, except on the session's own
  // strand (from OnMessage), where it returns without waiting.
  void Send(const Message& message) override;
  void Close(std::chrono::milliseconds timeout) noexcept override;
  void Abort() noexcept override;
  // CloseAsync: begins Close (our End record) without waiting for the
  // peer's: a listener closing many sessions waits for them all at once.
  void CloseAsync() noexcept;
  CommunicationState State() const noexcept override { return state_.load(); }
  const std::string& Via() const noexcept override { return via_; }
  const std::string& RemoteAddress() const noexcept override { return remote_; }
  const std::string& ClientCertificateSubject() const noexcept override { return subject_; }

 private:
  void ReadMore(RecordHandler handler);
  void ReadNextMessage();
  void OnRecord(std::optional<FramingRecord> record, std::exception_ptr error);
  void WriteNext();
  void OnWritten(boost::system::error_code error);
  bool Enqueue(std::string bytes, Completion done, bool now);
  bool WriteNow(std::string& bytes);
  void BeginClose();
  void Linger(std::exception_ptr error);
  void Drain();
  void Finish(std::exception_ptr error) noexcept;
  void CloseSocket() noexcept;
  void ArmTimer(std::chrono::milliseconds timeout, std::string what);
  bool OnStrand() const noexcept { return strand_.running_in_this_thread(); }

  // First, so that it goes last: the I/O objects below need their context.
  std::shared_ptr<boost::asio::io_context> context_;
  Strand strand_;
  boost::asio::ip::tcp::socket socket_;
  std::unique_ptr<TcpByteStream> stream_;
  std::shared_ptr<boost::asio::ssl::context> tls_;  // outlives the stream that uses it
  const Role role_;
  const Serialization::XmlReaderQuotas quotas_;
  const std::chrono::milliseconds receiveTimeout_;
  const std::chrono::milliseconds sendTimeout_;
  std::shared_ptr<TransportEvents> events_;

  // Reading, on the strand.
  FramingDecoder decoder_;
  FramingSequence sequence_;
  std::string input_;
  std::vector<char> chunk_;
  bool reading_ = false;
  bool lingering_ = false;  // failed: reading only to drop what comes
  std::exception_ptr lingerError_;

  // Writing: one write at a time, in order, under writeMutex_: the queue
  // is written on the strand; a Send finding it empty and idle writes on
  // its own thread (TryWriteNow). The socket is closed under the same lock,
  // so that such a write never reaches a descriptor reused meanwhile.
  std::mutex writeMutex_;
  std::deque<std::pair<std::string, Completion>> writes_;
  bool writing_ = false;             // a write of the queue's front is in flight, or posted
  std::atomic<bool> plain_{true};    // no TLS: the socket may be written from any thread

  // The deadline of the preamble, then of each wait for a message.
  boost::asio::steady_timer timer_;
  std::uint64_t timerGeneration_ = 0;

  // Messages are encoded in the order they are written: the session
  // dictionary grows with each one.
  std::mutex sendMutex_;
  SessionMessageCodec codec_;

  std::shared_ptr<IDuplexSessionReceiver> receiver_;
  std::function<void()> onFinished_;
  bool sentEnd_ = false;      // strand
  bool receivedEnd_ = false;  // strand
  std::atomic<bool> closing_{false};
  std::atomic<bool> finished_{false};
  std::atomic<CommunicationState> state_{CommunicationState::Opening};
  // Signalled when a send's write completes, when the session finishes
  // (finished_) and when its OnClosed has run (ended_).
  std::mutex finishMutex_;
  std::condition_variable finishedSignal_;
  bool ended_ = false;

  std::string via_;
  std::string remote_;
  std::string subject_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
