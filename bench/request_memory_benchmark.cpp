// What one large request costs the service host in memory, at 16 KiB,
// 160 KiB, 1.6 MiB and 16 MiB of body, on one transport thread and on the
// default count (one per core):
//   BM_PutMemory/BYTES/THREADS  a host of IStore::Put(string data), which
//                               answers the length of `data`, called 8 times
//                               one call after another over 4 connections
//                               (so that the calls land on several threads),
//                               after one small call on each thread.
// Counters, as multiples of the body's size:
//   peak_alloc_x  the most bytes live at once (a counting operator new of
//                 this program) above what was live before the calls;
//   peak_rss_x    the process's peak resident size (VmHWM, reset before the
//                 calls) above its resident size before them: what the
//                 allocator kept besides, such as a thread's arena that
//                 holds its freed blocks for that thread.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/wcf.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void Counted(void* block) {
  const std::size_t now = liveBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                          malloc_usable_size(block);
  std::size_t peak = peakBytes.load(std::memory_order_relaxed);
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  Counted(block);
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  liveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace Store {

class IStore {
 public:
  virtual ~IStore() = default;
  virtual int Put(std::string data) = 0;
};

class StoreService : public IStore {
 public:
  int Put(std::string data) override { return static_cast<int>(data.size()); }
};

}  // namespace Store

VALDRA_TYPE_DECLARATION(Store::IStore, type) {
  type.Interface().Method("Put", &Store::IStore::Put, Valdra::Common::Toolkit::Platform::Reflection::Parameters("data"));
}
VALDRA_TYPE_DECLARATION(Store::StoreService, type) { type.Bases<Store::IStore>(); }

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

// ResidentKiB: a field of /proc/self/status ("VmRSS", "VmHWM") in KiB.
std::size_t ResidentKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1));
  }
  return 0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Call: one blocking POST of `request` on a new connection; the reply's status.
int Call(std::uint16_t port, const std::string& request, int calls) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string reply;
    for (int call = 0; call < calls; ++call) {
      for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      reply.clear();
      std::size_t end = std::string::npos;
      char chunk[4096];
      while (true) {
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        reply.append(chunk, static_cast<std::size_t>(n));
        end = reply.find("\r\n\r\n");
        const auto length = reply.find("Content-Length: ");
        if (end != std::string::npos && length != std::string::npos &&
            reply.size() >= end + 4 + std::stoul(reply.substr(length + 16, 20))) {
          break;
        }
      }
      status = reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
      if (status != 200) break;
    }
  }
  ::close(socket);
  return status;
}

std::string PutRequest(std::size_t bytes) {
  const std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Put "
                           "xmlns=\"http://tempuri.org/\"><data>" +
                           std::string(bytes, 'x') + "</data></Put></s:Body></s:Envelope>";
  return "POST /store HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
         "SOAPAction: \"http://tempuri.org/IStore/Put\"\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

void BM_PutMemory(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  Channels::BasicHttpBinding binding;
  binding.SetMaxReceivedMessageSize(bytes + 4096);
  Serialization::XmlReaderQuotas quotas;
  quotas.MaxDocumentSize = bytes + 4096;
  binding.SetReaderQuotas(quotas);
  ServiceHost host(Reflection::Type::Of<Store::StoreService>());
  host.SetTransportThreadCount(static_cast<std::size_t>(state.range(1)));
  host.AddServiceEndpoint(Reflection::Type::Of<Store::IStore>(), binding, "http://127.0.0.1:0/store");
  host.Open();
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  const auto port = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
  const std::string request = PutRequest(bytes);
  // One small call on each thread first: what a thread's first call sets
  // up once (its allocator arena, its stack) stays out of the figures. The
  // connections measured then land on the first threads again.
  const std::size_t threads = state.range(1) != 0 ? static_cast<std::size_t>(state.range(1))
                                                  : std::max(1u, std::thread::hardware_concurrency());
  for (std::size_t thread = 0; thread < threads; ++thread) Call(port, PutRequest(16), 1);
  for (auto _ : state) {
    // What earlier cases left free in the arenas goes first, so that each
    // case starts from the same state.
    malloc_trim(0);
    const std::size_t residentBefore = ResidentKiB("VmRSS");
    ResetPeakResident();
    const std::size_t liveBefore = liveBytes.load();
    peakBytes.store(liveBefore);
    for (int connection = 0; connection < 4; ++connection) {
      if (Call(port, request, 2) != 200) state.SkipWithError("a call failed");
    }
    const double peakAlloc = static_cast<double>(peakBytes.load() - liveBefore);
    const double peakResident = static_cast<double>(ResidentKiB("VmHWM") - std::min(residentBefore, ResidentKiB("VmHWM"))) * 1024;
    state.counters["peak_alloc_x"] = peakAlloc / static_cast<double>(bytes);
    state.counters["peak_rss_x"] = peakResident / static_cast<double>(bytes);
  }
  host.Close();
}
BENCHMARK(BM_PutMemory)
    ->ArgNames({"bytes", "threads"})
    ->ArgsProduct({{16 << 10, 160 << 10, 1600 << 10, 16 << 20}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
