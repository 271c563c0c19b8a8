#include "valdra/platform/servicemodel/channels/tcp/internal/TcpSession.h"

#include <sys/socket.h>

#include <utility>

#include <boost/asio/post.hpp>

#include "valdra/platform/Exception.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

namespace net = boost::asio;
using boost::system::error_code;
using tcp = net::ip::tcp;

namespace {

// How long a closing connection keeps reading (and dropping) what the
// peer still sends, so that our last record reaches it before the close.
constexpr std::chrono::seconds kLinger{2};
constexpr std::size_t kReadChunk = 16384;

FramingLimits LimitsOf(const Binding& binding) {
  FramingLimits limits;
  limits.MaxEnvelopeSize = binding.MaxReceivedMessageSize();
  return limits;
}

std::string AddressOf(const tcp::endpoint& endpoint) {
  const std::string address = endpoint.address().to_string();
  return (endpoint.address().is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(endpoint.port());
}

}  // namespace

TcpSession::TcpSession(Strand strand, tcp::socket socket, Role role, const Binding& binding,
                       std::shared_ptr<TransportEvents> events, std::shared_ptr<net::io_context> context)
    : context_(std::move(context)),
      strand_(std::move(strand)),
      socket_(std::move(socket)),
      role_(role),
      quotas_(binding.ReaderQuotas()),
      receiveTimeout_(binding.ReceiveTimeout()),
      sendTimeout_(binding.SendTimeout()),
      events_(std::move(events)),
      decoder_(LimitsOf(binding)),
      sequence_(role),
      chunk_(kReadChunk),
      timer_(strand_) {
  error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);
  const auto peer = socket_.remote_endpoint(ignored);
  if (!ignored) remote_ = AddressOf(peer);
  stream_ = MakePlainStream(socket_);
}

TcpSession::~TcpSession() = default;

std::string TcpSession::Describe() const {
  std::string text = (role_ == Role::Receiver ? "from " : "to ") + (remote_.empty() ? "an unknown peer" : remote_);
  if (!via_.empty()) text += (role_ == Role::Receiver ? " for " : " at ") + via_;
  return text;
}

// ---- Reading ---------------------------------------------------------------

void TcpSession::ReadRecord(RecordHandler handler) {
  std::optional<FramingRecord> record;
  try {
    FramingDecoder::Result next = decoder_.Decode(input_);
    if (next.record) {
      const std::uint64_t offset = decoder_.Offset() - next.consumed;
      input_.erase(0, next.consumed);
      sequence_.Accept(*next.record, offset);
      record = std::move(next.record);
    }
  } catch (...) {
    handler(std::nullopt, std::current_exception());
    return;
  }
  if (record) {
    handler(std::move(record), nullptr);
    return;
  }
  ReadMore(std::move(handler));
}

void TcpSession::ReadMore(RecordHandler handler) {
  reading_ = true;
  stream_->ReadSome(net::buffer(chunk_),
                    [self = shared_from_this(), handler = std::move(handler)](error_code error, std::size_t read) {
                      self->reading_ = false;
                      if (self->finished_) return;
                      if (self->lingering_) {
                        // Failed meanwhile: what comes is dropped.
                        if (error) {
                          self->CloseSocket();
                          return self->Finish(self->lingerError_);
                        }
                        return self->Drain();
                      }
                      if (error) {
                        const bool ended = error == net::error::eof || error == net::ssl::error::stream_truncated;
                        std::string what = ended ? "The peer closed the connection"
                                                 : "The connection broke (" + error.message() + ")";
                        if (!self->input_.empty()) what += " in the middle of a record";
                        handler(std::nullopt, std::make_exception_ptr(CommunicationException(what + ".")));
                        return;
                      }
                      self->input_.append(self->chunk_.data(), read);
                      self->ReadRecord(std::move(handler));
                    });
}

void TcpSession::Begin(std::shared_ptr<IDuplexSessionReceiver> receiver) {
  receiver_ = std::move(receiver);
  state_ = CommunicationState::Opened;
  ReadNextMessage();
}

void TcpSession::ReadNextMessage() {
  if (finished_) return;
  ArmTimer(receiveTimeout_, "no message came within ReceiveTimeout (" + std::to_string(receiveTimeout_.count()) +
                                " ms)");
  ReadRecord([self = shared_from_this()](std::optional<FramingRecord> record, std::exception_ptr error) {
    self->OnRecord(std::move(record), std::move(error));
  });
}

