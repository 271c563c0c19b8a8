// The HTTP listener on its own, with a handler of the test: addresses,
// keep-alive, the limits and timeouts, bad input, the connection limit and
// Close. Every server runs on 127.0.0.1 on a port of its own choosing.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/http/RawHttpConnection.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Post;
using HttpTests::RawHttpConnection;

// Echo: answers "METHOD PATH?QUERY|SOAPACTION|BODY".
HttpListenerResponse Echo(const HttpListenerRequest& request) {
  HttpListenerResponse reply;
  reply.ContentType = "text/plain";
  reply.Body = request.Method + " " + request.Path + "?" + request.Query + "|" +
               request.SoapAction.value_or("<none>") + "|" + request.Body;
  return reply;
}

// Runs one listener per test. A test that needs other limits or timeouts changes binding_ before
// it calls Start, because the listener is built from it there.
class ListenerTest : public testing::Test {
 protected:
  // Opens the listener as well as building it, so Port() has its final value once this returns.
  // The handler is moved on and must be callable from the listener's threads.
  void Start(HttpListener::RequestHandler handler = Echo, std::size_t threads = 2) {
    listener_ = std::make_unique<HttpListener>("http://127.0.0.1:0/shop", binding_, std::move(handler), threads);
    listener_->Open();
  }
  // The check covers a test that ends before Start. In tests that close the listener themselves
  // this is a second Close, so Close has to accept being repeated.
  void TearDown() override {
    if (listener_) listener_->Close(2s);
  }
  // Needs Start first, as listener_ is null until then.
  std::uint16_t Port() const { return listener_->Port(); }

  // Served: a fresh connection gets its echo: the listener still serves.
  bool Served() {
    // Being a connection of its own, it takes one place under the connection limit. The handler in
    // use must echo the body "still" for this to return true.
    RawHttpConnection client(Port());
    client.Send(Post("/shop", "still"));
    auto reply = client.ReadResponse();
    return reply && reply->result_int() == 200 && reply->body() == "POST /shop?|<none>|still";
  }

  // Declared before listener_ and therefore destroyed after it.
  BasicHttpBinding binding_;
  std::unique_ptr<HttpListener> listener_;
};

TEST_F(ListenerTest, PortZeroBecomesAnEphemeralPortInTheListenUri) {
  Start();
  ASSERT_NE(Port(), 0);
  // The port in the URI is the bound one instead of the 0 asked for, while host and path stay as
  // given.
  EXPECT_EQ(listener_->ListenUri(), "http://127.0.0.1:" + std::to_string(Port()) + "/shop");
}

TEST_F(ListenerTest, KeepsTheConnectionAliveAcrossRequests) {
  Start();
  RawHttpConnection client(Port());
  for (int i = 0; i < 3; ++i) {
    // The quotes belong to the header's value, and the echo below expects them back: the listener
    // passes SOAPAction on without stripping them.
    client.Send(Post("/shop?wsdl", "call " + std::to_string(i), "SOAPAction: \"urn:a\"\r\n"));
    auto reply = client.ReadResponse();
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->body(), "POST /shop?wsdl|\"urn:a\"|call " + std::to_string(i));
    EXPECT_TRUE(reply->keep_alive());
  }
  // The client is still open here, so a count of 1 shows that the three calls shared one
  // connection.
  EXPECT_EQ(listener_->ConnectionCount(), 1u);
}

TEST_F(ListenerTest, Http10ClosesAfterTheReply) {
  Start();
  RawHttpConnection client(Port());
  // HTTP/1.0 closes by default and needs no Host header, so the request line alone is a complete
  // request.
  client.Send("GET /shop HTTP/1.0\r\n\r\n");
  auto reply = client.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "GET /shop?|<none>|");
  EXPECT_TRUE(client.ClosedByPeer());
}

