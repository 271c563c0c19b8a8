// The listener's threads: each connection lives on one thread's context,
// handed out in turn, so a handler that blocks holds up the connections of
// its own thread only; Close still cuts those off when it gives up; one
// deadline timer bounds both the reads and the writes of a connection; and
// the request object a connection reuses carries nothing over from the
// call before.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/http/HandlerGate.h"
#include "platform/http/RawHttpConnection.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Post;
using HttpTests::RawHttpConnection;
using HttpTests::HandlerGate;

// Events: what the listener reports, kept for the test to look at.
class Events : public ITransportEventSink {
 public:
  void Report(TransportEventLevel, std::string_view, const std::string& message, const std::exception*) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  bool Saw(const std::string& part, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    do {
      {
        std::lock_guard lock(mutex_);
        for (const auto& message : messages_) {
          if (message.find(part) != std::string::npos) return true;
        }
      }
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

class ListenerThreadsTest : public testing::Test {
 protected:
  // Start: a listener on `threads` threads whose handler waits at the gate
  // for "/hold" and echoes the body otherwise.
  void Start(std::size_t threads) {
    listener_ = std::make_unique<HttpListener>(
        "http://127.0.0.1:0/", binding_,
        [gate = gate_](const HttpListenerRequest& request) {
          if (request.Path == "/hold") gate->Pass();
          HttpListenerResponse reply;
          reply.ContentType = "text/plain";
          reply.Body = request.Body;
          return reply;
        },
        threads);
    listener_->SetEventSink(events_);
    listener_->Open();
  }
  void TearDown() override {
    gate_->Open();
    if (listener_) listener_->Close(2s);
  }
  // Connect: a connection the listener has accepted (so that the next one
  // goes to the next thread).
  std::unique_ptr<RawHttpConnection> Connect() {
    const std::size_t before = listener_->ConnectionCount();
    auto connection = std::make_unique<RawHttpConnection>(listener_->Port());
    for (int i = 0; i < 500 && listener_->ConnectionCount() <= before; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_GT(listener_->ConnectionCount(), before);
    return connection;
  }

  BasicHttpBinding binding_;
  std::shared_ptr<HandlerGate> gate_ = std::make_shared<HandlerGate>();
  std::shared_ptr<Events> events_ = std::make_shared<Events>();
  std::unique_ptr<HttpListener> listener_;
};

TEST_F(ListenerThreadsTest, ABlockedHandlerHoldsUpTheConnectionsOfItsOwnThreadOnly) {
  Start(2);
  auto held = Connect();        // thread 1
  auto otherThread = Connect(); // thread 2
  auto sameThread = Connect();  // thread 1 again
  held->Send(Post("/hold", "held"));
  ASSERT_TRUE(gate_->WaitEntered(1));

  otherThread->Send(Post("/", "other"));
  auto reply = otherThread->ReadResponse(5s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "other");
  // A new connection is accepted and served while a thread is held.
  auto late = Connect();  // thread 2
  late->Send(Post("/", "late"));
  reply = late->ReadResponse(5s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "late");

  sameThread->Send(Post("/", "same"));
  EXPECT_FALSE(sameThread->ReadResponse(300ms)) << "served while its thread was held";
  gate_->Open();
  reply = held->ReadResponse(5s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "held");
  reply = sameThread->ReadResponse(5s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "same");
}

TEST_F(ListenerThreadsTest, CloseCutsOffConnectionsStrandedOnAThreadHeldInAHandler) {
  Start(2);
  auto held = Connect();      // thread 1
  auto idle = Connect();      // thread 2
  auto stranded = Connect();  // thread 1: nothing of it can run there
  held->Send(Post("/hold", "held"));
  ASSERT_TRUE(gate_->WaitEntered(1));
  stranded->Send(Post("/", "waits"));

  const auto started = std::chrono::steady_clock::now();
  auto closing = std::async(std::launch::async, [&] { listener_->Close(300ms); });
  const bool returned = closing.wait_for(5s) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(returned) << "Close waited for the held handler";
  EXPECT_LT(took, 3s);
  EXPECT_TRUE(idle->ClosedByPeer(2s));
  EXPECT_TRUE(stranded->ClosedByPeer(2s)) << "left open until the held handler returns";
  EXPECT_TRUE(held->ClosedByPeer(2s));
  EXPECT_TRUE(events_->Saw("1 call(s) abandoned"));
  gate_->Open();
  closing.wait();
}

TEST_F(ListenerThreadsTest, AReplyThePeerDoesNotReadIsCutAfterTheSendTimeout) {
  binding_.SetSendTimeout(300ms);
  binding_.SetMaxReceivedMessageSize(1 << 20);
  // A small receive window and a reply far larger than the socket buffers:
  // the write cannot finish while nobody reads.
  const int small = 4096;
  const std::string large(48 << 20, 'x');
  listener_ = std::make_unique<HttpListener>(
      "http://127.0.0.1:0/", binding_,
      [&large](const HttpListenerRequest& request) {
        HttpListenerResponse reply;
        reply.ContentType = "text/plain";
        reply.Body = request.Path == "/large" ? large : "small";
        return reply;
      },
      1);
  listener_->SetEventSink(events_);
  listener_->Open();
  RawHttpConnection stalled(listener_->Port());
  ::setsockopt(stalled.NativeHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const auto started = std::chrono::steady_clock::now();
  stalled.Send(Post("/large", "give me a lot"));
  EXPECT_TRUE(events_->Saw("the reply timed out", 5s));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
  // The listener serves on: the same thread answers the next connection.
  RawHttpConnection next(listener_->Port());
  next.Send(Post("/", "again"));
  auto reply = next.ReadResponse(10s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "small");
}

TEST_F(ListenerThreadsTest, AKeptConnectionsNextRequestCarriesNothingOfTheOneBefore) {
  std::mutex mutex;
  std::vector<HttpListenerRequest> seen;
  listener_ = std::make_unique<HttpListener>(
      "http://127.0.0.1:0/", binding_,
      [&](const HttpListenerRequest& request) {
        {
          std::lock_guard lock(mutex);
          seen.push_back(request);
        }
        HttpListenerResponse reply;
        reply.ContentType = "text/plain";
        return reply;
      },
      1);
  listener_->Open();
  RawHttpConnection client(listener_->Port());
  client.Send("POST /shop?wsdl HTTP/1.1\r\nHost: h\r\nContent-Type: text/xml\r\nSOAPAction: \"urn:a\"\r\n"
              "Content-Length: 5\r\n\r\nfirst");
  ASSERT_TRUE(client.ReadResponse());
  client.Send("GET /other HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(client.ReadResponse());
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Query, "wsdl");
  EXPECT_EQ(seen[0].ContentType, "text/xml");
  EXPECT_EQ(seen[0].SoapAction, std::optional<std::string>("\"urn:a\""));
  EXPECT_EQ(seen[0].Body, "first");
  EXPECT_EQ(seen[1].Method, "GET");
  EXPECT_EQ(seen[1].Path, "/other");
  EXPECT_EQ(seen[1].Query, "");
  EXPECT_EQ(seen[1].ContentType, "");
  EXPECT_FALSE(seen[1].SoapAction);
  EXPECT_EQ(seen[1].Body, "");
  EXPECT_EQ(seen[1].RemoteAddress, seen[0].RemoteAddress);
}

}  // namespace
