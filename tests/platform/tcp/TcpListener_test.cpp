// The net.tcp listener over real loopback sockets: sessions of a small
// receiver of the test's own, hand-made framing octets for each input the
// listener refuses (the framing fault .NET sends, then the close, while
// another session goes on), its timeouts, MaxConnections and Close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp/RawFramingClient.h"
#include "platform/tcp/TcpTestSupport.h"
#include "valdra/platform/TimeoutException.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSize.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
namespace framing = Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;
using framing::FramingFault;
using framing::FramingRecordType;
using TcpTests::GetRequest;
using TcpTests::RawFramingClient;
using TcpTests::RecordingReceiver;
using TcpTests::RecordingSink;

// Takes a list of ints because the records contain zero octets, at which a string made from a
// plain literal would end.
std::string Bytes(std::initializer_list<int> octets) {
  std::string bytes;
  // The cast keeps the low eight bits, so 0xFF arrives as the octet FF whether or not char is
  // signed.
  for (const int octet : octets) bytes += static_cast<char>(octet);
  return bytes;
}

// Builds a record of type octet, payload size and payload. Sized(0x02, "shop") gives 02 04 73 68
// 6F 70. The size is written by the library's own encoder; cases that need a malformed size spell
// out their octets with Bytes instead.
std::string Sized(int type, const std::string& payload) {
  std::string bytes(1, static_cast<char>(type));
  framing::FramingSize::Append(bytes, static_cast<std::uint32_t>(payload.size()));
  return bytes + payload;
}

// Version record: type 0x00, then major 1 and minor 0.
const std::string kVersion = Bytes({0x00, 0x01, 0x00});
// Mode record 0x01 with value 2, the duplex mode, which is the one this listener takes.
const std::string kDuplex = Bytes({0x01, 0x02});
// Known-encoding record 0x03 with value 8, the binary session encoding.
const std::string kBinarySession = Bytes({0x03, 0x08});
const std::string kPreambleEnd = Bytes({0x0C});

// EchoListener: a listener whose sessions echo each message back, with
// the receivers kept for the test to look at.
class EchoListener {
 public:
  // The acceptor makes an echoing receiver for each session and keeps it under the lock, since it
  // runs on a listener thread while the test reads the list. The listener is opened here, so an
  // EchoListener is ready for clients as soon as it exists.
  explicit EchoListener(NetTcpBinding binding = Short(), const std::string& path = "/shop")
      : sink_(std::make_shared<RecordingSink>()),
        listener_("net.tcp://127.0.0.1:0" + path, binding, [this](std::shared_ptr<IDuplexSessionChannel> session) {
          auto receiver = std::make_shared<RecordingReceiver>(session, true);
          std::lock_guard lock(mutex_);
          receivers_.push_back(receiver);
          return receiver;
        }) {
    listener_.SetEventSink(sink_);
    listener_.Open();
  }

  // Plain and with short limits, as a base for tests that tighten a single timeout. They copy it
  // and change the copy before the listener is built.
  static NetTcpBinding Short() {
    NetTcpBinding binding(SecurityMode::None);
    binding.SetCloseTimeout(2s);
    binding.SetChannelInitializationTimeout(5s);
    return binding;
  }

  TcpListener& Listener() { return listener_; }
  RecordingSink& Sink() { return *sink_; }
  // Uses the port chosen at Open together with the default path.
  std::string Via() const { return "net.tcp://127.0.0.1:" + std::to_string(listener_.Port()) + "/shop"; }
  // Sessions are numbered in the order the acceptor was called. Gives null when there is no such
  // session yet, and takes the lock because the acceptor may be adding one.
  std::shared_ptr<RecordingReceiver> Receiver(std::size_t index) {
    std::lock_guard lock(mutex_);
    return index < receivers_.size() ? receivers_[index] : nullptr;
  }
  // Session: a raw client whose session is open (its Preamble Ack read).
  std::unique_ptr<RawFramingClient> Session() {
    // Reading the Ack makes sure that the listener has taken the preamble, so what the test sends
    // next belongs to an open session.
    auto client = std::make_unique<RawFramingClient>(listener_.Port());
    client->SendPreamble(Via());
    auto ack = client->ReadRecord();
    // Throws because gtest's ASSERT macros work only in functions that return void.
    if (!ack || ack->type != FramingRecordType::PreambleAck) throw std::runtime_error("no Preamble Ack");
    return client;
  }

