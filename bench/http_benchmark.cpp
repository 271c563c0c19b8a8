// Calls over loopback HTTP with 8 concurrent kept-alive clients:
//   BM_MinimalBeastServer  a minimal Beast server answering every request
//                          with a fixed 200 reply (the reference);
//   BM_ServiceHostGet      Get of a ServiceHost over BasicHttpBinding (a
//                          SOAP request parsed, dispatched, the reply
//                          written), on as many threads.
//   BM_ServiceHostGetHttps the same over HTTPS (BasicHttpBinding with
//                          transport security), against BM_ServiceHostGet;
//   BM_HttpsFullHandshake  a new connection's full TLS handshake (no
//                          session resumption) and one Get on it, p50;
//   BM_ChannelFactoryGet   BM_ServiceHostGet's calls made through one
//                          ChannelFactory (the toolkit's client: the
//                          request written, a kept connection checked and
//                          reused, the reply read), against BM_ServiceHostGet.
// Counters: calls per second and the p50/p99 latency of one call (µs).
// The certificates are made by examples/make-test-certificates.sh when the
// HTTPS benchmarks first run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/http/SoapCalls.h"
#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

// Every iteration of RunClients makes Clients * CallsPerClient calls, here 8 * 400 = 3200, so
// changing either number changes the work behind each reported time.
constexpr int Clients = 8;
constexpr int ServerThreads = 8;
constexpr int CallsPerClient = 400;

// MinimalServer: reads each request and answers a fixed 200 reply.
class MinimalServer {
 public:
  // Port 0 lets the system pick a free port, and the acceptor is bound and listening once
  // constructed. Accept() queues the first wait before the threads start, because io_.run()
  // returns at once when it has no work.
  MinimalServer() : io_(ServerThreads), acceptor_(io_, {net::ip::make_address("127.0.0.1"), 0}) {
    Accept();
    for (int i = 0; i < ServerThreads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~MinimalServer() {
    // stop() makes every run() return even with sessions still waiting for a request. The joins
    // must finish before the members go, since destroying a joinable std::thread ends the program.
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  // A session is owned only by the handler of its pending read or write. When either fails, no new
  // handler is queued, the last reference goes and the socket closes with it.
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket socket) : stream(std::move(socket)) {}
    void Read() {
      // Each read starts from an empty message, so nothing of the previous request carries over.
      // The buffer is kept, as it may already hold bytes that follow that request.
      request = {};
      http::async_read(stream, buffer, request, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return;
        self->response = {http::status::ok, 11};
        self->response.set(http::field::content_type, "text/xml; charset=utf-8");
        self->response.body() = "<ok/>";
        self->response.keep_alive(true);
        // Sets Content-Length from the body, 5 for "<ok/>", so the client can tell where the reply
        // ends while the connection stays open.
        self->response.prepare_payload();
        // The response is a member because it has to outlive the asynchronous write. The next
        // Read() starts only after the write completes, so request and response are never reused
        // while in use.
        http::async_write(self->stream, self->response, [self](beast::error_code writeError, std::size_t) {
          if (!writeError) self->Read();
        });
      });
    }
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
  };

  void Accept() {
    // The strand keeps one session's handlers from running at the same time, although
    // ServerThreads threads run the same io_context.
    acceptor_.async_accept(net::make_strand(io_), [this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      // Read() calls shared_from_this(), which needs an owning shared_ptr to exist already. The
      // temporary one ends with this statement, and the read handler's copy takes over.
      std::make_shared<Session>(std::move(socket))->Read();
      // Each accept takes one connection, so it is queued again here; after an error the loop
      // ends.
      Accept();
    });
  }

  // Declared before the acceptor, which refers to it, so that it is destroyed after the acceptor.
  net::io_context io_;
  tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
};

// RunClients: Clients threads, each on its own kept-alive connection, make
// CallsPerClient calls of Get(id) (ids 1.. without faults); sets the time
// and the counters.
template <class Client = HttpTests::KeepAliveClient>
void RunClients(benchmark::State& state, std::uint16_t port) {
  // Latencies, calls and seconds gather over all iterations, so the counters describe the whole
  // run and not its last iteration.
  std::vector<double> latencies;
  double calls = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::vector<double>> perClient(Clients);
    std::vector<std::unique_ptr<Client>> connections;
    for (int c = 0; c < Clients; ++c) {
      connections.push_back(std::make_unique<Client>(port));
      // The branch is compiled only for other client types, so KeepAliveClient needs no
      // Handshake(). A true result means failure. The handshakes run before the clock starts and
      // stay out of the measured time.
      if constexpr (!std::is_same_v<Client, HttpTests::KeepAliveClient>) {
        if (connections.back()->Handshake()) state.SkipWithError("TLS handshake failed");
      }
    }
    // Each thread counts itself in ready and then spins on go, so all clients begin calling
    // together and thread creation is not timed.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c) {
      threads.emplace_back([&, c] {
        auto& client = *connections[c];
        auto& mine = perClient[c];
        mine.reserve(CallsPerClient);
        ++ready;
        while (!go) std::this_thread::yield();
        for (int i = 0; i < CallsPerClient; ++i) {
          // Gives each client its own block of ids: client 0 starts at 1 to 400, client 7 at 2801
          // to 3200. An id that would fault moves up by one.
          int id = c * CallsPerClient + i + 1;
          if (HttpShop::Faults(id)) ++id;
          const auto started = std::chrono::steady_clock::now();
          auto response = client.Call("/shop", HttpTests::GetRequestBody(id, false), false,
                                      "http://tempuri.org/IShopService/Get");
          benchmark::DoNotOptimize(response);
          // Each thread writes only its own vector, so no lock is needed; the vectors are merged
          // after the joins. The latency includes building the request body.
          mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
        }
      });
    }
    while (ready < Clients) std::this_thread::yield();
    // Taken before go is set, so no call can start ahead of the clock. The elapsed time runs until
    // the slowest client has finished.
    const auto started = std::chrono::steady_clock::now();
    go = true;
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    calls += Clients * CallsPerClient;
    for (auto& each : perClient) latencies.insert(latencies.end(), each.begin(), each.end());
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["calls_per_s"] = calls / seconds;
  // The index picks a sample from the sorted list: with 3200 latencies p50 is element 1600 and p99
  // is element 3168.
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