void TcpSession::OnRecord(std::optional<FramingRecord> record, std::exception_ptr error) {
  if (finished_) return;
  ++timerGeneration_;  // a record came: the idle deadline is off until the next wait
  timer_.cancel();
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const FramingException& framing) {
      return Fail(framing.FaultName(), framing.what(), error);
    } catch (const std::exception& other) {
      // The peer went away: nothing can be answered.
      if (sentEnd_ && input_.empty()) return Finish(nullptr);  // it closed after our End: as good as its End
      events_->Report(TransportEventLevel::Warning, "Session " + Describe() + ": " + other.what());
      return Finish(error);
    }
  }
  switch (record->type) {
    case FramingRecordType::SizedEnvelope: {
      std::optional<Message> message;
      try {
        message.emplace(codec_.Decode(record->payload, quotas_));
      } catch (const std::exception& bad) {
        // .NET has no framing fault for a message it cannot read: it drops
        // the session.
        const std::string reason = std::string("a message cannot be read: ") + bad.what();
        events_->Report(TransportEventLevel::Warning, "Session " + Describe() + ": " + reason);
        CloseSocket();
        return Finish(std::make_exception_ptr(ProtocolException("The session's " + reason)));
      }
      if (receiver_) {
        try {
          receiver_->OnMessage(*this, std::move(*message));
        } catch (const std::exception& thrown) {
          events_->Report(TransportEventLevel::Error,
                          "Session " + Describe() + ": the receiver of a message threw: " + thrown.what(), &thrown);
        } catch (...) {
          events_->Report(TransportEventLevel::Error, "Session " + Describe() + ": the receiver of a message threw");
        }
      }
      return ReadNextMessage();
    }
    case FramingRecordType::End:
      receivedEnd_ = true;
      if (sentEnd_) {
        CloseSocket();
        return Finish(nullptr);
      }
      // The peer ends the session: our End answers it, then the connection
      // closes.
      sentEnd_ = true;
      closing_ = true;
      Write(std::string(1, static_cast<char>(FramingRecordType::End)), [self = shared_from_this()](error_code) {
        self->CloseSocket();
        self->Finish(nullptr);
      });
      return;
    case FramingRecordType::Fault: {
      const std::string reason = "the peer sent the framing fault " + record->payload;
      events_->Report(TransportEventLevel::Warning, "Session " + Describe() + ": " + reason);
      CloseSocket();
      return Finish(std::make_exception_ptr(ProtocolException("The session ended: " + reason + ".")));
    }
    default:
      // FramingSequence lets nothing else through once messages flow.
      return Fail(FramingFault::InvalidRecordSequence,
                  "unexpected " + FramingRecordTypeName(static_cast<std::uint8_t>(record->type)) + " record",
                  std::make_exception_ptr(ProtocolException("An unexpected framing record came.")));
  }
}

// ---- Writing ---------------------------------------------------------------

void TcpSession::Write(std::string bytes, Completion done) {
  if (finished_) {
    if (done) done(net::error::operation_aborted);
    return;
  }
  (void)Enqueue(std::move(bytes), std::move(done), false);
}

// Enqueue: `bytes` after what is queued, or written at once (`now`, see
// WriteNow); the strand writes the queue. Any thread. True when `bytes`
// went out whole at once (`done` is then not called).
bool TcpSession::Enqueue(std::string bytes, Completion done, bool now) {
  bool start = false;
  bool aborted = false;
  {
    std::lock_guard lock(writeMutex_);
    // Finish empties the queue under this lock after setting finished_:
    // nothing queued later would ever be written or completed.
    if (finished_) {
      aborted = true;
    } else {
      if (now && WriteNow(bytes)) return true;
      writes_.emplace_back(std::move(bytes), std::move(done));
      start = !writing_;
      writing_ = true;
    }
  }
  if (aborted) {
    if (done) done(net::error::operation_aborted);
    return false;
  }
  if (!start) return false;
  if (OnStrand()) {
    WriteNext();
  } else {
    net::post(strand_, [self = shared_from_this()] { self->WriteNext(); });
  }
  return false;
}

// WriteNow: with writeMutex_ held, writes `bytes` on the caller's thread
// when nothing is queued or in flight and the socket takes them without
// blocking; what it does not take stays in `bytes`, for the queue. True
// when all went out. An error is left to the queued write, which reports
// it and ends the session as any failed write does.
bool TcpSession::WriteNow(std::string& bytes) {
  if (!plain_ || writing_ || !writes_.empty() || !socket_.is_open()) return false;
  const ssize_t sent = ::send(socket_.native_handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent <= 0) return false;
  bytes.erase(0, static_cast<std::size_t>(sent));
  return bytes.empty();
}

void TcpSession::WriteNext() {
  net::const_buffer buffer;
  {
    std::lock_guard lock(writeMutex_);
    if (writes_.empty() || finished_) {
      writing_ = false;
      return;
    }
    // The front stays put while it is written: the deque's elements do not
    // move as others are queued behind it.
    buffer = net::buffer(writes_.front().first);
  }
  stream_->Write(buffer, [self = shared_from_this()](error_code error, std::size_t) { self->OnWritten(error); });
}

