// The service host's HTTP transport against a bare Beast server, in one run,
// at 1, 8 and 64 kept-alive connections:
//   BM_BareBeast/ID/CONNECTIONS  a Beast server written here (one io_context
//                                per thread, one thread per core) that reads
//                                each request whole and answers a fixed
//                                SOAP reply: the reference;
//   BM_BareBeastSharedContext/CONNECTIONS  the same with all threads on
//                                one io_context (Get(7) only): what the
//                                thread model alone costs;
//   BM_Host/ID/CONNECTIONS       a ServiceHost of the HTTP tests' shop over
//                                BasicHttpBinding, default thread count.
// ID is the order asked for: Get(7) is answered, Get(42) is the typed fault.
// Both servers get the same request bytes from the same client: one thread
// per connection, blocking sockets, a call sent as soon as the last reply
// is in. Counters: calls_per_s, p50_us and p99_us of a call, and
// server_cpu_us: the CPU time of the process over the run less that of the
// client threads (each reads its own thread clock), per call: what the
// server's threads spent.
//
//   BM_BlockingNeighbour/CONNECTIONS  the host's listener with a handler that
//                                blocks 20 ms on "/slow": one connection
//                                calls it in a loop while CONNECTIONS others
//                                make quick calls; p50/p99 of those, and
//                                delayed_pct: the share of them that waited
//                                more than 10 ms (they share a thread with
//                                the blocked handler); held_connections: how
//                                many made fewer than a tenth of the mean
//                                number of calls; fewest_calls_x: the calls
//                                of the connection that made fewest, against
//                                the mean.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/http/SoapCalls.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

constexpr auto RunFor = std::chrono::milliseconds(700);

// The reply the host gives Get(7), sent by the bare server to every request.
const std::string FixedReply =
    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><GetResponse "
    "xmlns=\"http://tempuri.org/\"><GetResult>order 7</GetResult></GetResponse></s:Body></s:Envelope>";

// BareBeastServer: Beast alone, one thread per core, every request
// answered with FixedReply; one io_context per thread with connections
// spread round robin, or (`shared`) one io_context that all threads run.
class BareBeastServer {
 public:
  explicit BareBeastServer(bool shared = false)
      : acceptIo_(1), acceptor_(acceptIo_, {net::ip::make_address("127.0.0.1"), 0}) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < (shared ? 1 : threads); ++i) {
      contexts_.push_back(std::make_unique<net::io_context>(shared ? static_cast<int>(threads) : 1));
      work_.push_back(net::make_work_guard(*contexts_.back()));
    }
    Accept();
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([context = contexts_[i % contexts_.size()].get()] { context->run(); });
    }
    threads_.emplace_back([this] { acceptIo_.run(); });
  }
  ~BareBeastServer() {
    acceptIo_.stop();
    for (auto& context : contexts_) context->stop();
    for (auto& thread : threads_) thread.join();
  }
  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

 private:
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket socket) : stream(std::move(socket)) {}
    void Read() {
      parser.emplace();
      parser->body_limit(1 << 20);
      http::async_read(stream, buffer, *parser, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) return;
        const bool keepAlive = self->parser->get().keep_alive();
        self->response = {http::status::ok, 11};
        self->response.set(http::field::content_type, "text/xml; charset=utf-8");
        self->response.body() = FixedReply;
        self->response.keep_alive(keepAlive);
        self->response.prepare_payload();
        http::async_write(self->stream, self->response, [self](beast::error_code writeError, std::size_t) {
          if (!writeError) self->Read();
        });
      });
    }
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    http::response<http::string_body> response;
  };

  void Accept() {
    acceptor_.async_accept(*contexts_[next_++ % contexts_.size()], [this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      socket.set_option(tcp::no_delay(true));
      auto session = std::make_shared<Session>(std::move(socket));
      net::post(session->stream.get_executor(), [session] { session->Read(); });
      Accept();
    });
  }

  net::io_context acceptIo_;
  tcp::acceptor acceptor_;
  std::vector<std::unique_ptr<net::io_context>> contexts_;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
  std::size_t next_ = 0;
};

// RawClient: a blocking kept-alive connection that sends prepared request
// bytes and reads the reply (header, then Content-Length bytes).
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
    int one = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawClient() { ::close(socket_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // Call: sends `request`, returns the reply's status (0 on failure).
  int Call(const std::string& request) {
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return 0;
      sent += static_cast<std::size_t>(n);
    }
    std::size_t headerEnd;
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (!Receive()) return 0;
    }
    const auto length = buffer_.find("Content-Length: ");
    if (length == std::string::npos || length > headerEnd) return 0;
    const std::size_t total = headerEnd + 4 + std::stoul(buffer_.substr(length + 16, 20));
    while (buffer_.size() < total) {
      if (!Receive()) return 0;
    }
    const int status = std::atoi(buffer_.c_str() + 9);
    buffer_.erase(0, total);
    return status;
  }

 private:
  bool Receive() {
    char chunk[16384];
    const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  int socket_;
  std::string buffer_;
};

std::string GetRequest(int id, const std::string& path = "/shop") {
  const std::string body = HttpTests::GetRequestBody(id, false);
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
         "SOAPAction: \"http://tempuri.org/IShopService/Get\"\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Load {
  std::vector<double> latencies;  // µs, sorted
  std::size_t calls = 0;
  std::size_t failed = 0;
  double seconds = 0;
  double clientCpu = 0;
  double processCpu = 0;
  std::vector<std::size_t> perConnection;  // calls made on each connection
};

