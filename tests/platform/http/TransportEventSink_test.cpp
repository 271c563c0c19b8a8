// The transport's events: the listener and the client channel report to the
// sink they are given, a failing sink fails nothing, and hosts and factories
// log the events by default under the transport's name, as before the sink.
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "platform/http/RawHttpConnection.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"
#include "valdra/platform/servicemodel/channels/http/internal/HttpUrl.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Post;
using HttpTests::RawHttpConnection;
using Reflection::Type;

// The listener reports events under this text as their source, and the host's default sink logs
// them to a logger of the same name, so the checks of both compare with it exactly.
constexpr const char* kListener = "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpListener";

// Owns copies of its texts, because Report is handed a view and a pointer that need not outlive
// the call. An empty error stands for a report that came without an exception.
struct Event {
  TransportEventLevel level;
  std::string source, message, error;
};

// Keeps reports for the test to look at. Report may run on a thread of the transport while the
// test reads, so both sides take the mutex.
class RecordingSink : public ITransportEventSink {
 public:
  void Report(TransportEventLevel level, std::string_view source, const std::string& message,
              const std::exception* error) override {
    std::lock_guard lock(mutex_);
    events_.push_back({level, std::string(source), message, error ? error->what() : ""});
  }
  // Events: waits (bounded) until at least `count` events came.
  std::vector<Event> Events(std::size_t count) {
    // At most 300 rounds of 10 ms, about 3 seconds. When time runs out the events so far are
    // returned without an error, so callers must check the size before indexing.
    for (int i = 0; i < 300; ++i) {
      {
        // The lock ends before the sleep; held across it, it would block the Report this loop
        // waits for.
        std::lock_guard lock(mutex_);
        if (events_.size() >= count) return events_;
      }
      std::this_thread::sleep_for(10ms);
    }
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

struct ThrowingSink : ITransportEventSink {
  void Report(TransportEventLevel, std::string_view, const std::string&, const std::exception*) override {
    throw std::runtime_error("sink failed");
  }
};

HttpListenerResponse Answer(const HttpListenerRequest& request) {
  // The request's body picks the outcome: "throw" leads to the 500 and the error event, other text
  // to a plain "ok".
  if (request.Body == "throw") throw std::runtime_error("handler failed");
  HttpListenerResponse reply;
  reply.ContentType = "text/plain";
  reply.Body = "ok";
  return reply;
}

int Status(std::uint16_t port, const std::string& body) {
  RawHttpConnection client(port);
  client.Send(Post("/shop", body));
  auto reply = client.ReadResponse();
  // 0 is no HTTP status, so a connection that ended without a response fails the caller's
  // comparison instead of reading an empty optional.
  return reply ? reply->result_int() : 0;
}

TEST(TransportEventSink, TheListenerReportsAThrowingHandlerAndARefusedConnection) {
  BasicHttpBinding binding;
  // With one place, the held connection fills the listener and the next one is turned away.
  binding.SetMaxConnections(1);
  HttpListener listener("http://127.0.0.1:0/shop", binding, Answer, 2);
  auto sink = std::make_shared<RecordingSink>();
  // Set before Open, so the sink is in place before a connection can come in.
  listener.SetEventSink(sink);
  listener.Open();

  {
    RawHttpConnection held(listener.Port());
    held.Send(Post("/shop", "fine"));
    // Having the reply shows that this connection was accepted first and takes the only place;
    // without the wait, the two connections could race for it.
    ASSERT_TRUE(held.ReadResponse());
    RawHttpConnection refused(listener.Port());
    // Nothing was sent on this connection: the 503 answers the connection itself, not a request.
    auto reply = refused.ReadResponse();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 503);
  }
  // The clients are gone after the block, but the listener notices that in its own time. Calling
  // while the place still counts as taken would give another 503 and a third event, so this waits
  // up to 2 seconds.
  for (int i = 0; i < 200 && listener.ConnectionCount() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(Status(listener.Port(), "throw"), 500);

  const auto events = sink->Events(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].level, TransportEventLevel::Warning);
  EXPECT_EQ(events[0].source, kListener);
  EXPECT_NE(events[0].message.find("refused: 1 connections are open"), std::string::npos) << events[0].message;
  EXPECT_EQ(events[1].level, TransportEventLevel::Error);
  EXPECT_EQ(events[1].source, kListener);
  // The match stops at the colon, since a client's port changes from run to run.
  EXPECT_NE(events[1].message.find("The handler of a request from 127.0.0.1:"), std::string::npos);
  EXPECT_EQ(events[1].error, "handler failed");
  listener.Close(2s);
}

TEST(TransportEventSink, ASinkThatThrowsOrNoSinkFailsNoCall) {
  // Both elements are spelled as pointers to the interface because the braced list needs one
  // common type.
  for (std::shared_ptr<ITransportEventSink> sink : {std::shared_ptr<ITransportEventSink>(std::make_shared<ThrowingSink>()),
                                                    std::shared_ptr<ITransportEventSink>()}) {
    SCOPED_TRACE(sink ? "throwing sink" : "no sink");
    HttpListener listener("http://127.0.0.1:0/shop", BasicHttpBinding(), Answer, 2);
    listener.SetEventSink(sink);
    listener.Open();
    // This request makes the listener report, which is when the sink throws or is absent; the 200
    // after it shows that the listener goes on serving.
    EXPECT_EQ(Status(listener.Port(), "throw"), 500);
    EXPECT_EQ(Status(listener.Port(), "fine"), 200);
    listener.Close(2s);
  }
}

using TransportEventLogTest = LogTests::LogCaptureTest;

// The host's default sink writes what the listener reports to the logger of
// the listener's name; a sink of the application's replaces it.
TEST_F(TransportEventLogTest, AHostLogsItsListenersEventsUnlessGivenASink) {
  for (const bool ownSink : {false, true}) {
    SCOPED_TRACE(ownSink ? "own sink" : "default sink");
    ServiceHost host(Type::Of<HttpShop::ShopService>());
    BasicHttpBinding binding;
    binding.SetMaxConnections(1);
    host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding, "http://127.0.0.1:0/shop");
    auto sink = std::make_shared<RecordingSink>();
    if (ownSink) host.SetTransportEventSink(sink);
    // The captured log is shared by both rounds, so records from before this point are skipped
    // when counting.
    const std::size_t before = Events().size();
    host.Open();
    // The endpoint asked for port 0; once the host is open, its ListenUri carries the port really
    // in use.
    const auto port = Channels::internal::HttpUrl::Parse(host.Description().Endpoints()[0]->ListenUri()).Port();
    RawHttpConnection held(port);
    held.Send(Post("/shop", "x"));
    ASSERT_TRUE(held.ReadResponse());
    RawHttpConnection refused(port);
    ASSERT_TRUE(refused.ReadResponse());
    if (ownSink) {
      EXPECT_EQ(sink->Events(1).size(), 1u);
    }
    host.Close();

    std::size_t logged = 0;
    const auto records = Events();
    for (std::size_t i = before; i < records.size(); ++i) {
      const auto& event = records[i];
      if (event.logger == kListener && event.level == "WARN" &&
          event.message.find("refused: 1 connections are open") != std::string::npos) {
        ++logged;
      }
    }
    EXPECT_EQ(logged, ownSink ? 0u : 1u);
  }
}

