// The client side of net.tcp sessions against the library's own listener
// and against small servers of the test's own: messages both ways, the
// clean end, and each way opening a session fails.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/tcp/TcpTestSupport.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpSessionConnector.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using TcpTests::GetRequest;
using TcpTests::RecordingReceiver;
using TcpTests::RecordingSink;
using tcp = boost::asio::ip::tcp;

// Both timeouts are short so that a peer that never answers fails a test within seconds. The
// binding is returned by value, so a test can change its own copy, as the OpenTimeout test does
// with 300 ms.
NetTcpBinding Plain() {
  NetTcpBinding binding(SecurityMode::None);
  binding.SetOpenTimeout(5s);
  binding.SetCloseTimeout(2s);
  return binding;
}

// EchoServer: a listener whose sessions send each message back.
struct EchoServer {
  // Port 0 lets the system pick a free port, so test runs don't collide. The lambda supplies the
  // receiver for each accepted session.
  EchoServer()
      : listener("net.tcp://127.0.0.1:0/shop", Plain(), [this](std::shared_ptr<IDuplexSessionChannel> session) {
          // RecordingReceiver stores the session as a weak_ptr, so the receiver handed back here
          // doesn't keep its own session alive.
          auto receiver = std::make_shared<RecordingReceiver>(session, true);
          // The tests read the list through Receiver() from their own thread, so the push needs
          // the same lock.
          std::lock_guard lock(mutex);
          receivers.push_back(receiver);
          return receiver;
        }) {
    listener.Open();
  }
  // The index follows the order in which sessions were accepted; one that hasn't been accepted yet
  // gives nullptr rather than a wait.
  std::shared_ptr<RecordingReceiver> Receiver(std::size_t index) {
    std::lock_guard lock(mutex);
    return index < receivers.size() ? receivers[index] : nullptr;
  }
  std::mutex mutex;
  std::vector<std::shared_ptr<RecordingReceiver>> receivers;
  // Keep the listener declared last: members are destroyed in reverse order, so it goes first,
  // while the mutex and the vector its callback uses still exist.
  TcpListener listener;
};

// ScriptedServer: accepts one connection, reads what the client sends for
// a moment, answers `answer` and then closes (or, with `hold`, keeps the
// connection open until it is destroyed).
class ScriptedServer {
 public:
  // The acceptor is bound and listening before the thread starts, so Address() is valid and a
  // client can connect as soon as the constructor returns.
  explicit ScriptedServer(std::string answer, bool hold = false)
      : acceptor_(io_, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
    // Started in the constructor's body, when every member the thread uses has been initialised.
    thread_ = std::thread([this, answer = std::move(answer), hold] {
      tcp::socket socket(io_);
      boost::system::error_code error;
      acceptor_.accept(socket, error);
      if (error) return;
      char preamble[512];
      // A single read_some takes only what has arrived. The pause lets more of the client's
      // preamble come in first, because closing a socket with unread bytes can reset the
      // connection and cost the client the answer.
      std::this_thread::sleep_for(50ms);
      socket.read_some(boost::asio::buffer(preamble), error);
      if (!answer.empty()) boost::asio::write(socket, boost::asio::buffer(answer), error);
      if (hold) {
        std::unique_lock lock(mutex_);
        // The predicate also covers a release that came before this wait began. The 20 s limit
        // ends the thread even if nobody releases it.
        released_.wait_for(lock, 20s, [this] { return release_; });
      }
      socket.close(error);
    });
  }
  ~ScriptedServer() {
    {
      // Setting the flag under the mutex means the holding thread can't miss the notification
      // between checking the flag and going to sleep.
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    // The thread uses the other members, so it has to finish before they are destroyed.
    thread_.join();
  }
  std::string Address() const {
    return "net.tcp://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/shop";
  }

 private:
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::thread thread_;
};

std::string Address(const TcpListener& listener) { return listener.ListenUri(); }

TEST(TcpSessionConnector, CarriesMessagesBothWaysAndEndsCleanly) {
  EchoServer server;
  auto received = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(Plain(), Address(server.listener), received, nullptr);
  EXPECT_EQ(session->State(), CommunicationState::Opened);
  EXPECT_EQ(session->Via(), Address(server.listener));
  EXPECT_EQ(session->RemoteAddress(), "127.0.0.1:" + std::to_string(server.listener.Port()));
  for (int id = 1; id <= 3; ++id) session->Send(GetRequest(id, "urn:uuid:10000000-0000-4000-8000-00000000000" + std::to_string(id)));
  // Each echo passes through the server's receiver first, so once these have arrived Receiver(0)
  // can't be null.
  ASSERT_TRUE(received->WaitForMessages(3));
  const auto messages = received->Messages();
  // Index 2 is the third message sent, so this checks order as well as content.
  EXPECT_EQ(messages[2], GetRequest(3, "urn:uuid:10000000-0000-4000-8000-000000000003"));

  auto serverSide = server.Receiver(0);
  ASSERT_TRUE(serverSide);
  session->Close(5s);
  EXPECT_EQ(session->State(), CommunicationState::Closed);
  ASSERT_TRUE(received->WaitForClose());
  // A null error is what marks a clean end, and both sides must report it.
  EXPECT_EQ(received->Error(), nullptr);
  ASSERT_TRUE(serverSide->WaitForClose());
  EXPECT_EQ(serverSide->Error(), nullptr);
  EXPECT_THROW(session->Send(GetRequest(4)), CommunicationException);
}

TEST(TcpSessionConnector, TheServiceSideSeesThePeerAndTheVia) {
  std::shared_ptr<IDuplexSessionChannel> accepted;
  std::mutex mutex;
  TcpListener listener("net.tcp://127.0.0.1:0/shop", Plain(), [&](std::shared_ptr<IDuplexSessionChannel> session) {
    std::lock_guard lock(mutex);
    accepted = session;
    return std::make_shared<RecordingReceiver>(session);
  });
  listener.Open();
  // The via differs from the listener's own URI in host name, letter case and trailing slash. It
  // must still match, and the service must see it exactly as the client wrote it.
  const std::string via = "net.tcp://localhost:" + std::to_string(listener.Port()) + "/SHOP/";
  auto session = TcpSessionConnector::Connect(Plain(), via, std::make_shared<RecordingReceiver>(), nullptr);
  // There is no wait here: the test relies on the accept callback having run by the time Connect
  // returns.
  std::lock_guard lock(mutex);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->Via(), via);  // any host name, the path without regard to case
  // The client's port is picked by the system, so only the start of the address can be checked;
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(accepted->RemoteAddress().rfind("127.0.0.1:", 0), 0u) << accepted->RemoteAddress();
  EXPECT_EQ(accepted->ClientCertificateSubject(), "");
  session->Close(2s);
}