void BM_MinimalBeastServer(benchmark::State& state) {
  MinimalServer server;
  RunClients(state, server.Port());
}
// UseManualTime makes the library report what SetIterationTime passed, leaving out connection
// set-up.
BENCHMARK(BM_MinimalBeastServer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ServiceHostGet(benchmark::State& state) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.SetTransportThreadCount(ServerThreads);
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Channels::BasicHttpBinding(), "http://127.0.0.1:0/shop");
  host.Open();
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  // The endpoint asks for port 0, so the port is read back after Open(). The last colon precedes
  // it, and stoi stops at the slash: "5000/shop" gives 5000.
  RunClients(state, static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1))));
  host.Close();
}
BENCHMARK(BM_ServiceHostGet)->UseManualTime()->Unit(benchmark::kMillisecond);

Channels::BasicHttpBinding HttpsBinding() {
  Channels::BasicHttpBinding binding(Channels::BasicHttpSecurityMode::Transport);
  binding.Security().CertificateChainFile = HttpTests::Cert("server-chain.pem");
  binding.Security().PrivateKeyFile = HttpTests::Cert("server.key");
  return binding;
}

// Callers use this after Open(), when the listen URI is read for the port to connect to.
std::uint16_t PortOf(const ServiceHost& host) {
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  return static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
}

void BM_ServiceHostGetHttps(benchmark::State& state) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.SetTransportThreadCount(ServerThreads);
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), HttpsBinding(), "https://127.0.0.1:0/shop");
  host.Open();
  RunClients<HttpTests::TlsKeepAliveClient>(state, PortOf(host));
  host.Close();
}
BENCHMARK(BM_ServiceHostGetHttps)->UseManualTime()->Unit(benchmark::kMillisecond);

// One client after another: connect, full handshake (a new client context
// each time, so no session is resumed), one call.
void BM_HttpsFullHandshake(benchmark::State& state) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  // Two threads here, as only one client is connected at a time.
  host.SetTransportThreadCount(2);
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), HttpsBinding(), "https://127.0.0.1:0/shop");
  host.Open();
  const std::uint16_t port = PortOf(host);
  std::vector<double> handshakes;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    HttpTests::TlsKeepAliveClient client(port);
    if (client.Handshake()) state.SkipWithError("TLS handshake failed");
    // The p50 counter covers making the client and its handshake; the call below falls outside it.
    // The benchmark's own time, which is not manual here, covers the whole iteration.
    const auto shaken = std::chrono::steady_clock::now();
    auto response = client.Call("/shop", HttpTests::GetRequestBody(7, false), false, "http://tempuri.org/IShopService/Get");
    benchmark::DoNotOptimize(response);
    handshakes.push_back(std::chrono::duration<double, std::micro>(shaken - started).count());
  }
  std::sort(handshakes.begin(), handshakes.end());
  state.counters["handshake_p50_us"] = handshakes[handshakes.size() / 2];
  host.Close();
}
BENCHMARK(BM_HttpsFullHandshake)->Unit(benchmark::kMicrosecond);

void BM_ChannelFactoryGet(benchmark::State& state) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.SetTransportThreadCount(ServerThreads);
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Channels::BasicHttpBinding(), "http://127.0.0.1:0/shop");
  host.Open();
  // One factory is shared by all client threads and lives across iterations, so connections it
  // keeps can serve later ones.
  ChannelFactory<HttpShop::IShopService> shop(Channels::BasicHttpBinding(),
                                              "http://127.0.0.1:" + std::to_string(PortOf(host)) + "/shop");
  std::vector<double> latencies;
  double calls = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::vector<std::vector<double>> perClient(Clients);
    std::vector<std::thread> threads;
    // Unlike in RunClients, the clock starts before the threads are created and there is no common
    // start signal, so thread start-up counts towards calls_per_s.
    const auto started = std::chrono::steady_clock::now();
    for (int c = 0; c < Clients; ++c) {
      threads.emplace_back([&, c] {
        auto& mine = perClient[c];
        mine.reserve(CallsPerClient);
        for (int i = 0; i < CallsPerClient; ++i) {
          int id = c * CallsPerClient + i + 1;
          if (HttpShop::Faults(id)) ++id;
          const auto call = std::chrono::steady_clock::now();
          benchmark::DoNotOptimize(shop.Invoke<std::string>("Get", id));
          mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - call).count());
        }
      });
    }
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    calls += Clients * CallsPerClient;
    for (auto& each : perClient) latencies.insert(latencies.end(), each.begin(), each.end());
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["calls_per_s"] = calls / seconds;
  state.counters["p50_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  host.Close();
}
BENCHMARK(BM_ChannelFactoryGet)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