// The client channel's warning of an unchecked server goes to its sink; a
// ChannelFactory logs it by default.
TEST_F(TransportEventLogTest, TheClientChannelReportsAnUncheckedServer) {
  BasicHttpBinding unchecked(BasicHttpSecurityMode::Transport);
  unchecked.Security().DangerousAcceptAnyServerCertificate = true;
  auto sink = std::make_shared<RecordingSink>();
  // Constructing the channel is enough for the warning. No call is made, so nothing has to listen
  // at port 1.
  HttpRequestChannel channel(unchecked, "https://127.0.0.1:1/shop", sink);
  const auto events = sink->Events(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, TransportEventLevel::Warning);
  EXPECT_EQ(events[0].source, "Valdra.Common.Toolkit.Platform.ServiceModel.Channels.HttpRequestChannel");
  EXPECT_NE(events[0].message.find("127.0.0.1:1 is not verified"), std::string::npos) << events[0].message;

  ChannelFactory<HttpShop::IShopService> factory(unchecked, "https://127.0.0.1:1/shop");
  std::size_t logged = 0;
  // Counts over the whole test, so exactly one also means that the channel above, which had a
  // sink, did not log its warning as well.
  for (const auto& event : Events()) {
    if (event.logger == events[0].source && event.level == "WARN") ++logged;
  }
  EXPECT_EQ(logged, 1u);
}

}  // namespace
