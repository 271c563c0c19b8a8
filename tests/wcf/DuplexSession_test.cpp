// Duplex contracts over sessions: a C++ duplex client (DuplexChannelFactory)
// against a C++ duplex service (ServiceHost), each case over the in-memory
// session pair (the transport's behaviour without its sockets) and over
// net.tcp on 127.0.0.1. Calls in order, one-way calls both ways, callbacks
// during a call per ConcurrencyMode, calls at once, typed callback faults,
// and what closing, aborting and vanishing do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/CommunicationObjectFaultedException.h"
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "wcf/support/InMemoryListener.h"
#include "wcf/support/Relay.h"

namespace {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using Platform::InvalidOperationException;
using Platform::TimeoutException;
using Platform::Reflection::Object;
using Platform::Reflection::Type;
using Channels::NetTcpBinding;
using Channels::SecurityMode;
using TestSessions::InMemoryListener;

using RelayFactory = DuplexChannelFactory<Relay::IRelay>;

enum class Transport { InMemory, NetTcp };

// A relay service of class TService, served over `transport`.
template <class TService>
struct RelayRig {
  Transport transport;
  std::shared_ptr<TService> service = std::make_shared<TService>();
  ServiceHost host{service};
  ServiceEndpoint* endpoint = nullptr;
  std::unique_ptr<InMemoryListener> listener;
  std::string address = "net.tcp://in-memory/relay";

  explicit RelayRig(Transport over) : transport(over) {
    if (transport == Transport::InMemory) {
      endpoint = &host.AddServiceEndpoint(Type::Of<Relay::IRelay>(), address);
      host.Open();
      listener = std::make_unique<InMemoryListener>([this](std::shared_ptr<Channels::IDuplexSessionChannel> session) {
        return host.AcceptSession(*endpoint, session);
      });
    } else {
      endpoint = &host.AddServiceEndpoint(Type::Of<Relay::IRelay>(), NetTcpBinding(SecurityMode::None),
                                          "net.tcp://127.0.0.1:0/relay");
      host.Open();
      address = endpoint->ListenUri();
    }
  }
  ~RelayRig() {
    listener.reset();
    host.Close();
  }

  std::unique_ptr<RelayFactory> Client(const std::shared_ptr<Relay::RelayClient>& callbacks,
                                       const NetTcpBinding& binding = NetTcpBinding(SecurityMode::None)) {
    const InstanceContext context(Object::FromShared(callbacks));
    if (listener) return std::make_unique<RelayFactory>(context, binding, address, listener->Opener());
    return std::make_unique<RelayFactory>(context, binding, address);
  }

  // Vanish: the service drops every session at once (in memory), or stops
  // (net.tcp).
  void Vanish() {
    if (listener) {
      listener->AbortAll();
    } else {
      host.Close();
    }
  }
};

class DuplexSessionTest : public LogTests::LogCaptureTest, public testing::WithParamInterface<Transport> {};

TEST_P(DuplexSessionTest, ACallbackExceptionReachesTheServiceAsItsTypedFaultLoggedOnceByTheClient) {
  RelayRig<Relay::ReentrantRelayService> rig(GetParam());
  auto callbacks = std::make_shared<Relay::RelayClient>();
  auto client = rig.Client(callbacks);
  const std::size_t before = Events().size();

  EXPECT_EQ(client->Call(&Relay::IRelay::CallBack, -4), -1);

  const auto faults = rig.service->Faults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].Type(), "Relay.RelayError");
  EXPECT_EQ(faults[0].Message(), "cannot double -4");
  ASSERT_TRUE(faults[0].StackTrace().has_value());
  EXPECT_NE(faults[0].StackTrace()->find("Relay.RelayClient::Twice"), std::string::npos) << *faults[0].StackTrace();
  ASSERT_NE(faults[0].InnerException(), nullptr);
  EXPECT_EQ(faults[0].InnerException()->Message(), "the doubler is out of order");
  // The client's callback error handler logged the exception once.
  const auto events = Events();
  ASSERT_EQ(events.size(), before + 1);
  EXPECT_EQ(events.back().level, "ERROR");
  EXPECT_NE(events.back().message.find("cannot double -4"), std::string::npos) << events.back().message;
}

TEST_P(DuplexSessionTest, SingleModeServesTheCallsOfASessionOneAtATimeInOrder) {
  RelayRig<Relay::RelayService> rig(GetParam());
  auto client = rig.Client(std::make_shared<Relay::RelayClient>());
  constexpr int count = 200;
  for (int i = 0; i < count; ++i) {
    client->Call(&Relay::IRelay::Post, i);
    if (i % 50 == 0) {
      EXPECT_EQ(client->Call(&Relay::IRelay::Echo, i), i);
    }
  }
  ASSERT_TRUE(rig.service->WaitForPosted(count));
  const auto posted = rig.service->Posted();
  for (int i = 0; i < count; ++i) ASSERT_EQ(posted[i], i);

  // Calls from several threads on the one session never overlap.
  std::vector<std::future<int>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::async(std::launch::async, [&] { return client->Call(&Relay::IRelay::Hold, 1); }));
  }
  for (auto& most : held) EXPECT_EQ(most.get(), 1);
}

