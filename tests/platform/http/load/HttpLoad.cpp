// The load test: 8 client threads, each on one kept-alive connection, make
// their calls of Get at once, one in ten faulting; every reply and every
// fault must be the right one for its call, and none may be lost. Under
// ThreadSanitizer (and AddressSanitizer) the same runs with fewer calls. Once over each binding,
// and once over HTTPS.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/http/SoapCalls.h"
#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int CallsPerThread = 250;
#else
constexpr int CallsPerThread = 5000;
#endif
// The SOAP 1.2 binding shares every part of the path but the envelope's
// headers: a fifth of the calls cover it.
constexpr int Soap12CallsPerThread = CallsPerThread / 5;
constexpr int Threads = 8;

// Check: the reply of Get(id) is the right one; the reason when not.
std::string Check(int id, unsigned status, const std::string& body) {
  const Message reply = Message::ReadFrom(body);
  if (HttpShop::Faults(id)) {
    if (status != 500 || !reply.IsFault()) return "no fault for " + std::to_string(id);
    const MessageFault fault = MessageFault::CreateFault(reply);
    const auto detail = fault.GetDetail<HttpShop::NotFoundFault>();
    const std::string expected = "Order " + std::to_string(id) + " was not found";
    if (detail.Message() != expected || fault.Reason().GetMatchingTranslation().Text() != expected) {
      return "wrong fault for " + std::to_string(id);
    }
    return {};
  }
  if (status != 200 || reply.IsFault()) return "a fault for " + std::to_string(id);
  if (reply.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText() != "order " + std::to_string(id)) {
    return "wrong reply for " + std::to_string(id);
  }
  return {};
}

template <class Client = HttpTests::KeepAliveClient>
void RunLoad(const Binding& binding, int callsPerThread) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding,
                          std::string(binding.Scheme()) + "://127.0.0.1:0/shop");
  host.Open();
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  const auto port = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
  const bool soap12 = binding.MessageVersion() == MessageVersion::Soap12WSAddressing10;

  std::atomic<int> replies{0};
  std::atomic<int> faults{0};
  std::vector<std::string> errors(Threads);
  std::vector<std::thread> clients;
  for (int t = 0; t < Threads; ++t) {
    clients.emplace_back([&, t] {
      try {
        Client client(port);
        if constexpr (!std::is_same_v<Client, HttpTests::KeepAliveClient>) {
          if (const auto error = client.Handshake()) throw boost::system::system_error(error);
        }
        for (int i = 0; i < callsPerThread; ++i) {
          // Distinct ids per thread: a reply given to the wrong call shows.
          const int id = t * callsPerThread + i + 1;
          const auto response = client.Call("/shop", HttpTests::GetRequestBody(id, soap12), soap12,
                                            "http://tempuri.org/IShopService/Get");
          std::string error = Check(id, response.result_int(), response.body());
          if (!error.empty()) {
            errors[t] = error;
            return;
          }
          (HttpShop::Faults(id) ? faults : replies)++;
        }
      } catch (const std::exception& failure) {
        errors[t] = failure.what();
      }
    });
  }
  for (auto& client : clients) client.join();
  host.Close();
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(errors[t], "") << "client " << t;
  EXPECT_EQ(replies + faults, Threads * callsPerThread);
  int faulting = 0;
  for (int id = 1; id <= Threads * callsPerThread; ++id) faulting += HttpShop::Faults(id) ? 1 : 0;
  EXPECT_EQ(faults, faulting);  // one in ten, and 42
}

TEST(HttpLoad, EightKeptAliveClientsOverBasicHttpBinding) { RunLoad(BasicHttpBinding(), CallsPerThread); }

TEST(HttpLoad, EightKeptAliveClientsOverSoap12HttpBinding) { RunLoad(Soap12HttpBinding(), Soap12CallsPerThread); }

TEST(HttpLoad, EightKeptAliveClientsOverHttps) {
  BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
  binding.Security().CertificateChainFile = HttpTests::Cert("server-chain.pem");
  binding.Security().PrivateKeyFile = HttpTests::Cert("server.key");
  RunLoad<HttpTests::TlsKeepAliveClient>(binding, CallsPerThread);
}

}  // namespace
