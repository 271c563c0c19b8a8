// .NET Binary XML against text, same messages, same run:
//   BM_Read{Text,Binary}Fault     Message read of the Get(42) fault (inner
//                                 chain 2 deep) in each encoding, and
//   BM_PugixmlParseFault          pugixml's bare parse of its text;
//   BM_Read{Text,Binary}Request   the same for a Place request (10 lines);
//   BM_Write{Text,Binary}...      the writing of each;
//   BM_Copy{Fault,Request}        copying the read message: the cost of
//                                 making its tree at all, which both
//                                 readers pay (the floor under either);
//   BM_Get{Text,Binary}Http       calls per second of Get over loopback HTTP
//                                 (SOAP 1.2 text against the custom binding
//                                 of binary encoding) with 8 kept-alive
//                                 clients and 8 server threads.
// Counters: bytes (the message's size) and calls_per_s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/SoapCalls.h"
#include "platform/http/support/HttpShop.h"
#include "PlaceRequest.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/CustomBinding.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
namespace http = boost::beast::http;

// Measures SOAP messages in two ways. The in-memory benchmarks pass a sample fault or Place
// request to a shared helper, which prepares its input before the timed loop and repeats one
// operation: read, write, parse or copy. The HTTP benchmarks hand a binding to RunGet, which opens
// a real host, lets client threads prepare their requests, releases them together and reports the
// measured time itself. Text and binary runs share the same helpers, so the encoding or binding is
// what differs between them.
const std::string WcfNs = "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF";
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";

// Calls itself once per nested record and passes nullopt at depth 0, which ends the chain. Depth 2
// therefore makes three records: the outer one under the caller's name and two inside it as
// WCFExceptionFaultBase. The members stay in WcfNs even when the outer element is in another
// namespace.
DataContractElement Record(int depth, const std::string& name, const std::string& ns) {
  DataContractBuilder builder(name, ns);
  builder.BeginClass(WcfNs)
      .AddText("HelpLink", std::nullopt)
      .AddElement("InnerException",
                  depth > 0 ? std::optional(Record(depth - 1, "WCFExceptionFaultBase", WcfNs)) : std::nullopt)
      .AddText("Message", "Order 42 was not found")
      .AddText("StackTrace", "   at Shop.ShopService::Get(int) in examples/fault_service/FaultService.cpp:line 71")
      .AddText("Type", "Shop.NotFoundError");
  return builder.Build();
}

Message Fault() {
  return Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10,
      MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("Order 42 was not found"),
                                Record(2, "NotFoundFault", ShopNs)),
      "");
}

// A Place request as a .NET client sends it: the addressing headers and an
// order of `lines` lines and as many quantities.
Message Request(int lines) {
  return BenchMessages::PlaceRequest(lines);
}

// Both encoders are built on the first call, whichever is asked for, and live until the program
// ends, so the returned reference stays valid. A value other than Binary selects text.
const MessageEncoder& Encoder(MessageEncoding encoding) {
  static const auto text = MessageEncoder::Create(MessageEncoding::Text, MessageVersion::Soap12WSAddressing10);
  static const auto binary = MessageEncoder::Create(MessageEncoding::Binary, MessageVersion::Soap12WSAddressing10);
  return encoding == MessageEncoding::Binary ? *binary : *text;
}

std::string Encoded(const Message& message, MessageEncoding encoding) {
  std::string out;
  Encoder(encoding).WriteMessage(message, out);
  return out;
}

