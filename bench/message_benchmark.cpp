// The cost of writing and reading a fault message, and of reading a request
// as a server receives it, against pugixml doing the
// bare work on the same text in the same run: parsing it (the reference for
// the reader, which parses with pugixml and then checks and resolves what
// pugixml leaves out) and printing the parsed document (the reference for
// the writer).
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "PlaceRequest.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

const std::string WcfNs = "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF";
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";

// A NotFoundFault with an inner chain `depth` records long.
DataContractElement Record(int depth, const std::string& name, const std::string& ns) {
  DataContractBuilder builder(name, ns);
  builder.BeginClass(WcfNs)
      .AddText("HelpLink", std::nullopt)
      .AddElement("InnerException",
                  depth > 0 ? std::optional(Record(depth - 1, "WCFExceptionFaultBase", WcfNs)) : std::nullopt)
      .AddText("Message", "Order 42 & <item> not found\r\nsecond line")
      .AddText("StackTrace", "   at Shop.ShopService::Get(int) in shop_service.cpp:line 42")
      .AddText("Type", "Shop.NotFoundError");
  return builder.Build();
}

Message FaultMessage(int depth) {
  return Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10,
      MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("Order 42 not found"),
                                Record(depth, "NotFoundFault", ShopNs)),
      "");
}

void BM_WriteMessage(benchmark::State& state) {
  const Message message = FaultMessage(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string xml = message.ToXml();
    bytes += xml.size();
    benchmark::DoNotOptimize(xml);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PugixmlPrint(benchmark::State& state) {
  const std::string xml = FaultMessage(static_cast<int>(state.range(0))).ToXml();
  pugi::xml_document document;
  document.load_buffer(xml.data(), xml.size());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    bytes += xml.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_ReadMessage(benchmark::State& state) {
  const std::string xml = FaultMessage(static_cast<int>(state.range(0))).ToXml();
  std::size_t bytes = 0;
  for (auto _ : state) {
    Message message = Message::ReadFrom(xml);
    bytes += xml.size();
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PugixmlParse(benchmark::State& state) {
  const std::string xml = FaultMessage(static_cast<int>(state.range(0))).ToXml();
  std::size_t bytes = 0;
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
    bytes += xml.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// A request as a .NET client sends it over the SOAP 1.2 binding: the
// addressing headers and a Place body with an order of `lines` lines (each
// a data contract of two members) and as many quantities in an ArrayOfint.
std::string RequestXml(int lines) {
  return BenchMessages::PlaceRequest(lines).ToXml();
}

void BM_ReadRequest(benchmark::State& state) {
  const std::string xml = RequestXml(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    Message message = Message::ReadFrom(xml);
    bytes += xml.size();
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_PugixmlParseRequest(benchmark::State& state) {
  const std::string xml = RequestXml(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
    bytes += xml.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// A flood of distinct namespace declarations on one header element, as a
// hostile peer sends it: `count` URIs, read with a quota above them. The time
// per declaration should stay flat from 1,000 to 10,000 (interning by a
// linear search made it grow with the count).
std::string NamespaceFloodXml(int count) {
  std::string xml = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Header><h";
  for (int i = 0; i < count; ++i) {
    xml += " xmlns:p" + std::to_string(i) + "=\"urn:flood:" + std::to_string(i) + "\"";
  }
  return xml + "/></s:Header><s:Body/></s:Envelope>";
}

void BM_ReadNamespaceFlood(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string xml = NamespaceFloodXml(count);
  const XmlReaderQuotas quotas{.MaxNamespaces = 20000};
  for (auto _ : state) {
    Message message = Message::ReadFrom(xml, quotas);
    benchmark::DoNotOptimize(message);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_ReadNamespaceFlood)->Arg(1000)->Arg(10000);
BENCHMARK(BM_WriteMessage)->Arg(2)->Arg(20);
BENCHMARK(BM_PugixmlPrint)->Arg(2)->Arg(20);
BENCHMARK(BM_ReadMessage)->Arg(2)->Arg(20);
BENCHMARK(BM_PugixmlParse)->Arg(2)->Arg(20);
BENCHMARK(BM_ReadRequest)->Arg(10)->Arg(100);
BENCHMARK(BM_PugixmlParseRequest)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
