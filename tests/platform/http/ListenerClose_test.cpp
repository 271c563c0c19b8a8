// Close under callers that do not finish: it returns once CloseTimeout has
// passed even while a handler hangs (the call is abandoned to its thread
// and logged), and a connection still in its TLS handshake counts as idle.
// The TLS handshake is bounded by OpenTimeout. Also run under
// ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "log/support/LogCaptureTest.h"
#include "platform/http/HandlerGate.h"
#include "platform/http/RawHttpConnection.h"
#include "platform/http/TlsTestSupport.h"
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Cert;
using HttpTests::Post;
using HttpTests::RawHttpConnection;
using HttpTests::HandlerGate;

class ListenerCloseTest : public LogTests::LogCaptureTest {
 protected:
  // WarnedAbout: a Warn record containing every one of `parts`.
  bool WarnedAbout(std::initializer_list<std::string> parts) {
    for (int i = 0; i < 100; ++i) {
      for (const auto& event : Events()) {
        bool all = event.level == "WARN";
        for (const auto& part : parts) all = all && event.message.find(part) != std::string::npos;
        if (all) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_F(ListenerCloseTest, CloseReturnsAfterItsTimeoutWhileAHandlerHangsAndLogsTheAbandonedCall) {
  auto gate = std::make_shared<HandlerGate>();
  const std::weak_ptr<HandlerGate> watched = gate;
  BasicHttpBinding binding;
  binding.SetCloseTimeout(300ms);
  auto listener = std::make_unique<HttpListener>(
      "http://127.0.0.1:0/shop", binding,
      [gate](const HttpListenerRequest& request) {
        gate->Pass();
        HttpListenerResponse reply;
        reply.ContentType = "text/plain";
        reply.Body = request.Body;
        return reply;
      },
      2);
  // The abandoned call is reported to the log, as a host's listener reports it.
  listener->SetEventSink(Valdra::Common::Toolkit::Platform::ServiceModel::LoggingTransportEventSink::Instance());
  listener->Open();
  RawHttpConnection hung(listener->Port());
  hung.Send(Post("/shop", "never answered"));
  RawHttpConnection stalled(listener->Port());  // a request begun, never finished
  stalled.Send("POST /shop HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nab");
  ASSERT_TRUE(gate->WaitEntered(1));
  for (int i = 0; i < 200 && listener->ConnectionCount() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(listener->ConnectionCount(), 2u);
  std::this_thread::sleep_for(50ms);  // the stalled request's bytes are read

  const auto started = std::chrono::steady_clock::now();
  auto closing = std::async(std::launch::async, [&] { listener->Close(); });  // the binding's CloseTimeout
  const bool returned = closing.wait_for(5s) == std::future_status::ready;
  const auto took = std::chrono::steady_clock::now() - started;
  gate->Open();  // whatever happened, let the handler go
  closing.wait();
  EXPECT_TRUE(returned) << "Close waited for the hung handler";
  EXPECT_GE(took, 250ms);
  // Both callers are cut off rather than left waiting.
  EXPECT_TRUE(hung.ClosedByPeer(2s));
  EXPECT_TRUE(stalled.ClosedByPeer(2s));
  EXPECT_TRUE(WarnedAbout({"gave up after 300 ms", "1 connection(s) closed unfinished", "1 call(s) abandoned",
                           "POST /shop from 127.0.0.1:"}));
  listener.reset();
  // The abandoned thread ends once its handler returns, and what the
  // listener held for it (the handler and its gate) goes with it.
  gate.reset();
  for (int i = 0; i < 250 && !watched.expired(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(watched.expired());
}

TEST_F(ListenerCloseTest, ConnectionsInTheirTlsHandshakeAreClosedAtOnceAsIdle) {
  BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
  binding.Security().CertificateChainFile = Cert("server-chain.pem");
  binding.Security().PrivateKeyFile = Cert("server.key");
  binding.SetReceiveTimeout(30s);
  binding.SetOpenTimeout(30s);
  HttpListener listener("https://127.0.0.1:0/shop", binding,
                        [](const HttpListenerRequest&) { return HttpListenerResponse{}; }, 2);
  listener.Open();
  RawHttpConnection silent(listener.Port());  // never says hello
  RawHttpConnection halfHello(listener.Port());
  halfHello.Send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));  // a ClientHello cut short
  for (int i = 0; i < 200 && listener.ConnectionCount() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(listener.ConnectionCount(), 2u);
  const auto started = std::chrono::steady_clock::now();
  listener.Close(10s);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_TRUE(silent.ClosedByPeer(2s));
  EXPECT_TRUE(halfHello.ClosedByPeer(2s));
}

TEST_F(ListenerCloseTest, OpenTimeoutBoundsTheTlsHandshake) {
  BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
  binding.Security().CertificateChainFile = Cert("server-chain.pem");
  binding.Security().PrivateKeyFile = Cert("server.key");
  binding.SetReceiveTimeout(30s);
  binding.SetOpenTimeout(300ms);
  HttpListener listener("https://127.0.0.1:0/shop", binding,
                        [](const HttpListenerRequest&) { return HttpListenerResponse{}; }, 1);
  listener.SetEventSink(Valdra::Common::Toolkit::Platform::ServiceModel::LoggingTransportEventSink::Instance());
  listener.Open();
  RawHttpConnection stalled(listener.Port());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(stalled.ClosedByPeer(5s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_TRUE(WarnedAbout({"the TLS handshake timed out"}));
  // A client that completes its handshake in time is served.
  HttpTests::TlsKeepAliveClient client(listener.Port());
  EXPECT_FALSE(client.Handshake());
  listener.Close(2s);
}

}  // namespace