// The message is encoded once, before the loop, so only decoding and the release of the decoded
// message are timed. Bytes per second are counted in each encoding's own size; to compare text
// with binary, use the time per iteration.
void Read(benchmark::State& state, const Message& message, MessageEncoding encoding) {
  const std::string bytes = Encoded(message, encoding);
  for (auto _ : state) {
    Message read = Encoder(encoding).ReadMessage(bytes, {});
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Each iteration starts with a new string, so the cost of growing and freeing the output is part
// of the figure. The size is kept from the last iteration for the counter.
void Write(benchmark::State& state, const Message& message, MessageEncoding encoding) {
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out;
    Encoder(encoding).WriteMessage(message, out);
    size = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(size);
}

// load_buffer parses a private copy of the text, so `xml` stays intact for the next iteration;
// that copy and the document's release are timed too.
void Parse(benchmark::State& state, const Message& message) {
  const std::string xml = message.ToXml();
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
  }
  state.counters["bytes"] = static_cast<double>(xml.size());
}

// The source is first read back from text, so the tree being copied is one a reader produced, not
// the one built in memory.
void Copy(benchmark::State& state, const Message& message) {
  const Message read = Message::ReadFrom(message.ToXml());
  for (auto _ : state) {
    Message copy = read;
    benchmark::DoNotOptimize(copy);
  }
}

// The library may call a benchmark function several times while it settles the iteration count.
// The sample message is rebuilt on each call, but outside the timed loop.
void BM_CopyFault(benchmark::State& state) { Copy(state, Fault()); }
void BM_CopyRequest(benchmark::State& state) { Copy(state, Request(10)); }
void BM_ReadTextFault(benchmark::State& state) { Read(state, Fault(), MessageEncoding::Text); }
void BM_ReadBinaryFault(benchmark::State& state) { Read(state, Fault(), MessageEncoding::Binary); }
void BM_PugixmlParseFault(benchmark::State& state) { Parse(state, Fault()); }
void BM_ReadTextRequest(benchmark::State& state) { Read(state, Request(10), MessageEncoding::Text); }
void BM_ReadBinaryRequest(benchmark::State& state) { Read(state, Request(10), MessageEncoding::Binary); }
void BM_PugixmlParseRequest(benchmark::State& state) { Parse(state, Request(10)); }
void BM_WriteTextFault(benchmark::State& state) { Write(state, Fault(), MessageEncoding::Text); }
void BM_WriteBinaryFault(benchmark::State& state) { Write(state, Fault(), MessageEncoding::Binary); }
void BM_WriteTextRequest(benchmark::State& state) { Write(state, Request(10), MessageEncoding::Text); }
void BM_WriteBinaryRequest(benchmark::State& state) { Write(state, Request(10), MessageEncoding::Binary); }

BENCHMARK(BM_CopyFault);
BENCHMARK(BM_CopyRequest);
BENCHMARK(BM_ReadTextFault);
BENCHMARK(BM_ReadBinaryFault);
BENCHMARK(BM_PugixmlParseFault);
BENCHMARK(BM_ReadTextRequest);
BENCHMARK(BM_ReadBinaryRequest);
BENCHMARK(BM_PugixmlParseRequest);
BENCHMARK(BM_WriteTextFault);
BENCHMARK(BM_WriteBinaryFault);
BENCHMARK(BM_WriteTextRequest);
BENCHMARK(BM_WriteBinaryRequest);

constexpr int Clients = 8;
constexpr int ServerThreads = 8;
// One iteration of the HTTP benchmarks is thus 8 * 400 = 3,200 calls.
constexpr int CallsPerClient = 400;

// Clients threads on kept-alive connections make CallsPerClient calls of
// Get(id) each, in the binding's encoding.
void RunGet(benchmark::State& state, const Binding& binding) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  host.SetTransportThreadCount(ServerThreads);
  // Port 0 lets the system pick a free port, so the real one can be read only after Open.
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding, "http://127.0.0.1:0/shop");
  host.Open();
  const std::string uri = host.Description().Endpoints()[0]->ListenUri();
  const auto port = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
  const bool binary = binding.Encoder().Encoding() == MessageEncoding::Binary;
  double calls = 0;
  double seconds = 0;
  for (auto _ : state) {
    // Connections are made anew for each iteration, before the clock starts. Each thread uses only
    // its own, so they need no lock.
    std::vector<std::unique_ptr<HttpTests::KeepAliveClient>> connections;
    for (int c = 0; c < Clients; ++c) connections.push_back(std::make_unique<HttpTests::KeepAliveClient>(port));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c) {
      // `c` is captured by value because the loop goes on changing it while the threads run.
      threads.emplace_back([&, c] {
        auto& client = *connections[c];
        // The requests are encoded before the clock starts: the server's
        // side is measured, not the client's.
        std::vector<http::request<http::string_body>> requests;
        for (int i = 0; i < CallsPerClient; ++i) {
          // Clients get separate ranges: client 0 starts at 1, client 1 at 401. An id that would
          // fault is replaced by the next one, which may then be asked for twice.
          int id = c * CallsPerClient + i + 1;
          if (HttpShop::Faults(id)) ++id;
          std::string body = HttpTests::GetRequestBody(id, true);
          if (binary) body = Serialization::Binary::XmlBinaryWriter::FromText(body);
          requests.push_back(
              HttpTests::SoapRequest("/shop", std::move(body), true, "http://tempuri.org/IShopService/Get"));
          if (binary) {
            // The request was built with the text content type, so the binary one replaces it;
            // prepare_payload then brings the length headers in line with the message.
            requests.back().set(http::field::content_type, "application/soap+msbin1");
            requests.back().prepare_payload();
          }
        }
        // Counted only once all of this client's requests are ready, so the main thread cannot
        // start the clock during encoding.
        ++ready;
        while (!go) std::this_thread::yield();
        // A client sends its next request after the previous Send returns, so at most 8 calls are
        // in flight.
        for (auto& request : requests) {
          auto response = client.Send(request);
          benchmark::DoNotOptimize(response);
        }
      });
    }
    while (ready < Clients) std::this_thread::yield();
    // Read before `go` is set; the other way round, calls could begin before the clock.
    const auto started = std::chrono::steady_clock::now();
    go = true;
    // The time runs until the slowest client has finished.
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    calls += Clients * CallsPerClient;
  }
  // Totals over all iterations, not a mean of rates: 3,200 calls in 0.1 s would show as 32,000.
  state.counters["calls_per_s"] = calls / seconds;
  host.Close();
}

// The temporary binding lives until RunGet returns, which is after the host is closed.
void BM_GetTextHttp(benchmark::State& state) { RunGet(state, Soap12HttpBinding()); }
void BM_GetBinaryHttp(benchmark::State& state) { RunGet(state, CustomBinding(MessageEncoding::Binary)); }

// Manual time makes the library use the value given to SetIterationTime, leaving out connecting
// and encoding. The milliseconds shown are for a whole batch of calls, not for one.
BENCHMARK(BM_GetTextHttp)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBinaryHttp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
