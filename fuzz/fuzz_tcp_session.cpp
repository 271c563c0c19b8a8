// Drives the net.tcp listener's side of a session from raw bytes: what a
// client sent on one connection goes to a real TcpListener over loopback
// (its preamble reader, the record state machine of the session, the
// message decoding, an echoing receiver), then the client's side closes.
//
// Whatever came in, the listener must answer with records an initiator's
// grammar takes in order (Upgrade Response, Preamble Ack, envelopes that
// decode with the session dictionary, End, or a Fault at any point) and
// close the connection within a few seconds; anything else (a record out
// of order, octets that are no records, a connection left open, a crash,
// a sanitizer report) is a finding.
#include <sys/socket.h>
#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSequence.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;
using tcp = boost::asio::ip::tcp;

// Echo: every message goes straight back, so that the listener's writing
// side and its session dictionary are driven too.
class Echo : public IDuplexSessionReceiver {
 public:
  void OnMessage(IDuplexSessionChannel& session, Message message) override {
    try {
      session.Send(message);
    } catch (const std::exception&) {
      // The session is ending: nothing to answer on.
    }
  }
  void OnClosed(IDuplexSessionChannel&, std::exception_ptr) noexcept override {}
};

TcpListener& Listener() {
  static TcpListener* const listener = [] {
    NetTcpBinding binding(SecurityMode::None);
    binding.SetMaxReceivedMessageSize(4096);  // small enough for inputs to reach it
    binding.SetChannelInitializationTimeout(2s);
    binding.SetReceiveTimeout(2s);
    auto* opened = new TcpListener("net.tcp://127.0.0.1:0/shop", binding,
                                   [](std::shared_ptr<IDuplexSessionChannel>) { return std::make_shared<Echo>(); }, 1);
    opened->Open();
    return opened;
  }();
  return *listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TcpListener& listener = Listener();
  boost::asio::io_context io;
  tcp::socket socket(io);
  // The fuzzer's own timer signal may interrupt a blocking call: an
  // interrupted connect is made again on a new socket, an interrupted read
  // read again. A connect that fails otherwise is a fault of the listener.
  boost::system::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    socket = tcp::socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), listener.Port()}, error);
    if (error != boost::asio::error::interrupted) break;
  }
  if (error) std::abort();
  timeval timeout{5, 0};
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  boost::asio::write(socket, boost::asio::buffer(data, size), error);
  socket.shutdown(tcp::socket::shutdown_send, error);

  std::string answer;
  char chunk[4096];
  for (;;) {
    const std::size_t read = socket.read_some(boost::asio::buffer(chunk), error);
    if (error == boost::asio::error::interrupted) continue;
    if (error == boost::asio::error::would_block || error == boost::asio::error::try_again) {
      std::abort();  // left open: the listener must close what it cannot go on with
    }
    if (error) break;  // closed (or reset after our half-close): done
    answer.append(chunk, read);
  }

  FramingDecoder decoder(FramingLimits{4096, 4096, 4096, 4096, 1 << 20});
  FramingSequence sequence(FramingSequence::Role::Initiator);
  SessionMessageCodec codec;
  std::string_view rest = answer;
  try {
    while (!rest.empty()) {
      const FramingDecoder::Result next = decoder.Decode(rest);
      if (!next.record) break;  // a record cut by a reset: nothing to check in it
      sequence.Accept(*next.record, decoder.Offset() - next.consumed);
      if (next.record->type == FramingRecordType::SizedEnvelope) (void)codec.Decode(next.record->payload, {});
      rest.remove_prefix(next.consumed);
    }
  } catch (const std::exception&) {
    std::abort();  // the listener wrote what an initiator cannot read
  }
  return 0;
}
