// Many sessions at once, each with calls on several threads, one call in
// ten answered with a typed fault and one in fifty making a callback: no
// call is lost or answered with another's reply. Over the in-memory
// session pair and (NetTcpDuplex) over net.tcp. Run under ThreadSanitizer
// too (label tsan), with fewer calls.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "valdra/platform/servicemodel/DuplexChannelFactory.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "wcf/support/InMemoryListener.h"
#include "wcf/support/Relay.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using Channels::NetTcpBinding;
using Channels::SecurityMode;
using Reflection::Object;
using Reflection::Type;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int CallsPerSession = 400;
#else
constexpr int CallsPerSession = 5000;
#endif
constexpr int Sessions = 8;
constexpr int ThreadsPerSession = 2;

struct Tally {
  std::atomic<int> answered{0};
  std::atomic<int> faulted{0};
  std::atomic<int> calledBack{0};
  std::atomic<int> wrong{0};
};

// The calls of one thread of one session: value v of Check(v) comes back
// as v, or as the typed fault naming v for a multiple of ten; every fiftieth
// call is CallBack(v), whose reply is 2v.
void CallMany(DuplexChannelFactory<Relay::IRelay>& client, int first, int count, Tally& tally) {
  for (int v = first; v < first + count; ++v) {
    try {
      if (v % 50 == 7) {
        if (client.Call(&Relay::IRelay::CallBack, v) == 2 * v) {
          ++tally.calledBack;
        } else {
          ++tally.wrong;
        }
        continue;
      }
      if (client.Call(&Relay::IRelay::Check, v) == v) {
        ++tally.answered;
      } else {
        ++tally.wrong;
      }
    } catch (const FaultException<Relay::RelayFault>& fault) {
      if (v % 10 == 0 && fault.Detail().Message() == "refused " + std::to_string(v)) {
        ++tally.faulted;
      } else {
        ++tally.wrong;
      }
    } catch (const std::exception& error) {
      ++tally.wrong;
      ADD_FAILURE() << "call " << v << ": " << error.what();
    }
  }
}

void RunLoad(const ChannelFactoryBase::SessionOpener& opener, const NetTcpBinding& binding, const std::string& address) {
  Tally tally;
  std::vector<std::unique_ptr<DuplexChannelFactory<Relay::IRelay>>> clients;
  for (int s = 0; s < Sessions; ++s) {
    auto context = InstanceContext(Object::FromShared(std::make_shared<Relay::RelayClient>()));
    clients.push_back(opener ? std::make_unique<DuplexChannelFactory<Relay::IRelay>>(context, binding, address, opener)
                             : std::make_unique<DuplexChannelFactory<Relay::IRelay>>(context, binding, address));
  }
  std::vector<std::thread> threads;
  const int perThread = CallsPerSession / ThreadsPerSession;
  for (int s = 0; s < Sessions; ++s) {
    for (int t = 0; t < ThreadsPerSession; ++t) {
      threads.emplace_back([&, s, t] { CallMany(*clients[s], 1 + (s * ThreadsPerSession + t) * perThread, perThread, tally); });
    }
  }
  for (auto& thread : threads) thread.join();
  const int total = Sessions * ThreadsPerSession * perThread;
  EXPECT_EQ(tally.wrong.load(), 0);
  EXPECT_EQ(tally.answered + tally.faulted + tally.calledBack, total);
  // Of 1..total, the multiples of ten fault (none is a callback's: those are 7 mod 50).
  EXPECT_EQ(tally.faulted.load(), total / 10);
  EXPECT_EQ(tally.calledBack.load(), (total + 43) / 50);
  for (auto& client : clients) client->Close();
}

TEST(DuplexLoadTest, InMemorySessionsLoseNoCall) {
  auto service = std::make_shared<Relay::MultipleRelayService>();
  ServiceHost host(service);
  const ServiceEndpoint& endpoint = host.AddServiceEndpoint(Type::Of<Relay::IRelay>(), "net.tcp://in-memory/relay");
  host.Open();
  TestSessions::InMemoryListener listener(
      [&](std::shared_ptr<Channels::IDuplexSessionChannel> session) { return host.AcceptSession(endpoint, session); });
  RunLoad(listener.Opener(), NetTcpBinding(SecurityMode::None), "net.tcp://in-memory/relay");
  EXPECT_EQ(listener.SessionCount(), static_cast<std::size_t>(Sessions));
}

#if __has_include("valdra/platform/servicemodel/channels/tcp/TcpListener.h")
TEST(DuplexLoadTest, NetTcpSessionsLoseNoCall) {
  auto service = std::make_shared<Relay::MultipleRelayService>();
  ServiceHost host(service);
  const NetTcpBinding binding(SecurityMode::None);
  const ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Relay::IRelay>(), binding, "net.tcp://127.0.0.1:0/relay");
  host.Open();
  RunLoad(nullptr, binding, endpoint.ListenUri());
  host.Close();
}
#endif

}  // namespace