TEST_F(ListenerTest, PipelinedRequestsAreAnsweredInOrder) {
  Start();
  RawHttpConnection client(Port());
  // Both requests go out in one write, so the listener may read bytes of the second along with the
  // first. It has to keep those for the next turn, or the second reply never comes. The paths also
  // show that requests outside /shop reach the handler.
  client.Send(Post("/a", "1") + Post("/b", "2"));
  auto first = client.ReadResponse();
  auto second = client.ReadResponse();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body(), "POST /a?|<none>|1");
  EXPECT_EQ(second->body(), "POST /b?|<none>|2");
}

// Requests the listener refuses itself; each closes its connection and the
// listener goes on serving others.
struct BadRequest {
  const char* name;
  // Sent as it stands. A std::string can hold zero bytes, which the binary case needs; its literal
  // is built with an explicit length of 15 so that it doesn't end at the first zero.
  std::string bytes;
  unsigned status;
};

std::vector<BadRequest> BadRequests() {
  // Left without the closing blank line, so that each case can add headers and then end the block
  // itself. The size cases pass a limit of 65536 by one byte: 65537 is declared outright with no
  // body sent, and the two chunks hold 0x8000 + 0x8001 = 32768 + 32769 = 65537. Neither chunk is
  // too big alone, so the listener must add them up.
  const std::string head = "POST /shop HTTP/1.1\r\nHost: h\r\n";
  return {
      {"body over the size limit, refused on its Content-Length", head + "Content-Length: 65537\r\n\r\n", 413},
      {"chunked body over the size limit",
       head + "Transfer-Encoding: chunked\r\n\r\n8000\r\n" + std::string(0x8000, 'x') + "\r\n8001\r\n" +
           std::string(0x8001, 'x') + "\r\n0\r\n\r\n",
       413},
      {"headers over the header limit", head + "X-Big: " + std::string(17000, 'h') + "\r\n\r\n", 431},
      {"request line over the header limit", "GET /" + std::string(17000, 'p') + " HTTP/1.1\r\n\r\n", 431},
      {"malformed request line", "NOT A REQUEST\r\n\r\n", 400},
      {"unknown HTTP version", "GET / HTTP/9.x\r\n\r\n", 400},
      {"header without a colon", head + "Broken header\r\n\r\n", 400},
      {"Content-Length not a number", head + "Content-Length: abc\r\n\r\n", 400},
      {"two different Content-Lengths", head + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"chunk size that is not hex", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", 400},
      {"chunk longer than its size says", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n", 400},
      {"binary garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), 400},
  };
}

TEST_F(ListenerTest, RefusesBadRequestsWithAnHttpErrorAndKeepsServing) {
  Start();
  for (const BadRequest& bad : BadRequests()) {
    SCOPED_TRACE(bad.name);
    // Each case needs a new connection, because the refusal ends the one it was sent on.
    RawHttpConnection client(Port());
    client.Send(bad.bytes);
    auto reply = client.ReadResponse();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), bad.status);
    EXPECT_FALSE(reply->keep_alive());
    EXPECT_TRUE(client.ClosedByPeer());
    // Asked after every case and not once at the end, so a listener that stops serving is reported
    // under the name of the request that caused it.
    EXPECT_TRUE(Served());
  }
}

TEST_F(ListenerTest, SizeLimitsAreSettable) {
  // Has to come before Start, which builds the listener from the binding.
  binding_.SetMaxReceivedMessageSize(10);
  Start();
  RawHttpConnection exact(Port());
  // The limit is inclusive: 10 bytes of body pass and 11 are refused. The request line and headers
  // are longer than 10 bytes and don't count towards it.
  exact.Send(Post("/shop", std::string(10, 'x')));
  auto reply = exact.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
  RawHttpConnection over(Port());
  over.Send(Post("/shop", std::string(11, 'x')));
  reply = over.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 413);
}

TEST_F(ListenerTest, ExpectContinueIsAnsweredBeforeTheBodyAndRefusedWhenTooLarge) {
  Start();
  RawHttpConnection client(Port());
  client.Send("POST /shop HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
  // The body isn't sent until the interim 100 has arrived. A listener that waited for the body
  // first would leave both sides waiting.
  EXPECT_EQ(client.ReadStatusOnly(), 100u);
  client.Send("body");
  auto reply = client.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "POST /shop?|<none>|body");

  RawHttpConnection large(Port());
  // 70000 is over the default limit of 65536, so the final 413 comes in place of the 100 and the
  // client never has to send the body.
  large.Send("POST /shop HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 70000\r\n\r\n");
  EXPECT_EQ(large.ReadStatusOnly(), 413u);
}