TEST_P(DuplexSessionTest, SingleModeRefusesACallbackThatWaitsDuringACallButSendsOneWayCallbacks) {
  RelayRig<Relay::RelayService> rig(GetParam());
  auto callbacks = std::make_shared<Relay::RelayClient>();
  auto client = rig.Client(callbacks);

  EXPECT_THROW(client->Call(&Relay::IRelay::CallBack, 2), FaultException<>);
  const auto errors = rig.service->Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("InvalidOperationException"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Reentrant"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("Multiple"), std::string::npos) << errors[0];

  client->Call(&Relay::IRelay::NoticeBack, 5);
  ASSERT_TRUE(callbacks->WaitForNotices(1));
  EXPECT_EQ(callbacks->Notices(), std::vector<int>{5});
  EXPECT_EQ(client->Call(&Relay::IRelay::Echo, 3), 3);  // the session goes on
}

TEST_P(DuplexSessionTest, ReentrantModeTakesTheCallbacksReplyAndTheCallsMadeFromTheCallbackWhileTheCallWaits) {
  RelayRig<Relay::ReentrantRelayService> rig(GetParam());
  auto callbacks = std::make_shared<Relay::RelayClient>();
  auto client = rig.Client(callbacks);
  EXPECT_EQ(client->Call(&Relay::IRelay::CallBack, 21), 42);

  // The callback calls the service again on the same session: that call is
  // served while CallBack waits for the callback's reply.
  std::atomic<int> echoed{0};
  callbacks->SetOnTwice([&](int value) { echoed = client->Call(&Relay::IRelay::Echo, value + 100); });
  EXPECT_EQ(client->Call(&Relay::IRelay::CallBack, 7), 14);
  EXPECT_EQ(echoed.load(), 107);
}

TEST_P(DuplexSessionTest, OneWayCallsGoBothWaysAndAFailingOneAnswersNothing) {
  RelayRig<Relay::RelayService> rig(GetParam());
  auto callbacks = std::make_shared<Relay::RelayClient>();
  auto client = rig.Client(callbacks);

  client->Call(&Relay::IRelay::Post, -1);  // throws on the service: the caller is not told
  client->Call(&Relay::IRelay::Post, 9);
  client->Call(&Relay::IRelay::NoticeBack, 4);
  ASSERT_TRUE(rig.service->WaitForPosted(1));
  ASSERT_TRUE(callbacks->WaitForNotices(1));
  EXPECT_EQ(rig.service->Posted(), std::vector<int>{9});
  EXPECT_EQ(callbacks->Notices(), std::vector<int>{4});

  // One-way calls sent just before the client closes are still served.
  for (int i = 10; i < 15; ++i) client->Call(&Relay::IRelay::Post, i);
  client->Close();
  ASSERT_TRUE(rig.service->WaitForPosted(6));
  EXPECT_EQ(rig.service->Posted(), (std::vector<int>{9, 10, 11, 12, 13, 14}));
}

TEST_P(DuplexSessionTest, MultipleModeServesTheCallsOfASessionAtOnce) {
  RelayRig<Relay::MultipleRelayService> rig(GetParam());
  auto client = rig.Client(std::make_shared<Relay::RelayClient>());
  std::vector<std::future<int>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::async(std::launch::async, [&] { return client->Call(&Relay::IRelay::Hold, 4); }));
  }
  for (auto& most : held) EXPECT_EQ(most.get(), 4);
  // A Multiple service may wait for a callback's reply during a call, too.
  EXPECT_EQ(client->Call(&Relay::IRelay::CallBack, 5), 10);
}