void TcpSession::OnWritten(error_code error) {
  Completion done;
  {
    std::lock_guard lock(writeMutex_);
    if (writes_.empty()) {  // finished meanwhile: the completions have run
      writing_ = false;
      return;
    }
    done = std::move(writes_.front().second);
    writes_.pop_front();
  }
  if (done) done(error);
  if (error) {
    if (!finished_) {
      events_->Report(TransportEventLevel::Warning, "Session " + Describe() + ": writing failed: " + error.message());
      Finish(std::make_exception_ptr(
          CommunicationException("The connection broke while a record was written (" + error.message() + ").")));
    }
    std::lock_guard lock(writeMutex_);
    writing_ = false;
    return;
  }
  WriteNext();
}

void TcpSession::UpgradeToTls(std::shared_ptr<net::ssl::context> context, TlsRole role,
                              std::function<bool(SSL*)> prepare, std::function<void(error_code, std::string)> done) {
  if (!input_.empty()) {
    done(net::error::invalid_argument, "octets came before the upgrade was answered");
    return;
  }
  tls_ = context;
  plain_ = false;
  TlsHandshake(socket_, *context, role, prepare,
               [self = shared_from_this(), done = std::move(done)](error_code error, const std::string& reason,
                                                                   std::unique_ptr<TcpByteStream> secured) {
                 if (self->finished_) return;
                 if (!error) {
                   self->stream_ = std::move(secured);
                   self->subject_ = self->role_ == Role::Receiver ? self->stream_->PeerCertificateSubject() : "";
                 }
                 done(error, reason);
               });
}

// ---- Deadlines -------------------------------------------------------------

void TcpSession::ArmTimer(std::chrono::milliseconds timeout, std::string what) {
  const std::uint64_t generation = ++timerGeneration_;
  timer_.expires_after(timeout);
  timer_.async_wait([self = shared_from_this(), generation, what = std::move(what)](error_code error) {
    if (error || self->finished_ || generation != self->timerGeneration_) return;
    self->events_->Report(TransportEventLevel::Warning, "Session " + self->Describe() + " closed: " + what);
    self->CloseSocket();
    self->Finish(std::make_exception_ptr(TimeoutException("The session was closed: " + what + ".")));
  });
}

void TcpSession::StartDeadline(std::chrono::milliseconds timeout, std::string what) {
  ArmTimer(timeout, std::move(what));
}

// ---- Failing and closing ---------------------------------------------------

void TcpSession::Fail(std::string_view faultName, const std::string& reason, std::exception_ptr error) {
  if (finished_ || lingering_) return;
  ++timerGeneration_;
  timer_.cancel();
  std::string record = "Session " + Describe() + " refused: " + reason;
  if (!faultName.empty()) record += "; answered with the framing fault " + std::string(faultName);
  events_->Report(TransportEventLevel::Warning, record);
  state_ = CommunicationState::Faulted;
  if (faultName.empty()) {
    CloseSocket();
    return Finish(error);
  }
  std::string fault;
  FramingEncoder::Fault(fault, faultName);
  lingering_ = true;  // what the peer still sends is dropped from now on
  lingerError_ = error;
  closing_ = true;
  sentEnd_ = true;  // nothing more goes out
  Write(std::move(fault), [self = shared_from_this(), error](error_code) { self->Linger(error); });
}

// Linger: our side is done writing; the peer's octets are read and dropped
// until it closes or kLinger passes, so that closing with unread octets does
// not reset the connection before the peer has read our last record.
void TcpSession::Linger(std::exception_ptr error) {
  error_code ignored;
  if (!stream_->IsTls()) socket_.shutdown(tcp::socket::shutdown_send, ignored);
  input_.clear();
  lingering_ = true;
  lingerError_ = error;
  const std::uint64_t generation = ++timerGeneration_;
  timer_.expires_after(kLinger);
  timer_.async_wait([self = shared_from_this(), generation](error_code waitError) {
    if (waitError || generation != self->timerGeneration_) return;
    self->CloseSocket();
    self->Finish(self->lingerError_);
  });
  if (!reading_) Drain();  // else the read in flight drains (ReadMore)
}

void TcpSession::Drain() {
  reading_ = true;
  stream_->ReadSome(net::buffer(chunk_), [self = shared_from_this()](error_code error, std::size_t) {
    self->reading_ = false;
    if (self->finished_) return;
    if (error) {
      self->CloseSocket();
      self->Finish(self->lingerError_);
      return;
    }
    self->Drain();
  });
}

