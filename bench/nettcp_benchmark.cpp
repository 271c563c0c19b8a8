// net.tcp against HTTP, the toolkit's client and host on both ends, over
// loopback, in the same run:
//   BM_HttpGet              Get over BasicHttpBinding (text SOAP 1.1): 8
//                           threads, each with a ChannelFactory of its own
//                           on its kept-alive connection (the reference);
//   BM_NetTcpGet            the same calls over NetTcpBinding (binary SOAP
//                           1.2 with the session dictionary), security
//                           None: 8 threads, a ChannelFactory (one session)
//                           each; target at least 1.5x BM_HttpGet's calls/s;
//   BM_HttpKeptAliveCall    one Get on a kept-alive HTTP connection, one
//                           call at a time (the reference of the next two);
//   BM_HttpNewFactoryCall   a ChannelFactory made, one call on a new
//                           connection, and destroyed (for comparison);
//   BM_NetTcpOpenSession    a session opened (connect, preamble, ack), one
//                           Get on it, and closed: a ChannelFactory made,
//                           called once and destroyed; target at most 2x
//                           BM_HttpKeptAliveCall's time, without TLS;
//   BM_NetTcpOpenSessionTls the same with transport security (a full TLS
//                           handshake each time), for the record.
// Counters: calls per second, and the p50/p99 latency of one call (µs);
// for a session also the p50 of its two halves, open and call, and close.
// A failed call ends the benchmark with its error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

constexpr int Clients = 8;
constexpr int ServerThreads = 8;
constexpr int CallsPerClient = 400;

// Shop: the HTTP tests' shop service at one endpoint of `binding`.
class Shop {
 public:
  Shop(const Channels::Binding& binding, int threads) : host_(Type::Of<HttpShop::ShopService>()) {
    host_.SetTransportThreadCount(threads);
    host_.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding,
                             std::string(binding.Scheme()) + "://127.0.0.1:0/shop");
    host_.Open();
  }
  ~Shop() { host_.Close(); }
  std::string Address() const { return host_.Description().Endpoints()[0]->ListenUri(); }

 private:
  ServiceHost host_;
};

// OpenShop: the shop, or null after ending the benchmark with the error.
std::unique_ptr<Shop> OpenShop(benchmark::State& state, const Channels::Binding& binding, int threads) {
  try {
    return std::make_unique<Shop>(binding, threads);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return nullptr;
  }
}

// Id: the call's id, skipping those that fault.
int Id(int client, int call) {
  const int id = client * CallsPerClient + call + 1;
  return HttpShop::Faults(id) ? id + 1 : id;
}

