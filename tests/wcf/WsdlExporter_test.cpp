// The WSDL of an endpoint, parsed: the wrapped request and response
// elements, the data contracts reachable from them (base class extension,
// enum, collections), the messages, the port type with its actions and
// faults, the SOAP 1.1, SOAP 1.2 or net.tcp binding and the service address.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/XmlInspection.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"
#include "wcf/support/Telemetry.h"

namespace WsdlExporterTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::Reflection;

// The document parsed without white-space text, so that first_child() is
// the first element of the indented text.
class Document : public XmlInspection::Document {
 public:
  explicit Document(const std::string& xml) : XmlInspection::Document("<x/>") {
    // The base class is given a minimal text, and the real one goes into this class's own
    // document_, because pugixml's default options drop text made of white space only. load_string
    // copies its input, so the string may be a temporary. EXPECT is used since ASSERT contains a
    // return that a constructor does not allow.
    const pugi::xml_parse_result result = document_.load_string(xml.c_str());
    EXPECT_TRUE(result) << result.description();
  }
  pugi::xml_node Root() const { return document_.document_element(); }
  pugi::xml_node Path(const std::vector<std::pair<std::string, std::string>>& steps) const {
    pugi::xml_node node = Root();
    // The first step names the root for the reader and is not checked; the walk begins with the
    // second. For {definitions, types} it takes one step, from the root to types. It ends early
    // with a null node as soon as a child is missing.
    for (std::size_t i = 1; i < steps.size() && node; ++i) node = Child(node, steps[i].first, steps[i].second);
    return node;
  }

 private:
  // The nodes handed out are handles into this object, so a Document has to outlive every node
  // taken from it. The tests keep it in a local variable for that reason.
  pugi::xml_document document_;
};

// These are compared as exact text, so a trailing slash counts: the WSDL namespace has one, the
// schema namespace has none.
const std::string Wsdl = "http://schemas.xmlsoap.org/wsdl/";
const std::string Xsd = "http://www.w3.org/2001/XMLSchema";
const std::string Wsaw = "http://www.w3.org/2006/05/addressing/wsdl";
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";

// The child of `node` with that name whose attribute `name` is `value`.
pugi::xml_node Named(pugi::xml_node node, const std::string& ns, const std::string& local, const std::string& name) {
  for (pugi::xml_node child : node.children()) {
    // Compares the resolved namespace and not the prefix, so the exporter may choose its prefixes
    // freely wherever this helper is used. A child without a name attribute reads as an empty text
    // and is passed over.
    if (XmlInspection::LocalName(child) == local && XmlInspection::NamespaceOf(child) == ns &&
        std::string(child.attribute("name").value()) == name) {
      return child;
    }
  }
  // A null node is a valid result. In pugixml, calls on it give further null nodes and empty
  // texts, so a chain of steps ends in a failed comparison and not in a crash.
  return {};
}

pugi::xml_node Schema(const Document& document, const std::string& targetNamespace) {
  // Goes by the target namespace alone, since the types element holds one schema for each
  // namespace. If two had the same one, the first would be returned.
  for (pugi::xml_node schema : document.Path({{Wsdl, "definitions"}, {Wsdl, "types"}}).children()) {
    if (std::string(schema.attribute("targetNamespace").value()) == targetNamespace) return schema;
  }
  return {};
}

// The namespace and local name of a QName attribute value.
std::pair<std::string, std::string> Resolved(pugi::xml_node node, const char* attribute) {
  const std::string value = node.attribute(attribute).value();
  // Expects a prefixed value. With "xs:int" the colon is at 2, so "xs" is looked up in the scope
  // of the node and "int" is the local name.
  const std::size_t colon = value.find(':');
  return {XmlInspection::NamespaceOf(node, value.substr(0, colon)), value.substr(colon + 1)};
}