 private:
  std::shared_ptr<RecordingSink> sink_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<RecordingReceiver>> receivers_;
  // Declared last on purpose: it is built after, and destroyed before, the mutex and the list that
  // its acceptor uses through this.
  TcpListener listener_;
};

// Runs a whole session by hand: three echoed messages, then an End record from the client, which
// the listener must answer with its own End before it closes the connection.
TEST(TcpListener, ServesASessionAndEndsItWhenThePeerEnds) {
  EchoListener server;
  EXPECT_EQ(server.Listener().ListenUri(), server.Via());
  auto client = server.Session();
  for (int id = 1; id <= 3; ++id) {
    // The id's digit completes the uuid, so the three messages differ in their message ids as
    // well.
    const Message request = GetRequest(id, "urn:uuid:00000000-0000-4000-8000-00000000000" + std::to_string(id));
    client->SendMessage(request);
    EXPECT_EQ(client->ReadMessage(), request);  // its dictionary strings resolved on both sides
  }
  ASSERT_TRUE(server.Receiver(0)->WaitForMessages(3));
  EXPECT_EQ(server.Listener().SessionCount(), 1u);

  // 0x07 is the End record; it has no payload.
  client->Send(Bytes({0x07}));
  auto end = client->ReadRecord();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->type, FramingRecordType::End);
  // False if the read merely timed out, so this requires a real close from the listener.
  EXPECT_TRUE(client->ClosedByPeer());
  ASSERT_TRUE(server.Receiver(0)->WaitForClose());
  EXPECT_EQ(server.Receiver(0)->Error(), nullptr);
  EXPECT_EQ(server.Receiver(0)->ClosedCalls(), 1);
}

// One input the listener must refuse, given as a function because the Via holds a port known only
// once the listener is open.
struct RefusedCase {
  const char* name;
  // The octets after connecting; "{via}" in them is the listener's Via.
  std::function<std::string(const std::string& via)> octets;
  std::string_view fault;  // empty: closed without a fault
  const char* reason;      // in the Warning the sink gets
};

// 0x06 is the Sized Envelope record. The payload is taken as it is, so a case can put octets in it
// that are no message.
std::string Envelope(const std::string& payload) { return Sized(0x06, payload); }

// A complete, valid preamble. Cases that start with it get a Preamble Ack first and are refused
// only for what follows.
std::string Opened(const std::string& via) { return kVersion + kDuplex + Sized(0x02, via) + kBinarySession + kPreambleEnd; }

// StringTable: a session string table of `strings`, then no message.
std::string StringTable(const std::vector<std::string>& strings) {
  // Each string is preceded by its size, and the whole table by its total size. For {"ab"} the
  // table is 02 61 62 and the result 03 02 61 62 56 02.
  std::string table;
  for (const auto& value : strings) {
    framing::FramingSize::Append(table, static_cast<std::uint32_t>(value.size()));
    table += value;
  }
  std::string payload;
  framing::FramingSize::Append(payload, static_cast<std::uint32_t>(table.size()));
  return payload + table + Bytes({0x56, 0x02});  // then the start of an envelope element
}

