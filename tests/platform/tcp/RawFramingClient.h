// RawFramingClient: a blocking loopback client for hand-made framing
// octets, which reads the records that come back (internal codec pieces:
// left out of the shared build's tests).
#pragma once

#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"

namespace TcpTests {

namespace Channels = Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Channels::Message;

// Every read gives up after five seconds.
class RawFramingClient {
 public:
  explicit RawFramingClient(std::uint16_t port) : socket_(io_) {
    socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    timeval timeout{5, 0};
    ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }

  void Send(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }
  // SendPreamble: a well-formed duplex preamble for `via`, up to
  // Preamble End.
  void SendPreamble(const std::string& via) {
    std::string bytes;
    Channels::internal::FramingEncoder::Preamble(bytes, Channels::internal::FramingMode::Duplex, via,
                                                 Channels::internal::FramingKnownEncoding::BinarySession);
    Channels::internal::FramingEncoder::Single(bytes, Channels::internal::FramingRecordType::PreambleEnd);
    Send(bytes);
  }
  void SendMessage(const Message& message) {
    std::string bytes;
    Channels::internal::FramingEncoder::SizedEnvelope(bytes, codec_.Encode(message));
    Send(bytes);
  }

  // ReadRecord: the server's next record; nullopt once it closed (or after
  // the read timeout).
  std::optional<Channels::internal::FramingRecord> ReadRecord() {
    for (;;) {
      if (!buffered_.empty()) {
        auto next = decoder_.Decode(buffered_);
        if (next.record) {
          buffered_.erase(0, next.consumed);
          return next.record;
        }
      }
      char chunk[4096];
      boost::system::error_code error;
      const std::size_t read = socket_.read_some(boost::asio::buffer(chunk), error);
      if (error) {
        closed_ = true;
        timedOut_ = error == boost::asio::error::would_block || error == boost::asio::error::try_again ||
                    error == boost::asio::error::timed_out;
        return std::nullopt;
      }
      buffered_.append(chunk, read);
    }
  }
  // ReadMessage: the next record as a message (it must be an envelope).
  Message ReadMessage() {
    auto record = ReadRecord();
    if (!record || record->type != Channels::internal::FramingRecordType::SizedEnvelope) {
      throw std::runtime_error("no envelope came");
    }
    return codec_.Decode(record->payload, {});
  }
  // ClosedByPeer: the server closed the connection (a read ended, not by
  // the timeout).
  bool ClosedByPeer() {
    while (ReadRecord()) {
    }
    return closed_ && !timedOut_;
  }
  void Close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  Channels::internal::FramingDecoder decoder_{Channels::internal::FramingLimits{4096, 4096, 4096, 4096, 1 << 24}};
  Channels::internal::SessionMessageCodec codec_;
  std::string buffered_;
  bool closed_ = false;
  bool timedOut_ = false;
};

}  // namespace TcpTests