TEST_P(DuplexSessionTest, AVanishedServiceFailsTheWaitingCallAndFaultsTheSession) {
  RelayRig<Relay::MultipleRelayService> rig(GetParam());
  auto client = rig.Client(std::make_shared<Relay::RelayClient>());
  ASSERT_EQ(client->Call(&Relay::IRelay::Echo, 1), 1);
  auto waiting = std::async(std::launch::async, [&] { return client->Call(&Relay::IRelay::Hold, 3); });
  // The first Hold is inside the service (waiting for peers that do not
  // come) once a second one saw two inside.
  ASSERT_EQ(client->Call(&Relay::IRelay::Hold, 2), 2);
  rig.Vanish();
  rig.service->Release();
  try {
    waiting.get();
    ADD_FAILURE() << "the waiting call returned";
  } catch (const CommunicationObjectFaultedException& error) {
    ADD_FAILURE() << "the waiting call failed as if made later: " << error.Message();
  } catch (const CommunicationException& error) {
    SUCCEED() << error.Message();
  }
  try {
    client->Call(&Relay::IRelay::Echo, 3);
    ADD_FAILURE() << "a call on the failed session went through";
  } catch (const CommunicationObjectFaultedException& error) {
    EXPECT_NE(error.Message().find("cannot be used for communication because it is in the Faulted state"),
              std::string::npos)
        << error.Message();
  }
  // Close lets go of the failed session; the next call opens a new one
  // (in memory the listener is still there; a stopped net.tcp host is not).
  client->Close();
  if (GetParam() == Transport::InMemory) {
    EXPECT_EQ(client->Call(&Relay::IRelay::Echo, 4), 4);
  } else {
    EXPECT_THROW(client->Call(&Relay::IRelay::Echo, 4), CommunicationException);
  }
}

TEST_P(DuplexSessionTest, AKeptCallbackChannelFailsOnceItsSessionEnded) {
  struct Case {
    const char* name;
    bool abort;  // the client aborts (its session fails) rather than closes
  };
  for (const Case& each : {Case{"closed", false}, Case{"aborted", true}}) {
    SCOPED_TRACE(each.name);
    RelayRig<Relay::RelayService> rig(GetParam());
    auto callbacks = std::make_shared<Relay::RelayClient>();
    auto client = rig.Client(callbacks);
    client->Call(&Relay::IRelay::Keep);
    auto kept = rig.service->Kept();
    ASSERT_NE(kept, nullptr);
    // Outside a call, a Single service's callback may wait for its reply.
    EXPECT_EQ(kept->Call(&Relay::IRelayCallback::Twice, 8), 16);
    EXPECT_THROW(kept->Call(&Relay::IRelayCallback::Twice, -8), FaultException<Relay::RelayFault>);

    if (each.abort) {
      client->Abort();
    } else {
      client->Close();
    }
    // The end reaches the service on the transport's thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      try {
        kept->Call(&Relay::IRelayCallback::Notice, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } catch (const CommunicationObjectFaultedException&) {
        ended = true;
        EXPECT_TRUE(each.abort) << "a closed session reads as faulted";
      } catch (const CommunicationException&) {
        ended = true;
        EXPECT_FALSE(each.abort) << "an aborted session reads as closed";
      }
    }
    EXPECT_TRUE(ended);
  }
}

TEST_P(DuplexSessionTest, ACallWithoutAReplyWithinSendTimeoutIsATimeoutAndTheSessionGoesOn) {
  RelayRig<Relay::RelayService> rig(GetParam());
  NetTcpBinding binding(SecurityMode::None);
  binding.SetSendTimeout(std::chrono::milliseconds(200));
  auto client = rig.Client(std::make_shared<Relay::RelayClient>(), binding);
  try {
    client->Call(&Relay::IRelay::Hold, 2);  // waits up to 5 s for a peer that never comes
    ADD_FAILURE() << "no timeout";
  } catch (const TimeoutException& error) {
    EXPECT_NE(error.Message().find("00:00:00.200"), std::string::npos) << error.Message();
  }
  // The late reply is dropped; the next call gets its own.
  rig.service->Release();
  binding.SetSendTimeout(std::chrono::seconds(30));
  auto patient = rig.Client(std::make_shared<Relay::RelayClient>(), binding);
  EXPECT_EQ(patient->Call(&Relay::IRelay::Echo, 5), 5);
  EXPECT_EQ(client->Call(&Relay::IRelay::Echo, 6), 6);
}

TEST(DuplexSessionContextTest, GetCallbackChannelNeedsACallThatCameOnASessionOfADuplexContract) {
  // What an HTTP call's context is: no session to call back on.
  const OperationContext overHttp("127.0.0.1:4000", "");
  try {
    (void)overHttp.GetCallbackChannel<Relay::IRelayCallback>();
    ADD_FAILURE() << "a callback channel without a session";
  } catch (const InvalidOperationException& error) {
    EXPECT_NE(error.Message().find("no session of a duplex contract"), std::string::npos) << error.Message();
  }
}

#if __has_include("valdra/platform/servicemodel/channels/tcp/TcpListener.h")
INSTANTIATE_TEST_SUITE_P(Sessions, DuplexSessionTest, testing::Values(Transport::InMemory, Transport::NetTcp),
                         [](const testing::TestParamInfo<Transport>& info) {
                           return info.param == Transport::InMemory ? "InMemory" : "NetTcp";
                         });
#else
INSTANTIATE_TEST_SUITE_P(Sessions, DuplexSessionTest, testing::Values(Transport::InMemory),
                         [](const testing::TestParamInfo<Transport>&) { return "InMemory"; });
#endif

}  // namespace