// Each case ends with the record that is wrong, so the refusal cannot depend on later octets.
// Sizes carry seven bits per octet, lowest first: 81 80 04 is 1 + 0 * 128 + 4 * 16384 = 65537, one
// over the quota of 65536, and it is refused on the size alone as no payload follows. The Via over
// its quota has 12 + 2100 = 2112 octets against 2048.
const std::vector<RefusedCase>& RefusedCases() {
  static const std::vector<RefusedCase> cases = {
      {"garbage", [](const std::string&) { return std::string("GET /shop HTTP/1.1\r\n\r\n"); },
       FramingFault::InvalidRecordSequence, "no such record type"},
      {"version2", [](const std::string&) { return Bytes({0x00, 0x02, 0x00}); }, FramingFault::UnsupportedVersion,
       "is not 1.x"},
      {"simplexMode", [](const std::string&) { return kVersion + Bytes({0x01, 0x03}); }, FramingFault::UnsupportedMode,
       "not the duplex mode"},
      {"unknownMode", [](const std::string&) { return kVersion + Bytes({0x01, 0x09}); }, FramingFault::UnsupportedMode,
       "is unknown"},
      {"viaOfAnotherPath",
       [](const std::string&) { return kVersion + kDuplex + Sized(0x02, "net.tcp://127.0.0.1/orders"); },
       FramingFault::EndpointNotFound, "no endpoint listens"},
      {"viaNotAnAddress", [](const std::string&) { return kVersion + kDuplex + Sized(0x02, "shop"); },
       FramingFault::EndpointNotFound, "no endpoint listens"},
      {"viaOverItsQuota",
       [](const std::string&) { return kVersion + kDuplex + Sized(0x02, "net.tcp://h/" + std::string(2100, 'a')); },
       "", "over the quota of 2048"},
      {"textEncoding",
       [](const std::string& via) { return kVersion + kDuplex + Sized(0x02, via) + Bytes({0x03, 0x03}); },
       FramingFault::ContentTypeInvalid, "not the binary session encoding"},
      {"unknownEncoding",
       [](const std::string& via) { return kVersion + kDuplex + Sized(0x02, via) + Bytes({0x03, 0x0A}); },
       FramingFault::ContentTypeInvalid, "is unknown"},
      {"extensibleEncoding",
       [](const std::string& via) {
         // Record 0x04 names the encoding as text instead of by number; the Warning must quote
         // that text.
         return kVersion + kDuplex + Sized(0x02, via) + Sized(0x04, "application/soap+xml");
       },
       FramingFault::ContentTypeInvalid, "application/soap+xml"},
      {"negotiateUpgrade",
       [](const std::string& via) {
         // 0x09 is the Upgrade Request record, which carries the name of the wanted upgrade.
         return kVersion + kDuplex + Sized(0x02, via) + kBinarySession + Sized(0x09, "application/negotiate");
       },
       FramingFault::UpgradeInvalid, "application/negotiate is not supported"},
      {"tlsWithoutTransportSecurity",
       [](const std::string& via) {
         // The listener comes from Short() and so has SecurityMode::None; this upgrade is refused
         // for its settings, not for an unknown name.
         return kVersion + kDuplex + Sized(0x02, via) + kBinarySession + Sized(0x09, "application/ssl-tls");
       },
       FramingFault::UpgradeInvalid, "no transport security"},
      {"modeMissing", [](const std::string& via) { return kVersion + Sized(0x02, via); },
       FramingFault::InvalidRecordSequence, "InvalidRecordSequence"},
      {"envelopeBeforeThePreambleEnds",
       [](const std::string& via) { return kVersion + kDuplex + Sized(0x02, via) + kBinarySession + Envelope("x"); },
       FramingFault::InvalidRecordSequence, "InvalidRecordSequence"},
      {"envelopeOverMaxReceivedMessageSize",
       [](const std::string& via) { return Opened(via) + Bytes({0x06, 0x81, 0x80, 0x04}); },
       FramingFault::MaxMessageSizeExceeded, "over the quota of 65536"},
      {"sizeOfSixOctets",
       [](const std::string& via) { return Opened(via) + Bytes({0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}); }, "",
       "Sized Envelope"},
      {"sizeZero", [](const std::string& via) { return Opened(via) + Bytes({0x06, 0x00}); }, "", "Sized Envelope"},
      {"binaryThatDoesNotDecode",
       [](const std::string& via) { return Opened(via) + Envelope(Bytes({0x00, 0xFF, 0xFF, 0xFF})); }, "",
       "a message cannot be read"},
      {"sessionDictionaryOverflow",
       [](const std::string& via) {
         // The table takes 3 * (2 + 6000) = 18006 octets and the payload 18011, well under the
         // message quota of 65536. So it is the session dictionary's limit that is hit, not the
         // message size.
         return Opened(via) +
                Envelope(StringTable({std::string(6000, 'a'), std::string(6000, 'b'), std::string(6000, 'c')}));
       },
       "", "more than its maximum of"},
      {"unsizedEnvelopeInADuplexSession",
       [](const std::string& via) { return Opened(via) + Bytes({0x05, 0x01, 'x', 0x00}); },
       FramingFault::InvalidRecordSequence, "InvalidRecordSequence"},
  };
  return cases;
}

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class TcpListenerRefuses : public testing::TestWithParam<RefusedCase> {};