TEST(TcpSessionConnector, AServiceThatVanishesEndsTheSessionWithACommunicationException) {
  ScriptedServer server(std::string(1, '\x0B'));  // the Preamble Ack, then the close
  auto received = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(Plain(), server.Address(), received, nullptr);
  ASSERT_TRUE(received->WaitForClose());
  EXPECT_TRUE(received->Error());
  EXPECT_THROW(std::rethrow_exception(received->Error()), CommunicationException);
  EXPECT_EQ(received->ClosedCalls(), 1);
  EXPECT_EQ(session->State(), CommunicationState::Faulted);
  // A faulted session refuses Send with the more specific exception, whereas the cleanly closed
  // one above is only expected to throw CommunicationException.
  EXPECT_THROW(session->Send(GetRequest(1)), CommunicationObjectFaultedException);
}

struct OpenFailure {
  const char* name;
  // A std::string, so the answer's length is carried with it and binary record bytes need no
  // terminator.
  std::string answer;     // what the scripted server answers the preamble with
  const char* contains;   // in the exception's message
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }

class TcpSessionConnectorFails : public testing::TestWithParam<OpenFailure> {};

TEST_P(TcpSessionConnectorFails, WithAProtocolOrCommunicationException) {
  ScriptedServer server(GetParam().answer);
  try {
    TcpSessionConnector::Connect(Plain(), server.Address(), std::make_shared<RecordingReceiver>(), nullptr);
    FAIL() << "opened";
  } catch (const CommunicationException& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().contains), std::string::npos) << error.what();
  }
}