void SetLatencies(benchmark::State& state, std::vector<double>& latencies) {
  if (latencies.empty()) return;
  std::sort(latencies.begin(), latencies.end());
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

// RunClients: Clients threads, each with a ChannelFactory of its own (made,
// and its connection or session opened by a first call, before the clock
// starts), make CallsPerClient calls of Get at once.
void RunClients(benchmark::State& state, const Channels::Binding& binding) {
  const auto shop = OpenShop(state, binding, ServerThreads);
  if (!shop) return;
  std::vector<std::unique_ptr<ChannelFactory<HttpShop::IShopService>>> factories;
  try {
    for (int c = 0; c < Clients; ++c) {
      factories.push_back(std::make_unique<ChannelFactory<HttpShop::IShopService>>(binding, shop->Address()));
      benchmark::DoNotOptimize(factories.back()->Call(&HttpShop::IShopService::Get, 1));
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  std::vector<double> latencies;
  double calls = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::vector<double>> perClient(Clients);
    std::vector<std::string> errors(Clients);
    std::vector<std::thread> threads;
    const auto started = std::chrono::steady_clock::now();
    for (int c = 0; c < Clients; ++c) {
      threads.emplace_back([&, c] {
        auto& mine = perClient[c];
        mine.reserve(CallsPerClient);
        try {
          for (int i = 0; i < CallsPerClient; ++i) {
            const auto call = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(factories[c]->Call(&HttpShop::IShopService::Get, Id(c, i)));
            mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - call).count());
          }
        } catch (const std::exception& error) {
          errors[c] = error.what();
        }
      });
    }
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    for (const auto& error : errors) {
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    seconds += elapsed;
    calls += Clients * CallsPerClient;
    for (auto& each : perClient) latencies.insert(latencies.end(), each.begin(), each.end());
  }
  state.counters["calls_per_s"] = calls / seconds;
  SetLatencies(state, latencies);
}

void BM_HttpGet(benchmark::State& state) { RunClients(state, Channels::BasicHttpBinding()); }
BENCHMARK(BM_HttpGet)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NetTcpGet(benchmark::State& state) {
  RunClients(state, Channels::NetTcpBinding(Channels::SecurityMode::None));
}
BENCHMARK(BM_NetTcpGet)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HttpKeptAliveCall(benchmark::State& state) {
  const Channels::BasicHttpBinding binding;
  const auto shop = OpenShop(state, binding, 2);
  if (!shop) return;
  std::vector<double> latencies;
  try {
    ChannelFactory<HttpShop::IShopService> client(binding, shop->Address());
    benchmark::DoNotOptimize(client.Call(&HttpShop::IShopService::Get, 1));  // the connection is kept from here
    for (auto _ : state) {
      const auto started = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(client.Call(&HttpShop::IShopService::Get, 7));
      latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  SetLatencies(state, latencies);
}
BENCHMARK(BM_HttpKeptAliveCall)->Unit(benchmark::kMicrosecond);

// A new ChannelFactory each time, one call on a new connection, destroyed:
// what BM_NetTcpOpenSession does, over HTTP.
void BM_HttpNewFactoryCall(benchmark::State& state) {
  const Channels::BasicHttpBinding binding;
  const auto shop = OpenShop(state, binding, 2);
  if (!shop) return;
  std::vector<double> latencies;
  try {
    for (auto _ : state) {
      const auto started = std::chrono::steady_clock::now();
      {
        ChannelFactory<HttpShop::IShopService> client(binding, shop->Address());
        benchmark::DoNotOptimize(client.Call(&HttpShop::IShopService::Get, 7));
      }
      latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  SetLatencies(state, latencies);
}
BENCHMARK(BM_HttpNewFactoryCall)->Unit(benchmark::kMicrosecond);

// OpenSession: one iteration is a new client, its session opened by its
// first call, and closed when the factory goes.
void OpenSession(benchmark::State& state, const Channels::NetTcpBinding& service,
                 const Channels::NetTcpBinding& client) {
  const auto shop = OpenShop(state, service, 2);
  if (!shop) return;
  const std::string address = shop->Address();
  std::vector<double> latencies, opens, closes;
  try {
    for (auto _ : state) {
      const auto started = std::chrono::steady_clock::now();
      std::chrono::steady_clock::time_point replied;
      {
        ChannelFactory<HttpShop::IShopService> factory(client, address);
        benchmark::DoNotOptimize(factory.Call(&HttpShop::IShopService::Get, 7));
        replied = std::chrono::steady_clock::now();
      }
      const auto closed = std::chrono::steady_clock::now();
      latencies.push_back(std::chrono::duration<double, std::micro>(closed - started).count());
      opens.push_back(std::chrono::duration<double, std::micro>(replied - started).count());
      closes.push_back(std::chrono::duration<double, std::micro>(closed - replied).count());
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  SetLatencies(state, latencies);
  // The two halves: connect, preamble, ack and the first reply; then Close.
  std::sort(opens.begin(), opens.end());
  std::sort(closes.begin(), closes.end());
  if (!opens.empty()) {
    state.counters["open_and_call_p50_us"] = opens[opens.size() / 2];
    state.counters["close_p50_us"] = closes[closes.size() / 2];
  }
}

void BM_NetTcpOpenSession(benchmark::State& state) {
  const Channels::NetTcpBinding binding(Channels::SecurityMode::None);
  OpenSession(state, binding, binding);
}
BENCHMARK(BM_NetTcpOpenSession)->Unit(benchmark::kMicrosecond);

void BM_NetTcpOpenSessionTls(benchmark::State& state) {
  Channels::NetTcpBinding service(Channels::SecurityMode::Transport);
  service.Security().CertificateChainFile = HttpTests::Cert("server-chain.pem");
  service.Security().PrivateKeyFile = HttpTests::Cert("server.key");
  Channels::NetTcpBinding client(Channels::SecurityMode::Transport);
  client.Security().CaFile = HttpTests::Cert("ca.pem");
  OpenSession(state, service, client);
}
BENCHMARK(BM_NetTcpOpenSessionTls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