// Sends one bad input and checks the three things a refusal consists of: the fault record, or none
// where the case says so, the close, and a Warning that gives the reason and the peer. A second
// session, opened beforehand, must not notice any of it.
TEST_P(TcpListenerRefuses, WithItsFaultThenClosesAndOtherSessionsGoOn) {
  const RefusedCase& c = GetParam();
  EchoListener server;
  auto bystander = server.Session();

  RawFramingClient client(server.Listener().Port());
  client.Send(c.octets(server.Via()));
  auto first = client.ReadRecord();
  // Cases built on Opened are acknowledged before they go wrong; the Ack is skipped so that first
  // holds the refusal itself.
  if (first && first->type == FramingRecordType::PreambleAck) first = client.ReadRecord();
  if (c.fault.empty()) {
    // The streamed text is evaluated only when the check fails, that is when first holds a record,
    // so the dereference never meets an empty optional.
    EXPECT_FALSE(first) << "a record came: " << static_cast<int>(first->type);
  } else {
    ASSERT_TRUE(first) << "no fault came";
    EXPECT_EQ(first->type, FramingRecordType::Fault);
    EXPECT_EQ(first->payload, FramingFault::Uri(c.fault));
  }
  // Also tells a silent close from a listener that just does not answer: the latter ends in the
  // read timeout, which gives false.
  EXPECT_TRUE(client.ClosedByPeer());
  const auto warning = server.Sink().WaitFor(c.reason);
  ASSERT_TRUE(warning) << "no event says: " << c.reason;
  EXPECT_EQ(warning->level, TransportEventLevel::Warning);
  // The client's port is chosen by the system, so only the address and the colon are compared.
  EXPECT_NE(warning->message.find("127.0.0.1:"), std::string::npos) << warning->message;
  EXPECT_EQ(warning->source, "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.TcpListener");

  // The other session is served as before.
  const Message request = GetRequest(5);
  bystander->SendMessage(request);
  // Equality with the request shows that the bystander's codec state on both sides was left
  // intact.
  EXPECT_EQ(bystander->ReadMessage(), request);
}

INSTANTIATE_TEST_SUITE_P(Inputs, TcpListenerRefuses, testing::ValuesIn(RefusedCases()),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The connection ends with a record half read. The receiver must get an error that says so, unlike
// a session ended by an End record, whose error is null.
TEST(TcpListener, AReceiverHearsOfAPeerThatVanishesInTheMiddleOfAMessage) {
  EchoListener server;
  auto client = server.Session();
  client->Send(Bytes({0x06, 0x64}) + "only part of it");  // 100 octets announced
  // Gives the listener time to read the 15 octets sent, so that it is waiting for the other 85
  // when the connection closes.
  std::this_thread::sleep_for(50ms);
  client->Close();
  auto receiver = server.Receiver(0);
  ASSERT_TRUE(receiver->WaitForClose());
  EXPECT_NE(receiver->ErrorText().find("in the middle of a record"), std::string::npos) << receiver->ErrorText();
  ASSERT_TRUE(server.Sink().WaitFor("in the middle of a record"));
}

// A client that connects and then stalls must not hold its place: the preamble as a whole has a
// deadline.
TEST(TcpListener, ClosesAPreambleThatDoesNotFinishWithinChannelInitializationTimeout) {
  NetTcpBinding binding = EchoListener::Short();
  // Far below the client's own read timeout of five seconds, so ClosedByPeer can be true only if
  // the listener closes first.
  binding.SetChannelInitializationTimeout(300ms);
  EchoListener server(binding);
  RawFramingClient client(server.Listener().Port());
  client.Send(kVersion + kDuplex);  // and then nothing
  EXPECT_TRUE(client.ClosedByPeer());
  ASSERT_TRUE(server.Sink().WaitFor("ChannelInitializationTimeout (300 ms)"));
  // The count drops on a listener thread, possibly after the client has seen the close; this polls
  // for up to 100 * 10 ms, one second.
  for (int attempt = 0; attempt < 100 && server.Listener().SessionCount() > 0; ++attempt) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(server.Listener().SessionCount(), 0u);
}

// The endpoint keeps its binding as a Binding: the preamble's deadline of
// a NetTcpBinding must survive that copy.
TEST(TcpListener, AHostKeepsTheChannelInitializationTimeoutOfItsBinding) {
  NetTcpBinding binding = EchoListener::Short();
  // Differs from Short()'s 5 s, so the 200 ms in the event below can only come from this binding.
  binding.SetChannelInitializationTimeout(200ms);
  Valdra::Common::Toolkit::Platform::ServiceModel::ServiceHost host(
      Reflection::Type::Of<HttpShop::ShopService>());
  auto sink = std::make_shared<RecordingSink>();
  host.SetTransportEventSink(sink);
  host.AddServiceEndpoint(Reflection::Type::Of<HttpShop::IShopService>(), binding, "net.tcp://127.0.0.1:0/shop");
  host.Open();
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  // Takes what follows the last colon, for example "5000/shop"; stoi stops at the slash and gives
  // 5000.
  RawFramingClient client(static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1))));
  // Starts the preamble and then stays silent, so that only the deadline can end the connection.
  client.Send(kVersion);
  EXPECT_TRUE(client.ClosedByPeer());
  EXPECT_TRUE(sink->WaitFor("ChannelInitializationTimeout (200 ms)"));
  host.Close();
}