// RunLoad: `connections` client threads, each sending `request` in a loop
// for RunFor.
Load RunLoad(std::uint16_t port, int connections, const std::string& request) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int c = 0; c < connections; ++c) clients.push_back(std::make_unique<RawClient>(port));
  // One call each first: every connection accepted and warm.
  for (auto& client : clients) client->Call(request);
  std::vector<std::vector<double>> perClient(connections);
  std::vector<double> cpu(connections);
  std::vector<std::size_t> failed(connections);
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      auto& mine = perClient[c];
      mine.reserve(1 << 16);
      ++ready;
      while (!go) std::this_thread::yield();
      const double cpuStart = ThreadCpuSeconds();
      while (!stop.load(std::memory_order_relaxed)) {
        const auto started = std::chrono::steady_clock::now();
        if (clients[c]->Call(request) == 0) {
          ++failed[c];
          break;
        }
        mine.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
      }
      cpu[c] = ThreadCpuSeconds() - cpuStart;
    });
  }
  while (ready < connections) std::this_thread::yield();
  Load load;
  const double processStart = ProcessCpuSeconds();
  const auto started = std::chrono::steady_clock::now();
  go = true;
  std::this_thread::sleep_for(RunFor);
  stop = true;
  for (auto& thread : threads) thread.join();
  load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  load.processCpu = ProcessCpuSeconds() - processStart;
  for (int c = 0; c < connections; ++c) {
    load.latencies.insert(load.latencies.end(), perClient[c].begin(), perClient[c].end());
    load.perConnection.push_back(perClient[c].size());
    load.clientCpu += cpu[c];
    load.failed += failed[c];
  }
  load.calls = load.latencies.size();
  std::sort(load.latencies.begin(), load.latencies.end());
  return load;
}

void Report(benchmark::State& state, const Load& load) {
  if (load.failed != 0 || load.calls == 0) state.SkipWithError("a call failed");
  if (load.calls == 0) return;
  state.counters["calls_per_s"] = static_cast<double>(load.calls) / load.seconds;
  state.counters["p50_us"] = load.latencies[load.calls / 2];
  state.counters["p99_us"] = load.latencies[load.calls * 99 / 100];
  state.counters["server_cpu_us"] = (load.processCpu - load.clientCpu) * 1e6 / static_cast<double>(load.calls);
}

std::uint16_t PortOf(const ServiceHost& host) {
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  return static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
}

void BM_BareBeast(benchmark::State& state) {
  BareBeastServer server;
  const std::string request = GetRequest(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Load load = RunLoad(server.Port(), static_cast<int>(state.range(1)), request);
    state.SetIterationTime(load.seconds);
    Report(state, load);
  }
}

void BM_Host(benchmark::State& state) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Channels::BasicHttpBinding(), "http://127.0.0.1:0/shop");
  host.Open();
  const std::string request = GetRequest(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const Load load = RunLoad(PortOf(host), static_cast<int>(state.range(1)), request);
    state.SetIterationTime(load.seconds);
    Report(state, load);
  }
  host.Close();
}

void Loads(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"id", "connections"});
  for (int id : {7, 42}) {
    for (int connections : {1, 8, 64}) benchmark->Args({id, connections});
  }
  benchmark->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_BareBeast)->Apply(Loads);

// The same server with every thread on one io_context, as the listener was
// built before: the reference for the thread model itself.
void BM_BareBeastSharedContext(benchmark::State& state) {
  BareBeastServer server(true);
  const std::string request = GetRequest(7);
  for (auto _ : state) {
    const Load load = RunLoad(server.Port(), static_cast<int>(state.range(0)), request);
    state.SetIterationTime(load.seconds);
    Report(state, load);
  }
}
BENCHMARK(BM_BareBeastSharedContext)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Host)->Apply(Loads);

void BM_BlockingNeighbour(benchmark::State& state) {
  Channels::BasicHttpBinding binding;
  Channels::HttpListener listener("http://127.0.0.1:0/", binding, [](const Channels::HttpListenerRequest& request) {
    if (request.Path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Channels::HttpListenerResponse reply;
    reply.ContentType = "text/xml; charset=utf-8";
    reply.Body = FixedReply;
    return reply;
  });
  listener.Open();
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    RawClient slowClient(listener.Port());
    std::thread slow([&] {
      const std::string request = GetRequest(7, "/slow");
      while (!stop) slowClient.Call(request);
    });
    const Load load = RunLoad(listener.Port(), static_cast<int>(state.range(0)), GetRequest(7));
    stop = true;
    slow.join();
    state.SetIterationTime(load.seconds);
    Report(state, load);
    const auto delayed = std::count_if(load.latencies.begin(), load.latencies.end(), [](double us) { return us > 10000; });
    state.counters["delayed_pct"] = 100.0 * static_cast<double>(delayed) / static_cast<double>(std::max<std::size_t>(1, load.calls));
    const auto fewest = *std::min_element(load.perConnection.begin(), load.perConnection.end());
    state.counters["held_connections"] = static_cast<double>(std::count_if(
        load.perConnection.begin(), load.perConnection.end(),
        [&](std::size_t calls) { return calls * 10 < load.calls / load.perConnection.size(); }));
    state.counters["fewest_calls_x"] =
        static_cast<double>(fewest) * static_cast<double>(load.perConnection.size()) / static_cast<double>(load.calls);
  }
  listener.Close();
}
BENCHMARK(BM_BlockingNeighbour)->ArgName("connections")->Arg(8)->Arg(64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