TEST_F(ListenerTest, ASlowSenderIsCutAfterTheReceiveTimeoutWhileOthersAreServed) {
  // The bytes come 50 ms apart, far inside 400 ms. A timeout that started again with each byte
  // would never fire, so this checks that it spans the whole request.
  binding_.SetReceiveTimeout(400ms);
  Start();
  RawHttpConnection slow(Port());
  const std::string request = Post("/shop", std::string(100, 'x'));
  const auto started = std::chrono::steady_clock::now();
  // One byte every 50 ms until the listener answers (bounded in count).
  for (std::size_t i = 0; i < request.size() && slow.Available() == 0; ++i) {
    slow.Send(request.substr(i, 1));
    // About 150 ms in, so the slow request is still pending when the other client is served.
    if (i == 3) {
      EXPECT_TRUE(Served());  // another client is not held up
    }
    std::this_thread::sleep_for(50ms);
  }
  auto reply = slow.ReadResponse(2s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 408);
  // The body alone has 100 bytes, which at 50 ms each would take 5 s to send. Ending within 3 s
  // shows that the listener cut the request short.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST_F(ListenerTest, AnIdleConnectionIsClosedWithoutAReply) {
  binding_.SetReceiveTimeout(200ms);
  Start();
  RawHttpConnection idle(Port());
  // Not one byte is sent on this connection, unlike the slow sender's, which gets a 408. The 5 s
  // only bound the wait.
  EXPECT_TRUE(idle.ClosedByPeer(5s));
}

TEST_F(ListenerTest, ConnectionsOverTheLimitGet503) {
  binding_.SetMaxConnections(2);
  Start();
  RawHttpConnection first(Port());
  RawHttpConnection second(Port());
  // Both are registered once each has been answered once.
  first.Send(Post("/shop", "1"));
  second.Send(Post("/shop", "2"));
  // A connect can succeed in the system's queue before the listener has accepted it, so only an
  // answer proves that a connection is counted.
  ASSERT_TRUE(first.ReadResponse());
  ASSERT_TRUE(second.ReadResponse());
  RawHttpConnection third(Port());
  // Nothing was sent on the third connection: the 503 comes on connecting, without waiting for a
  // request.
  auto refused = third.ReadResponse();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result_int(), 503);
  // Frees one of the two places. Served needs it, since second stays open to the end of the test.
  first.Close();
  // The listener sees the close within a moment; bounded wait.
  for (int i = 0; i < 200 && listener_->ConnectionCount() > 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(Served());
}

TEST_F(ListenerTest, AThrowingHandlerGives500AndTheListenerGoesOn) {
  Start([](const HttpListenerRequest& request) -> HttpListenerResponse {
    // Only this body throws, so the "still" that Served sends goes through the same handler and is
    // echoed.
    if (request.Body == "throw") throw std::runtime_error("handler failed");
    return Echo(request);
  });
  RawHttpConnection client(Port());
  client.Send(Post("/shop", "throw"));
  auto reply = client.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 500);
  EXPECT_TRUE(Served());
}