// One exchange shows that the session works; after it the client sends nothing, and the listener
// must close the session and tell the receiver which timeout ran out.
TEST(TcpListener, ClosesASessionIdleForReceiveTimeout) {
  NetTcpBinding binding = EchoListener::Short();
  binding.SetReceiveTimeout(300ms);
  EchoListener server(binding);
  auto client = server.Session();
  const Message request = GetRequest(1);
  client->SendMessage(request);
  EXPECT_EQ(client->ReadMessage(), request);
  EXPECT_TRUE(client->ClosedByPeer());
  auto receiver = server.Receiver(0);
  ASSERT_TRUE(receiver->WaitForClose());
  EXPECT_NE(receiver->ErrorText().find("ReceiveTimeout (300 ms)"), std::string::npos) << receiver->ErrorText();
}

// The client stops reading, so the listener's writes fill the socket buffers until one cannot
// finish. That Send must throw a TimeoutException instead of blocking for good.
TEST(TcpListener, ASendThatCannotBeWrittenFailsAfterSendTimeout) {
  NetTcpBinding binding = EchoListener::Short();
  binding.SetSendTimeout(300ms);
  // 4 MiB, so that the limit lies above the 512 KB messages used here.
  binding.SetMaxReceivedMessageSize(1 << 22);
  std::shared_ptr<IDuplexSessionChannel> session;
  std::mutex mutex;
  TcpListener listener("net.tcp://127.0.0.1:0/shop", binding, [&](std::shared_ptr<IDuplexSessionChannel> opened) {
    std::lock_guard lock(mutex);
    session = opened;
    return std::make_shared<RecordingReceiver>(opened);
  });
  listener.Open();
  RawFramingClient client(listener.Port());  // reads nothing after the ack
  // This Via names no port and is still acknowledged, so a Via need not repeat the port the
  // listener chose.
  client.SendPreamble("net.tcp://127.0.0.1/shop");
  ASSERT_EQ(client.ReadRecord()->type, FramingRecordType::PreambleAck);
  std::shared_ptr<IDuplexSessionChannel> held;
  {
    std::lock_guard lock(mutex);
    // Copied under the lock and used outside it, so that the long Sends below do not hold the
    // mutex the acceptor takes.
    held = session;
  }
  ASSERT_TRUE(held);
  // Messages of 512 KB each until the socket buffers are full.
  const Message message = TcpTests::BlobMessage(512 * 1024);
  const auto started = std::chrono::steady_clock::now();
  bool timedOut = false;
  // How much the buffers hold depends on the system, so the loop goes on until a Send times out.
  // The cap of 256 messages, 128 MB, ends it if none ever does.
  for (int i = 0; i < 256 && !timedOut; ++i) {
    try {
      held->Send(message);
    } catch (const TimeoutException& error) {
      timedOut = true;
      EXPECT_NE(std::string(error.what()).find("SendTimeout (300 ms)"), std::string::npos);
    }
  }
  EXPECT_TRUE(timedOut);
  // Generous, as the Sends before the last one also take time; it only rules out a Send that
  // hangs.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  listener.Close(1s);
}