// Builds a fault record: the type byte 0x08, the text's length, then the text. For UnsupportedMode
// the URI has 70 characters, so the length byte is 0x46 and the record is 72 bytes. One length
// byte is enough only up to 127, since framing sizes carry seven bits per byte.
std::string Fault(const std::string& name) {
  const std::string uri = "http://schemas.microsoft.com/ws/2006/05/framing/faults/" + name;
  return std::string(1, '\x08') + static_cast<char>(uri.size()) + uri;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TcpSessionConnectorFails,
    testing::Values(OpenFailure{"unsupportedMode", Fault("UnsupportedMode"), "faults/UnsupportedMode"},
                    OpenFailure{"serverTooBusy", Fault("ServerTooBusy"), "faults/ServerTooBusy"},
                    OpenFailure{"garbage", "HTTP/1.1 400 Bad Request\r\n\r\n", "broke off the session's preamble"},
                    OpenFailure{"envelopeBeforeTheAck", std::string("\x06\x01x", 3), "broke off"},
                    OpenFailure{"closed", "", "broke off"}),
    [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

TEST(TcpSessionConnector, AnEndpointNotFoundFaultIsAnEndpointNotFoundException) {
  EchoServer server;
  // The port is right and only the path is wrong, so the connection succeeds and the refusal comes
  // from the listener as a fault.
  const std::string other = "net.tcp://127.0.0.1:" + std::to_string(server.listener.Port()) + "/orders";
  try {
    TcpSessionConnector::Connect(Plain(), other, std::make_shared<RecordingReceiver>(), nullptr);
    FAIL() << "opened";
  } catch (const EndpointNotFoundException& error) {
    EXPECT_NE(std::string(error.what()).find("faults/EndpointNotFound"), std::string::npos) << error.what();
  }
}

TEST(TcpSessionConnector, ARefusedConnectionIsAnEndpointNotFoundException) {
  std::uint16_t port;
  {
    // The inner scope opens a listener just to learn a port, then destroys it, so nothing listens
    // there when Connect tries.
    EchoServer gone;
    port = gone.listener.Port();
  }
  EXPECT_THROW(TcpSessionConnector::Connect(Plain(), "net.tcp://127.0.0.1:" + std::to_string(port) + "/shop",
                                            std::make_shared<RecordingReceiver>(), nullptr),
               EndpointNotFoundException);
}

TEST(TcpSessionConnector, AServiceThatDoesNotAnswerTimesOutAfterOpenTimeout) {
  ScriptedServer server("", /*hold=*/true);
  NetTcpBinding binding = Plain();
  binding.SetOpenTimeout(300ms);
  const auto started = std::chrono::steady_clock::now();
  try {
    TcpSessionConnector::Connect(binding, server.Address(), std::make_shared<RecordingReceiver>(), nullptr);
    FAIL() << "opened";
  } catch (const TimeoutException& error) {
    EXPECT_NE(std::string(error.what()).find("OpenTimeout (300 ms)"), std::string::npos) << error.what();
  }
  // Five seconds leaves slack for a slow machine but is far below the server's 20 s hold, so
  // waiting for the server to let go would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(TcpSessionConnector, RefusesAddressesItCannotConnectTo) {
  const auto receiver = std::make_shared<RecordingReceiver>();
  // No server runs in this test. The four calls vary one argument each: a wrong scheme, port 0, a
  // binding of another transport, and a null receiver.
  EXPECT_THROW(TcpSessionConnector::Connect(Plain(), "http://127.0.0.1:80/shop", receiver, nullptr), ArgumentException);
  EXPECT_THROW(TcpSessionConnector::Connect(Plain(), "net.tcp://127.0.0.1:0/shop", receiver, nullptr), ArgumentException);
  EXPECT_THROW(TcpSessionConnector::Connect(BasicHttpBinding(), "net.tcp://127.0.0.1:808/shop", receiver, nullptr),
               ArgumentException);
  EXPECT_THROW(TcpSessionConnector::Connect(Plain(), "net.tcp://127.0.0.1:808/shop", nullptr, nullptr), ArgumentException);
}

// Many threads send on one session at once: each message goes out whole
// and the session dictionary stays in step on both sides.
TEST(TcpConcurrency, ThreadsSendingOnOneSessionAtOnce) {
  EchoServer server;
  auto received = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(Plain(), Address(server.listener), received, nullptr);
  constexpr int kThreads = 6;
  constexpr int kEach = 40;
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop goes on changing it; the references stay valid
    // because the threads are joined below.
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        try {
          // Each thread's own strings, so that the dictionary grows from all of them.
          session->Send(GetRequest(i, "urn:uuid:thread-" + std::to_string(t) + "-" + std::to_string(i),
                                   "net.tcp://127.0.0.1/shop/" + std::to_string(t)));
        } catch (...) {
          // Counted rather than rethrown, since an exception leaving a thread's function would
          // terminate the whole test program.
          ++failures;
        }
      }
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(failures, 0);
  // 6 threads times 40 messages make 240 echoes, all awaited before Close so that none is still
  // under way when the session ends.
  ASSERT_TRUE(received->WaitForMessages(kThreads * kEach));
  session->Close(5s);
  ASSERT_TRUE(received->WaitForClose());
  EXPECT_EQ(received->Error(), nullptr);
}

// A listener closed while sessions send: every session ends once, with
// or without an error, and Close returns.
TEST(TcpConcurrency, ListenerClosedUnderSendingSessions) {
  auto server = std::make_unique<EchoServer>();
  std::vector<std::shared_ptr<RecordingReceiver>> receivers;
  std::vector<std::shared_ptr<IDuplexSessionChannel>> sessions;
  for (int i = 0; i < 4; ++i) {
    receivers.push_back(std::make_shared<RecordingReceiver>());
    sessions.push_back(TcpSessionConnector::Connect(Plain(), Address(server->listener), receivers.back(), nullptr));
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (auto& session : sessions) {
    // Each thread holds its own shared_ptr to the session, while `stop` is shared by reference.
    senders.emplace_back([&stop, session] {
      for (int i = 0; i < 2000 && !stop; ++i) {
        try {
          session->Send(GetRequest(i));
        } catch (const std::exception&) {
          // Once the listener's Close has ended the session a failing Send is expected, so the
          // thread just leaves.
          return;
        }
      }
    });
  }
  // Gives the senders time to get going, so that Close meets sessions in use.
  std::this_thread::sleep_for(50ms);
  server->listener.Close(1s);
  // Ends any sender that no exception has stopped, so the joins needn't wait for all 2000 sends.
  stop = true;
  for (auto& sender : senders) sender.join();
  for (auto& receiver : receivers) {
    ASSERT_TRUE(receiver->WaitForClose());
    EXPECT_EQ(receiver->ClosedCalls(), 1);
  }
}

}  // namespace