TEST_F(ListenerTest, CloseLetsACallInFlightFinishAndStopsAccepting) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool release = false;
  // Holds the call inside the handler until the test sets release. The wait gives up the mutex,
  // which lets the test take it, and ends after 5 s so that a failed test can't hang.
  Start([&](const HttpListenerRequest& request) {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait_for(lock, 5s, [&] { return release; });
    return Echo(request);
  });
  RawHttpConnection idle(Port());  // closed by Close at once
  RawHttpConnection busy(Port());
  busy.Send(Post("/shop", "in flight"));
  {
    std::unique_lock lock(mutex);
    // Close must find the call already in the handler, otherwise this would test a request that
    // was never started.
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return entered; }));
  }
  // Kept for the connection attempt at the end, after the listener has closed.
  const std::uint16_t port = Port();
  // Close blocks until the call is done, and the call waits for this thread, so Close needs a
  // thread of its own. With a deferred launch it wouldn't start during the sleep below.
  auto closing = std::async(std::launch::async, [&] { listener_->Close(5s); });
  // Gives Close time to begin before the handler is let go, since the reply is expected to
  // announce the end of the connection.
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  }
  auto reply = busy.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "POST /shop?|<none>|in flight");
  EXPECT_FALSE(reply->keep_alive());
  EXPECT_EQ(closing.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(idle.ClosedByPeer(1s));
  // The braces matter: with parentheses the statement would declare a variable named port and
  // connect to nothing.
  EXPECT_THROW(RawHttpConnection{port}, boost::system::system_error);
}

TEST_F(ListenerTest, CloseGivesUpOnAStalledRequestAfterItsTimeout) {
  // Far longer than the test, so it's the timeout of Close that ends the stalled request and not
  // this one.
  binding_.SetReceiveTimeout(30s);
  Start();
  RawHttpConnection stalled(Port());
  // Promises 10 bytes of body and sends 2, which leaves the listener waiting for the other 8.
  stalled.Send("POST /shop HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nab");
  std::this_thread::sleep_for(100ms);
  const auto started = std::chrono::steady_clock::now();
  listener_->Close(300ms);
  const auto took = std::chrono::steady_clock::now() - started;
  // The lower bound shows that Close did wait for the request; it sits 50 ms under the 300 ms to
  // leave room for timer differences.
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 3s);
  EXPECT_TRUE(stalled.ClosedByPeer(2s));
}

TEST(HttpListenerOpen, ReportsAnAddressInUseAndTwoOpens) {
  HttpListener first("http://127.0.0.1:0/", BasicHttpBinding(), Echo, 1);
  first.Open();
  EXPECT_THROW(first.Open(), InvalidOperationException);
  // Takes the port the first listener was given, which is known only after its Open. Construction
  // succeeds, and the clash shows up in Open.
  HttpListener second("http://127.0.0.1:" + std::to_string(first.Port()) + "/", BasicHttpBinding(), Echo, 1);
  try {
    second.Open();
    FAIL() << "a port in use was bound";
  } catch (const CommunicationException& error) {
    EXPECT_NE(error.Message().find("127.0.0.1:" + std::to_string(first.Port())), std::string::npos);
  }
}

TEST(HttpListenerOpen, ServesIpv6Loopback) {
  HttpListener listener("http://[::1]:0/shop", Soap12HttpBinding(), Echo, 1);
  try {
    listener.Open();
  } catch (const CommunicationException&) {
    // A failed Open is taken to mean that the machine has no IPv6 loopback, so the test is skipped
    // and not failed.
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  // The address has brackets in the URI but none here, where it's a plain IP address.
  RawHttpConnection client(listener.Port(), "::1");
  client.Send(Post("/shop", "six"));
  auto reply = client.ReadResponse();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "POST /shop?|<none>|six");
}

TEST(HttpListenerOpen, RefusesAddressesAndSchemesItCannotServe) {
  BasicHttpBinding plain;
  BasicHttpBinding secure(BasicHttpSecurityMode::Transport);
  // All four are refused by the constructor, before Open. The scheme and the binding's security
  // mode have to agree, so each mismatch is tried: https with a plain binding and http with a
  // Transport one.
  EXPECT_THROW(HttpListener("https://127.0.0.1:0/", plain, Echo), ArgumentException);
  EXPECT_THROW(HttpListener("http://127.0.0.1:0/", secure, Echo), ArgumentException);
  EXPECT_THROW(HttpListener("net.tcp://127.0.0.1:0/", plain, Echo), ArgumentException);
  EXPECT_THROW(HttpListener("http://127.0.0.1:0/", plain, nullptr), ArgumentException);
}

}  // namespace