// The limit is enforced in the framing, not in the socket: the third client still connects, but
// gets a ServerTooBusy fault instead of its Ack.
TEST(TcpListener, RefusesAConnectionOverMaxConnectionsWithServerTooBusy) {
  NetTcpBinding binding = EchoListener::Short();
  binding.SetMaxConnections(2);
  EchoListener server(binding);
  auto first = server.Session();
  auto second = server.Session();
  RawFramingClient third(server.Listener().Port());
  third.SendPreamble(server.Via());
  auto fault = third.ReadRecord();
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->payload, FramingFault::Uri(FramingFault::ServerTooBusy));
  EXPECT_TRUE(third.ClosedByPeer());
  ASSERT_TRUE(server.Sink().WaitFor("2 connections are open (MaxConnections)"));

  // One session ends: a new one is taken again.
  first->Send(Bytes({0x07}));
  // Reads on to the close, past the listener's own End record.
  EXPECT_TRUE(first->ClosedByPeer());
  // The place is freed on a listener thread; without this wait the fourth client could still be
  // counted over the limit and refused.
  for (int attempt = 0; attempt < 100 && server.Listener().SessionCount() > 1; ++attempt) std::this_thread::sleep_for(10ms);
  auto fourth = server.Session();
  const Message request = GetRequest(4);
  fourth->SendMessage(request);
  EXPECT_EQ(fourth->ReadMessage(), request);
}

// Close must send End to each open session, wait for the peer's End, and leave the port closed.
TEST(TcpListener, CloseEndsEachSessionWithAnEndRecordAndStopsAccepting) {
  auto server = std::make_unique<EchoListener>();
  auto client = server->Session();
  const std::uint16_t port = server->Listener().Port();
  // On a thread of its own, because Close waits for the End that this thread has yet to read for
  // and answer.
  std::thread closer([&] { server->Listener().Close(5s); });
  auto end = client->ReadRecord();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->type, FramingRecordType::End);
  client->Send(Bytes({0x07}));  // the peer's End lets Close return before its timeout
  const auto started = std::chrono::steady_clock::now();
  closer.join();
  // Less than the 5 s given to Close, so it returned because the peer's End came and not because
  // its time ran out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  auto receiver = server->Receiver(0);
  ASSERT_TRUE(receiver->WaitForClose());
  EXPECT_EQ(receiver->Error(), nullptr);
  EXPECT_EQ(server->Listener().SessionCount(), 0u);
  // Nothing listens on the port any more, so connecting throws. The braces matter: with
  // parentheses the statement would declare a variable named port.
  EXPECT_THROW(RawFramingClient{port}, boost::system::system_error);
}

// ThreadReceiver: the thread each message of its session came on.
class ThreadReceiver final : public IDuplexSessionReceiver {
 public:
  // Records the thread it is called on, which is the listener thread that serves the session. It
  // sends no reply, so clients have nothing to read.
  void OnMessage(IDuplexSessionChannel&, Message) override {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  void OnClosed(IDuplexSessionChannel&, std::exception_ptr) noexcept override {}
  // Waits at most five seconds and then returns what there is, possibly fewer than count, so the
  // caller checks the size.
  std::vector<std::thread::id> WaitForThreads(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return threads_.size() >= count; });
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread::id> threads_;
};