void TcpSession::CloseSocket() noexcept {
  std::lock_guard lock(writeMutex_);
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void TcpSession::Finish(std::exception_ptr error) noexcept {
  {
    std::lock_guard lock(finishMutex_);
    if (finished_.exchange(true)) return;
  }
  finishedSignal_.notify_all();  // senders waiting give up now
  ++timerGeneration_;
  timer_.cancel();
  CloseSocket();
  state_ = error ? CommunicationState::Faulted : CommunicationState::Closed;
  std::deque<std::pair<std::string, Completion>> pending;
  {
    std::lock_guard lock(writeMutex_);
    pending.swap(writes_);
  }
  for (auto& [bytes, done] : pending) {
    if (done) done(net::error::operation_aborted);
  }
  if (auto receiver = std::move(receiver_)) receiver->OnClosed(*this, error);
  if (onFinished_) {
    auto onFinished = std::move(onFinished_);
    onFinished();
  }
  {
    std::lock_guard lock(finishMutex_);
    ended_ = true;
  }
  finishedSignal_.notify_all();
}

// ---- IDuplexSessionChannel -------------------------------------------------

void TcpSession::Send(const Message& message) {
  // The write's outcome, or the session's end, wakes the sender: a session
  // that ends while the record waits behind others fails the send at once.
  struct Written {
    bool ready = false;
    error_code error;
  };
  auto written = std::make_shared<Written>();
  {
    std::lock_guard lock(sendMutex_);
    if (state_ == CommunicationState::Faulted) {
      throw CommunicationObjectFaultedException("The session " + Describe() + " has failed: nothing more can be sent.");
    }
    if (finished_ || closing_) {
      throw CommunicationException("The session " + Describe() + " is closed: nothing more can be sent.");
    }
    std::string record;
    FramingEncoder::SizedEnvelope(record, codec_.Encode(message));
    // Written or queued under the lock: records go out in the order encoded.
    const bool sent = Enqueue(
        std::move(record),
        [self = shared_from_this(), written](error_code error) {
          {
            std::lock_guard lock(self->finishMutex_);
            written->ready = true;
            written->error = error;
          }
          self->finishedSignal_.notify_all();
        },
        true);
    if (sent) return;
  }
  if (OnStrand()) return;
  std::unique_lock lock(finishMutex_);
  if (!finishedSignal_.wait_for(lock, sendTimeout_, [&] { return written->ready || finished_.load(); })) {
    lock.unlock();
    events_->Report(TransportEventLevel::Warning, "Session " + Describe() + ": a message was not written within SendTimeout (" +
                                                      std::to_string(sendTimeout_.count()) + " ms); the session is aborted");
    Abort();
    throw TimeoutException("Sending a message " + Describe() + " did not finish within SendTimeout (" +
                           std::to_string(sendTimeout_.count()) + " ms).");
  }
  const error_code error = written->ready ? written->error : net::error::operation_aborted;
  lock.unlock();
  if (error) {
    throw CommunicationException("The session " + Describe() + " broke while a message was sent (" +
                                 error.message() + ").");
  }
}

void TcpSession::BeginClose() {
  if (finished_) return;
  if (state_ != CommunicationState::Opened || sentEnd_) {
    if (!sentEnd_) {
      CloseSocket();
      Finish(nullptr);
    }
    return;
  }
  sentEnd_ = true;
  Write(std::string(1, static_cast<char>(FramingRecordType::End)), [self = shared_from_this()](error_code error) {
    if (error) return;  // Finish ran
    if (self->receivedEnd_) {
      self->CloseSocket();
      self->Finish(nullptr);
    }
    // else: the read loop delivers what the peer still sends, up to its End.
  });
}

void TcpSession::CloseAsync() noexcept {
  if (finished_) return;
  try {
    {
      // No Send is encoding or posting while closing_ changes: its record
      // is queued before the End record.
      std::lock_guard lock(sendMutex_);
      closing_ = true;
    }
    net::post(strand_, [self = shared_from_this()] { self->BeginClose(); });
  } catch (...) {
  }
}

void TcpSession::Close(std::chrono::milliseconds timeout) noexcept {
  if (finished_) return;
  CloseAsync();
  if (OnStrand()) return;
  std::unique_lock lock(finishMutex_);
  if (!finishedSignal_.wait_for(lock, timeout, [this] { return ended_; })) {
    lock.unlock();
    events_->Report(TransportEventLevel::Warning, "Session " + Describe() + " did not end within " +
                                                      std::to_string(timeout.count()) + " ms of Close: aborted");
    Abort();
  }
}

void TcpSession::Abort() noexcept {
  if (finished_) return;
  try {
    net::post(strand_, [self = shared_from_this()] {
      self->CloseSocket();
      self->Finish(nullptr);
    });
  } catch (...) {
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
