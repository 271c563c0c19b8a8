// The two ways the library wrote XML, on the WSDL of a contract (the order
// service of the tests: data contracts, collections, enums, faults): a
// pugixml DOM built node by node and saved, as the WSDL exporter did, and
// the streaming XmlWriter over a std::string that envelopes and data
// contracts used. Both write the same document, node for node, walked from
// one parsed copy, so the walk costs both the same; the figure is the
// ratio of their times. Export times the whole exporter as it is now.
#include <benchmark/benchmark.h>

#include <string>

#include <pugixml.hpp>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/internal/XmlWriter.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "wcf/support/Orders.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using Serialization::internal::XmlWriter;

struct Contract {
  Contract()
      : host(Reflection::Type::Of<Shop::OrderService>()),
        endpoint(host.AddServiceEndpoint(Reflection::Type::Of<Shop::IOrderService>(), "http://127.0.0.1:8080/orders",
                                         ServiceModel::Channels::MessageVersion::Soap12WSAddressing10)) {}
  std::string Wsdl() const {
    return ServiceModel::WsdlExporter::ExportWsdl(host.Description(), endpoint, "http://127.0.0.1:8080/orders");
  }
  ServiceModel::ServiceHost host;
  const ServiceModel::ServiceEndpoint& endpoint;
};

const pugi::xml_document& ParsedWsdl() {
  static const pugi::xml_document document = [] {
    const std::string wsdl = Contract().Wsdl();
    pugi::xml_document parsed;
    if (!parsed.load_buffer(wsdl.data(), wsdl.size())) throw std::runtime_error("unreadable WSDL");
    return parsed;
  }();
  return document;
}

void CopyInto(pugi::xml_node to, pugi::xml_node from) {
  for (pugi::xml_attribute attribute : from.attributes()) {
    to.append_attribute(attribute.name()) = attribute.value();
  }
  for (pugi::xml_node child : from.children()) {
    if (child.type() == pugi::node_element) {
      CopyInto(to.append_child(child.name()), child);
    } else if (child.type() == pugi::node_pcdata) {
      to.text() = child.value();
    }
  }
}

void WriteThrough(XmlWriter& xml, pugi::xml_node from) {
  xml.StartElement(from.name());
  for (pugi::xml_attribute attribute : from.attributes()) xml.Attribute(attribute.name(), attribute.value());
  for (pugi::xml_node child : from.children()) {
    if (child.type() == pugi::node_element) {
      WriteThrough(xml, child);
    } else if (child.type() == pugi::node_pcdata) {
      xml.Text(child.value());
    }
  }
  xml.EndElement();
}

struct StringSink : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

void BM_WsdlPugixmlDom(benchmark::State& state) {
  const pugi::xml_node root = ParsedWsdl().document_element();
  std::size_t bytes = 0;
  for (auto _ : state) {
    pugi::xml_document document;
    CopyInto(document.append_child(root.name()), root);
    StringSink sink;
    sink.text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    document.save(sink, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    bytes = sink.text.size();
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WsdlPugixmlDom);

void BM_WsdlXmlWriter(benchmark::State& state) {
  const pugi::xml_node root = ParsedWsdl().document_element();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    XmlWriter xml(text, "  ");
    xml.Declaration();
    WriteThrough(xml, root);
    text += '\n';
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WsdlXmlWriter);

void BM_WsdlExport(benchmark::State& state) {
  const Contract contract;
  for (auto _ : state) {
    std::string wsdl = contract.Wsdl();
    benchmark::DoNotOptimize(wsdl.data());
  }
}
BENCHMARK(BM_WsdlExport);

}  // namespace

BENCHMARK_MAIN();