class WsdlExporterTest : public testing::Test {
 protected:
  std::string Export(const Type& contract, const MessageVersion& version, const std::string& address) {
    // The host is not opened; it just supplies the description. It has to live until the export is
    // done, because the endpoint is a reference obtained from it. The result is a string of its
    // own and outlasts both.
    ServiceHost host(Type::Of<Shop::OrderService>());
    const ServiceEndpoint& endpoint = host.AddServiceEndpoint(contract, address, version);
    return WsdlExporter::ExportWsdl(host.Description(), endpoint, address);
  }
};

TEST_F(WsdlExporterTest, TheSoap11DocumentDescribesOperationsTypesAndFaults) {
  const std::string text = Export(Type::Of<Shop::IOrderService>(), MessageVersion::Soap11, "http://h:1/o?a=1&b=2");
  // Checked on the raw text because the parser, with its default options, does not keep the XML
  // declaration in the tree.
  ASSERT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  const Document document(text);
  const pugi::xml_node definitions = document.Root();
  EXPECT_STREQ(definitions.attribute("targetNamespace").value(), "http://tempuri.org/");
  EXPECT_STREQ(definitions.attribute("name").value(), "OrderService");

  // The request wrapper of Get: one element "id" of xsd:int.
  const pugi::xml_node tempuri = Schema(document, "http://tempuri.org/");
  const pugi::xml_node get = Named(tempuri, Xsd, "element", "Get");
  // Three steps down: the anonymous complex type, its sequence and the first parameter. Document
  // drops white-space text, without which first_child could land on the indentation.
  const pugi::xml_node id = get.first_child().first_child().first_child();
  EXPECT_STREQ(id.attribute("name").value(), "id");
  EXPECT_EQ(Resolved(id, "type"), std::make_pair(Xsd, std::string("int")));
  const pugi::xml_node place = Named(tempuri, Xsd, "element", "Place");
  // Place has more than one parameter, so this one is looked up by name inside the sequence and
  // its position is left open.
  const pugi::xml_node quantities = Named(place.first_child().first_child(), Xsd, "element", "quantities");
  EXPECT_EQ(Resolved(quantities, "type"),
            std::make_pair(std::string("http://schemas.microsoft.com/2003/10/Serialization/Arrays"), std::string("ArrayOfint")));

  // Data contracts: a derived detail extends its base, an enum restricts
  // string with the out-of-sequence value annotated, each type defined once.
  const pugi::xml_node shop = Schema(document, ShopNs);
  const pugi::xml_node fault = Named(shop, Xsd, "complexType", "NotFoundFault");
  // From the complex type through its complex content to the extension. The base lies in the
  // namespace of another schema, so the check covers the prefix as well as the name.
  const pugi::xml_node extension = fault.first_child().first_child();
  EXPECT_EQ(Resolved(extension, "base"),
            std::make_pair(std::string("http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF"),
                           std::string("WCFExceptionFaultBase")));
  const pugi::xml_node state = Named(shop, Xsd, "simpleType", "OrderState");
  std::vector<std::string> values;
  for (pugi::xml_node value : state.first_child().children()) values.push_back(value.attribute("value").value());
  EXPECT_EQ(values, (std::vector<std::string>{"Open", "Shipped", "Cancelled"}));
  // Follows the last value, Cancelled, through annotation and appinfo to the element with its
  // number. By position it would be 2, so a client could not work out 7 from the order and the
  // document has to state it.
  EXPECT_STREQ(state.first_child().last_child().first_child().first_child().first_child().text().get(), "7");
  int arraysOfLine = 0;
  for (pugi::xml_node child : shop.children()) {
    // Counts instead of using Named, which stops at the first match and would miss a second
    // definition. The comparison yields 0 or 1, which is added up.
    arraysOfLine += XmlInspection::LocalName(child) == "complexType" && std::string(child.attribute("name").value()) == "ArrayOfLine";
  }
  EXPECT_EQ(arraysOfLine, 1);
  const pugi::xml_node order = Named(shop, Xsd, "complexType", "Order");
  std::vector<std::string> members;
  for (pugi::xml_node member : order.first_child().children()) members.push_back(member.attribute("name").value());
  // The order is part of the check, not just the set of names: the members form a sequence, and
  // here they have to appear alphabetically.
  EXPECT_EQ(members, (std::vector<std::string>{"History", "Id", "Lines", "Note", "Quantities", "State", "Tags"}));

  // The port type: actions on input, output and the declared fault.
  const pugi::xml_node portType = Named(definitions, Wsdl, "portType", "IOrderService");
  const pugi::xml_node operation = Named(portType, Wsdl, "operation", "Get");
  // pugixml does not resolve namespaces and finds attributes by their literal name. This line and
  // the similar ones therefore depend on the exporter writing exactly the prefix wsaw.
  EXPECT_STREQ(Document::Child(operation, Wsdl, "input").attribute("wsaw:Action").value(),
               "http://tempuri.org/IOrderService/Get");
  EXPECT_STREQ(Document::Child(operation, Wsdl, "output").attribute("wsaw:Action").value(),
               "http://tempuri.org/IOrderService/GetResponse");
  // The doubled word is intended: the name is that of the detail, NotFoundFault, followed by the
  // suffix Fault. The action puts the operation in front of it, giving GetNotFoundFaultFault.
  const pugi::xml_node faultOperation = Named(operation, Wsdl, "fault", "NotFoundFaultFault");
  EXPECT_STREQ(faultOperation.attribute("wsaw:Action").value(),
               "http://tempuri.org/IOrderService/GetNotFoundFaultFault");
  const pugi::xml_node faultMessage =
      Named(definitions, Wsdl, "message", "IOrderService_Get_NotFoundFaultFault_FaultMessage");
  // The message part refers to the detail's own element in the Shop namespace. It is not wrapped
  // in an element of the service namespace as requests and responses are.
  EXPECT_EQ(Resolved(faultMessage.first_child(), "element"), std::make_pair(ShopNs, std::string("NotFoundFault")));

  // SOAP 1.1 binding and the address as given.
  const pugi::xml_node binding = Named(definitions, Wsdl, "binding", "BasicHttpBinding_IOrderService");
  ASSERT_TRUE(binding);
  // For SOAP 1.1 the first child is already the SOAP binding. The SOAP 1.2 and net.tcp documents
  // put a policy reference in front of it, so the position matters here.
  EXPECT_EQ(XmlInspection::NamespaceOf(binding.first_child()), "http://schemas.xmlsoap.org/wsdl/soap/");
  const pugi::xml_node soapOperation = Named(binding, Wsdl, "operation", "Get").first_child();
  EXPECT_STREQ(soapOperation.attribute("soapAction").value(), "http://tempuri.org/IOrderService/Get");
  const pugi::xml_node port = Named(Named(definitions, Wsdl, "service", "OrderService"), Wsdl, "port",
                                    "BasicHttpBinding_IOrderService");
  // The parser has turned the escaped ampersand back into '&', so equality with the address as
  // given shows that it was escaped once and not twice.
  EXPECT_STREQ(port.first_child().attribute("location").value(), "http://h:1/o?a=1&b=2");
}