// With 2 threads and 4 sessions, session i must run on thread i mod 2, that is 0, 1, 0, 1, and
// each session must stay on its thread for all its messages.
TEST(TcpListener, SpreadsItsSessionsOverItsThreadsInTurnAndKeepsEachOnOne) {
  constexpr std::size_t kThreads = 2;
  constexpr std::size_t kSessions = 4;
  std::mutex mutex;
  std::vector<std::shared_ptr<ThreadReceiver>> receivers;
  TcpListener listener(
      "net.tcp://127.0.0.1:0/shop", EchoListener::Short(),
      [&](std::shared_ptr<IDuplexSessionChannel>) {
        std::lock_guard lock(mutex);
        // Added in the order of acceptance, which the loop below makes the same as the order of
        // clients, so receivers[i] belongs to clients[i].
        receivers.push_back(std::make_shared<ThreadReceiver>());
        return receivers.back();
      },
      kThreads);
  listener.Open();
  const std::string via = "net.tcp://127.0.0.1:" + std::to_string(listener.Port()) + "/shop";
  std::vector<std::unique_ptr<RawFramingClient>> clients;
  for (std::size_t i = 0; i < kSessions; ++i) {
    // One at a time, each acknowledged, so that they are accepted in order.
    clients.push_back(std::make_unique<RawFramingClient>(listener.Port()));
    clients.back()->SendPreamble(via);
    auto ack = clients.back()->ReadRecord();
    ASSERT_TRUE(ack && ack->type == FramingRecordType::PreambleAck);
  }
  for (auto& client : clients) {
    // Three messages each, since a single one could not show that a session stays on its thread.
    for (int id = 1; id <= 3; ++id) client->SendMessage(GetRequest(id));
  }
  std::vector<std::thread::id> sessionThread;
  for (std::size_t i = 0; i < kSessions; ++i) {
    std::shared_ptr<ThreadReceiver> receiver;
    {
      // The lock covers only the lookup; waiting for the threads happens without it.
      std::lock_guard lock(mutex);
      receiver = receivers.at(i);
    }
    const auto threads = receiver->WaitForThreads(3);
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_EQ(threads[1], threads[0]) << "session " << i;
    EXPECT_EQ(threads[2], threads[0]) << "session " << i;
    sessionThread.push_back(threads[0]);
  }
  // Neighbours must differ, and the two checks below show that the turn starts over after kThreads
  // sessions.
  EXPECT_NE(sessionThread[0], sessionThread[1]);
  EXPECT_EQ(sessionThread[2], sessionThread[0]);
  EXPECT_EQ(sessionThread[3], sessionThread[1]);
  // The clients never send End, so this short timeout is what bounds the close.
  listener.Close(300ms);
}

// The counterpart of the test above with an answering peer: this client never sends its End, so
// Close must give up after its timeout, report that, and still tell the receiver exactly once.
TEST(TcpListener, CloseAbortsASessionWhosePeerDoesNotEndAfterTheTimeout) {
  EchoListener server;
  auto client = server.Session();
  const auto started = std::chrono::steady_clock::now();
  server.Listener().Close(300ms);
  // Looser than the 300 ms, to leave room for a slow machine, yet it still catches a Close that
  // waits without limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(server.Sink().WaitFor("gave up after 300 ms"));
  auto receiver = server.Receiver(0);
  ASSERT_TRUE(receiver->WaitForClose());
  EXPECT_EQ(receiver->ClosedCalls(), 1);
}

TEST(TcpListener, RefusesAddressesAndBindingsOfAnotherTransport) {
  // A valid acceptor for the two checks that are not about it; the constructor is expected to
  // throw before a session could reach it.
  const auto accept = [](std::shared_ptr<IDuplexSessionChannel>) { return std::shared_ptr<IDuplexSessionReceiver>(); };
  // Each of the three checks has just one wrong argument, the scheme, the binding's type or the
  // acceptor, so the exception can be put down to it.
  EXPECT_THROW(TcpListener("http://127.0.0.1:0/shop", NetTcpBinding(SecurityMode::None), accept), ArgumentException);
  EXPECT_THROW(TcpListener("net.tcp://127.0.0.1:0/shop", BasicHttpBinding(), accept), ArgumentException);
  EXPECT_THROW(TcpListener("net.tcp://127.0.0.1:0/shop", NetTcpBinding(SecurityMode::None), nullptr), ArgumentException);
}

// An acceptor that throws must cost only its own session: the exception becomes an
// EndpointUnavailable fault and a close for that client.
TEST(TcpListener, RefusesASessionTheAcceptorDoesNotTake) {
  TcpListener listener("net.tcp://127.0.0.1:0/shop", EchoListener::Short(),
                       [](std::shared_ptr<IDuplexSessionChannel>) -> std::shared_ptr<IDuplexSessionReceiver> {
                         throw std::runtime_error("host closing");
                       });
  listener.Open();
  RawFramingClient client(listener.Port());
  client.SendPreamble("net.tcp://localhost/shop");
  auto fault = client.ReadRecord();
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->payload, FramingFault::Uri(FramingFault::EndpointUnavailable));
  EXPECT_TRUE(client.ClosedByPeer());
}

}  // namespace
