// The load test of a service over net.tcp: 8 client threads, each with a
// ChannelFactory of its own (one session each), make their calls of Get at
// once, one in ten faulting; every reply and every typed fault must be the
// right one for its call, and none may be lost. Under ThreadSanitizer (and
// AddressSanitizer) the same runs with fewer calls. Once with security
// None, and once over TLS (Transport).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int CallsPerSession = 250;
#else
constexpr int CallsPerSession = 5000;
#endif
constexpr int Sessions = 8;

// Call: Get(id) on the session; the reason when what came back is not
// Get(id)'s reply or fault. `faulted` tells which of the two it was.
std::string Call(ChannelFactory<HttpShop::IShopService>& shop, int id, bool& faulted) {
  const std::string expectedFault = "Order " + std::to_string(id) + " was not found";
  try {
    const std::string reply = shop.Call(&HttpShop::IShopService::Get, id);
    faulted = false;
    if (HttpShop::Faults(id)) return "no fault for " + std::to_string(id);
    if (reply != "order " + std::to_string(id)) return "wrong reply for " + std::to_string(id) + ": " + reply;
    return {};
  } catch (const FaultException<HttpShop::NotFoundFault>& fault) {
    faulted = true;
    if (!HttpShop::Faults(id)) return "a fault for " + std::to_string(id);
    if (fault.Detail().Message() != expectedFault || fault.Reason().GetMatchingTranslation().Text() != expectedFault) {
      return "wrong fault for " + std::to_string(id);
    }
    return {};
  }
}

void RunLoad(const NetTcpBinding& serviceBinding, const NetTcpBinding& clientBinding, int callsPerSession) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), serviceBinding, "net.tcp://127.0.0.1:0/shop");
  host.Open();
  const std::string address = host.Description().Endpoints()[0]->ListenUri();

  std::atomic<int> replies{0};
  std::atomic<int> faults{0};
  std::vector<std::string> errors(Sessions);
  std::vector<std::thread> clients;
  for (int t = 0; t < Sessions; ++t) {
    clients.emplace_back([&, t] {
      try {
        ChannelFactory<HttpShop::IShopService> shop(clientBinding, address);
        for (int i = 0; i < callsPerSession; ++i) {
          // Distinct ids per session: a reply given to the wrong call shows.
          const int id = t * callsPerSession + i + 1;
          bool faulted = false;
          std::string error = Call(shop, id, faulted);
          if (!error.empty()) {
            errors[t] = error;
            return;
          }
          (faulted ? faults : replies)++;
        }
      } catch (const std::exception& failure) {
        errors[t] = failure.what();
      }
    });
  }
  for (auto& client : clients) client.join();
  host.Close();
  for (int t = 0; t < Sessions; ++t) EXPECT_EQ(errors[t], "") << "session " << t;
  EXPECT_EQ(replies + faults, Sessions * callsPerSession);
  int faulting = 0;
  for (int id = 1; id <= Sessions * callsPerSession; ++id) faulting += HttpShop::Faults(id) ? 1 : 0;
  EXPECT_EQ(faults, faulting);  // one in ten, and 42
}

TEST(NetTcpLoad, EightSessionsWithoutSecurity) {
  const NetTcpBinding binding(SecurityMode::None);
  RunLoad(binding, binding, CallsPerSession);
}

TEST(NetTcpLoad, EightSessionsOverTls) {
  NetTcpBinding service(SecurityMode::Transport);
  service.Security().CertificateChainFile = HttpTests::Cert("server-chain.pem");
  service.Security().PrivateKeyFile = HttpTests::Cert("server.key");
  NetTcpBinding client(SecurityMode::Transport);
  client.Security().CaFile = HttpTests::Cert("ca.pem");
  RunLoad(service, client, CallsPerSession);
}

}  // namespace