TEST_F(WsdlExporterTest, TheSoap12DocumentAssertsAddressingAndUsesTheContractsNamespace) {
  const Document document(Export(Type::Of<Shop::IStockService>(), MessageVersion::Soap12WSAddressing10, "http://h/s"));
  const pugi::xml_node definitions = document.Root();
  EXPECT_STREQ(definitions.attribute("targetNamespace").value(), "urn:valdra:stock");
  // The name is built from the contract's declared name, Stock, and not from the interface name
  // IStockService. The soapAction checked below uses the same name.
  const pugi::xml_node binding = Named(definitions, Wsdl, "binding", "CustomBinding_Stock");
  ASSERT_TRUE(binding);
  const pugi::xml_node reference = binding.first_child();
  EXPECT_EQ(XmlInspection::LocalName(reference), "PolicyReference");
  // The URI points into the same document, so the leading '#' is cut off to get the bare id. An
  // empty URI would make substr throw, which fails the test as well.
  const std::string policyId = std::string(reference.attribute("URI").value()).substr(1);
  pugi::xml_node policy;
  for (pugi::xml_node child : definitions.children()) {
    if (XmlInspection::LocalName(child) == "Policy" && child.attribute("wsu:Id").value() == policyId) policy = child;
  }
  ASSERT_TRUE(policy);
  // The three steps pass through the two nested policy operators to the first assertion.
  // Addressing comes first in this document; for net.tcp it comes last, after the encoding.
  EXPECT_EQ(XmlInspection::LocalName(policy.first_child().first_child().first_child()), "UsingAddressing");
  // Looked up by its prefixed name, since the first child is the policy reference. This relies on
  // the exporter using the prefix soap12.
  EXPECT_EQ(XmlInspection::NamespaceOf(binding.child("soap12:binding")), "http://schemas.xmlsoap.org/wsdl/soap12/");
  const pugi::xml_node count = Named(binding, Wsdl, "operation", "Count");
  // The action joins namespace, contract name and operation with slashes: urn:valdra:stock, Stock,
  // Count.
  EXPECT_STREQ(count.first_child().attribute("soapAction").value(), "urn:valdra:stock/Stock/Count");
  EXPECT_TRUE(Named(Schema(document, "urn:valdra:stock"), Xsd, "element", "CountResponse"));
}

// A net.tcp endpoint as .NET publishes one: NetTcpBinding_<contract> over
// the TCP SOAP transport, its policy asserting binary encoding, for
// Transport security the TLS upgrade (SslTransportSecurity), then
// addressing; the port with the address and its endpoint reference.
TEST_F(WsdlExporterTest, TheNetTcpDocumentAssertsBinaryEncodingSecurityAndAddressing) {
  const std::string wsp = "http://schemas.xmlsoap.org/ws/2004/09/policy";
  const std::string sp = "http://schemas.xmlsoap.org/ws/2005/07/securitypolicy";
  const std::string wsa10 = "http://www.w3.org/2005/08/addressing";
  const std::string soap12 = "http://schemas.xmlsoap.org/wsdl/soap12/";
  struct Case {
    SecurityMode mode;
    std::vector<std::string> assertions;  // local names in wsp:All
  };
  // The vectors are compared in order. Transport security adds one assertion between the two that
  // both modes share, so encoding stays first and addressing last.
  const Case cases[] = {
      {SecurityMode::None, {"BinaryEncoding", "UsingAddressing"}},
      {SecurityMode::Transport, {"BinaryEncoding", "TransportBinding", "UsingAddressing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == SecurityMode::None ? "None" : "Transport");
    const std::string address = "net.tcp://h:808/shop?a=1&b=2";
    ServiceHost host(Type::Of<Shop::OrderService>());
    // Uses the overload that takes a binding object, because the fixture's Export can pass only a
    // message version. The host is again kept in scope while the endpoint reference is used.
    const ServiceEndpoint& endpoint =
        host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), NetTcpBinding(c.mode), address);
    const Document document(WsdlExporter::ExportWsdl(host.Description(), endpoint, address));
    const pugi::xml_node definitions = document.Root();

    const pugi::xml_node binding = Named(definitions, Wsdl, "binding", "NetTcpBinding_IOrderService");
    ASSERT_TRUE(binding);
    const pugi::xml_node reference = binding.first_child();
    EXPECT_EQ(XmlInspection::LocalName(reference), "PolicyReference");
    EXPECT_EQ(XmlInspection::NamespaceOf(reference), wsp);
    // The id is the binding name with the suffix _policy. The search below looks for this same
    // text as the wsu:Id of a policy, so reference and target have to agree.
    EXPECT_STREQ(reference.attribute("URI").value(), "#NetTcpBinding_IOrderService_policy");
    // Taken as the sibling right after the reference, which also fixes the order of the two
    // elements.
    const pugi::xml_node soapBinding = reference.next_sibling();
    EXPECT_EQ(XmlInspection::LocalName(soapBinding), "binding");
    EXPECT_EQ(XmlInspection::NamespaceOf(soapBinding), soap12);
    EXPECT_STREQ(soapBinding.attribute("transport").value(), "http://schemas.microsoft.com/soap/tcp");
    const pugi::xml_node soapOperation = Named(binding, Wsdl, "operation", "Get").first_child();
    EXPECT_EQ(XmlInspection::NamespaceOf(soapOperation), soap12);
    EXPECT_STREQ(soapOperation.attribute("soapAction").value(), "http://tempuri.org/IOrderService/Get");

    pugi::xml_node policy;
    for (pugi::xml_node child : definitions.children()) {
      if (XmlInspection::LocalName(child) == "Policy" && XmlInspection::NamespaceOf(child) == wsp &&
          std::string(child.attribute("wsu:Id").value()) == "NetTcpBinding_IOrderService_policy") {
        policy = child;
      }
    }
    ASSERT_TRUE(policy);
    // The id was found by the literal attribute name wsu:Id, which says nothing about the
    // namespace. This resolves the prefix to make sure it is bound to the right one.
    EXPECT_EQ(XmlInspection::NamespaceOf(policy, "wsu"),
              "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
    const pugi::xml_node all = Document::Child(Document::Child(policy, wsp, "ExactlyOne"), wsp, "All");
    std::vector<std::string> assertions;
    for (pugi::xml_node assertion : all.children()) assertions.push_back(XmlInspection::LocalName(assertion));
    EXPECT_EQ(assertions, c.assertions);
    // The list above compares local names only. This line and the next check the namespaces of the
    // first and last assertion, which are the same kinds in both modes; TransportBinding is looked
    // up by namespace below.
    EXPECT_EQ(XmlInspection::NamespaceOf(all.first_child()),
              "http://schemas.microsoft.com/ws/06/2004/mspolicy/netbinary1");
    EXPECT_EQ(XmlInspection::NamespaceOf(all.last_child()), Wsaw);
    const pugi::xml_node transport = Document::Child(all, sp, "TransportBinding");
    // Checks both directions: the assertion must be there for Transport and must be absent for
    // None. The block that follows then runs just for the mode that has it.
    EXPECT_EQ(static_cast<bool>(transport), c.mode == SecurityMode::Transport);
    if (transport) {
      // Each property a nested policy of one assertion.
      const pugi::xml_node properties = Document::Child(transport, wsp, "Policy");
      // Goes from the named property through its nested policy to the one assertion inside. If a
      // level is missing the result is a null node with an empty name, so the comparison fails
      // without a separate check.
      const auto inner = [&](const char* property) {
        return Document::Child(Document::Child(properties, sp, property), wsp, "Policy").first_child();
      };
      const pugi::xml_node token = inner("TransportToken");
      EXPECT_EQ(XmlInspection::LocalName(token), "SslTransportSecurity");
      EXPECT_EQ(XmlInspection::NamespaceOf(token), "http://schemas.microsoft.com/ws/2006/05/framing/policy");
      EXPECT_EQ(XmlInspection::LocalName(inner("AlgorithmSuite")), "Basic256");
      EXPECT_EQ(XmlInspection::NamespaceOf(inner("AlgorithmSuite")), sp);
      EXPECT_EQ(XmlInspection::LocalName(inner("Layout")), "Strict");
      EXPECT_EQ(XmlInspection::NamespaceOf(inner("Layout")), sp);
    }

    const pugi::xml_node port = Named(Named(definitions, Wsdl, "service", "OrderService"), Wsdl, "port",
                                      "NetTcpBinding_IOrderService");
    ASSERT_TRUE(port);
    // A QName compared as literal text, so the exporter has to bind and use the prefix tns for its
    // target namespace.
    EXPECT_STREQ(port.attribute("binding").value(), "tns:NetTcpBinding_IOrderService");
    const pugi::xml_node soapAddress = port.first_child();
    EXPECT_EQ(XmlInspection::NamespaceOf(soapAddress), soap12);
    EXPECT_STREQ(soapAddress.attribute("location").value(), address.c_str());
    // The address appears twice in the port, once as the SOAP location and once in the endpoint
    // reference. Both must be the address as given, including its ampersand.
    const pugi::xml_node reference10 = Document::Child(port, wsa10, "EndpointReference");
    EXPECT_STREQ(Document::Child(reference10, wsa10, "Address").text().get(), address.c_str());
  }
}

// .NET's common types as .NET's own WSDL describes them: DateTime, TimeSpan
// and Guid are value types (never nillable), TimeSpan and Guid are the
// serializer's simple types with their schema, byte[] is base64, a
// dictionary is marked IsDictionary with Key/Value items, and a known type
// that no operation names is described beside its base.
TEST_F(WsdlExporterTest, DescribesDotNetsCommonTypesDictionariesAndKnownTypes) {
  ServiceHost host(Type::Of<Telemetry::TelemetryService>());
  const ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Telemetry::ITelemetryService>(), "http://h/t", MessageVersion::Soap11);
  const Document document(WsdlExporter::ExportWsdl(host.Description(), endpoint, "http://h/t"));
  // Ends in a slash, so the arrays namespace is formed by simple appending. Without the slash both
  // would name something else.
  const std::string ser = "http://schemas.microsoft.com/2003/10/Serialization/";
  const std::string arrays = ser + "Arrays";
  const std::string telemetryNs = "http://schemas.datacontract.org/2004/07/Telemetry";

  const pugi::xml_node telemetry = Schema(document, telemetryNs);
  const pugi::xml_node reading = Named(telemetry, Xsd, "complexType", "Reading").first_child();
  struct Member {
    const char* name;
    std::string ns;
    const char* type;
    bool nillable;
  };
  // Collections and byte arrays are expected to be nillable, the value types not. The type names,
  // with their endings, are compared literally, because a client generated from other names would
  // not fit the data on the wire.
  const Member members[] = {
      {"Counts", arrays, "ArrayOfKeyValueOfstringint", true},
      {"Id", ser, "guid", false},
      {"Interval", ser, "duration", false},
      {"Raw", Xsd, "base64Binary", true},
      {"Sensors", arrays, "ArrayOfKeyValueOfstringSensorS4ht47LQ", true},
      {"Series", arrays, "ArrayOfKeyValueOfintArrayOfintty7Ep6D1", true},
      {"Skew", ser, "duration", false},
      {"Taken", Xsd, "dateTime", false},
      {"Unset", Xsd, "dateTime", false},
  };
  for (const Member& member : members) {
    const pugi::xml_node element = Named(reading, Xsd, "element", member.name);
    ASSERT_TRUE(element) << member.name;
    EXPECT_EQ(Resolved(element, "type"), std::make_pair(member.ns, std::string(member.type))) << member.name;
    // as_bool gives false for a missing attribute, so leaving nillable out and writing it as false
    // are both accepted.
    EXPECT_EQ(element.attribute("nillable").as_bool(), member.nillable) << member.name;
  }

  // The serializer's simple types, restricted as .NET's schema restricts them.
  const pugi::xml_node serSchema = Schema(document, ser);
  const pugi::xml_node guid = Named(serSchema, Xsd, "simpleType", "guid").first_child();
  EXPECT_EQ(Resolved(guid, "base"), std::make_pair(Xsd, std::string("string")));
  // The doubled backslashes are C++ escapes; the pattern in the document reads \d. It demands
  // groups of 8, 4, 4, 4 and 12 hexadecimal digits with hyphens between them and no braces.
  EXPECT_STREQ(guid.first_child().attribute("value").value(),
               "[\\da-fA-F]{8}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{12}");
  const pugi::xml_node duration = Named(serSchema, Xsd, "simpleType", "duration").first_child();
  EXPECT_EQ(Resolved(duration, "base"), std::make_pair(Xsd, std::string("duration")));
  EXPECT_TRUE(Named(serSchema, Xsd, "element", "guid"));
  std::vector<std::string> imports;
  for (pugi::xml_node import : telemetry.children()) {
    if (XmlInspection::LocalName(import) == "import") imports.push_back(import.attribute("namespace").value());
  }
  // A schema may refer to types of another namespace only after importing it. Reading uses both of
  // these, and the check leaves the order and any further imports open.
  EXPECT_NE(std::find(imports.begin(), imports.end(), ser), imports.end());
  EXPECT_NE(std::find(imports.begin(), imports.end(), arrays), imports.end());

  // A dictionary: the IsDictionary mark, then required Key and Value.
  const pugi::xml_node counts = Named(Schema(document, arrays), Xsd, "complexType", "ArrayOfKeyValueOfstringint");
  // From the complex type through its annotation and appinfo to the mark. The annotation comes
  // first, which is why the sequence is then fetched by name and not as the first child.
  const pugi::xml_node mark = counts.first_child().first_child().first_child();
  EXPECT_EQ(XmlInspection::LocalName(mark), "IsDictionary");
  EXPECT_EQ(XmlInspection::NamespaceOf(mark), ser);
  EXPECT_STREQ(mark.text().get(), "true");
  const pugi::xml_node item = Document::Child(counts, Xsd, "sequence").first_child();
  EXPECT_STREQ(item.attribute("name").value(), "KeyValueOfstringint");
  EXPECT_STREQ(item.attribute("maxOccurs").value(), "unbounded");
  // Down from the repeated item through its anonymous type and sequence to the first element, the
  // key. The value is its next sibling, which fixes their order.
  const pugi::xml_node key = item.first_child().first_child().first_child();
  const pugi::xml_node value = key.next_sibling();
  EXPECT_STREQ(key.attribute("name").value(), "Key");
  // An absent minOccurs means 1 in XML Schema, so the key is required. A string key may still be
  // nil, while the int value below must not carry nillable at all.
  EXPECT_FALSE(key.attribute("minOccurs"));
  EXPECT_TRUE(key.attribute("nillable").as_bool());
  EXPECT_EQ(Resolved(key, "type"), std::make_pair(Xsd, std::string("string")));
  EXPECT_STREQ(value.attribute("name").value(), "Value");
  EXPECT_FALSE(value.attribute("nillable"));
  EXPECT_EQ(Resolved(value, "type"), std::make_pair(Xsd, std::string("int")));
  const pugi::xml_node sensors =
      Named(Schema(document, arrays), Xsd, "complexType", "ArrayOfKeyValueOfstringSensorS4ht47LQ");
  const pugi::xml_node sensorValue =
      Document::Child(sensors, Xsd, "sequence").first_child().first_child().first_child().last_child();
  // The value type crosses from the arrays schema into the Telemetry one, so the prefix has to
  // resolve there.
  EXPECT_EQ(Resolved(sensorValue, "type"), std::make_pair(telemetryNs, std::string("Sensor")));

  // The known type, which only Sensor's KnownTypeAttribute reaches.
  const pugi::xml_node thermometer = Named(telemetry, Xsd, "complexType", "Thermometer");
  // No operation or member names Thermometer, so a walk over signatures alone would leave it out
  // and clients could not read one sent where a Sensor is declared. The extension of Sensor below
  // shows the link to its base.
  ASSERT_TRUE(thermometer);
  EXPECT_EQ(Resolved(thermometer.first_child().first_child(), "base"), std::make_pair(telemetryNs, std::string("Sensor")));
  EXPECT_TRUE(Named(telemetry, Xsd, "element", "Thermometer"));
}

}  // namespace WsdlExporterTests
