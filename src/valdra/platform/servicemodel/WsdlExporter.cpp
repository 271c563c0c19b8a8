#include "valdra/platform/servicemodel/WsdlExporter.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/KnownTypeAttribute.h"
#include "valdra/platform/serialization/internal/ValueContracts.h"
#include "valdra/platform/serialization/internal/XmlWriter.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::AddressingVersion;
using Channels::EnvelopeVersion;
using Channels::MessageEncoding;
using Reflection::Type;
using Serialization::DataContractNames;
using Serialization::DataContractSerializer;
using Serialization::XmlQualifiedName;
using Serialization::internal::XmlWriter;

namespace {

constexpr const char* WsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* Soap11BindingNs = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* Soap12BindingNs = "http://schemas.xmlsoap.org/wsdl/soap12/";
constexpr const char* XsdNs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* WsawNs = "http://www.w3.org/2006/05/addressing/wsdl";
constexpr const char* WspNs = "http://schemas.xmlsoap.org/ws/2004/09/policy";
constexpr const char* MsbNs = "http://schemas.microsoft.com/ws/06/2004/mspolicy/netbinary1";
constexpr const char* WsuNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* HttpTransport = "http://schemas.xmlsoap.org/soap/http";
constexpr const char* TcpTransport = "http://schemas.microsoft.com/soap/tcp";
constexpr const char* Wsa10Ns = "http://www.w3.org/2005/08/addressing";
constexpr const char* SpNs = "http://schemas.xmlsoap.org/ws/2005/07/securitypolicy";
constexpr const char* MsfNs = "http://schemas.microsoft.com/ws/2006/05/framing/policy";

const Type& Unwrapped(const Type& type) {
  if (type.IsNullable() && type.GetElementType() != nullptr) return *type.GetElementType();
  return type;
}

bool IsCollection(const Type& type) { return type.IsEnumerable() && !type.IsString() && type.GetElementType() != nullptr; }

// Whether .NET marks an element of this type nillable: reference types
// (text, classes, collections) and nullable values.
bool IsNillable(const Type& type) {
  if (type.IsNullable()) return true;
  if (const auto* contract = Serialization::internal::FindValueContract(type)) return contract->nillable;
  return !type.IsPrimitive() && !type.IsEnum();
}

// The document's indentation, and the depth of a schema's top-level
// declarations (definitions, types, schema).
constexpr std::string_view Indent = "  ";
constexpr std::size_t SchemaItemDepth = 3;

// The schemas of the document, by target namespace, and the prefixes of
// every namespace a QName refers to. Each top-level declaration of a schema
// is written on its own, and placed in its schema where it was begun: a
// declaration may need others (of its members' types) written meanwhile.
class SchemaSet {
 public:
  // Prefix: the prefix declared on wsdl:definitions for `ns`.
  std::string Prefix(const std::string& ns) {
    if (ns == XsdNs) return "xsd";
    auto found = prefixes_.find(ns);
    if (found == prefixes_.end()) {
      // Appended, not "q" + to_string(...): GCC 12 at -O3 misreads that
      // insertion at the front as an overlapping copy (-Wrestrict).
      std::string prefix(1, 'q');
      prefix += std::to_string(prefixes_.size() + 1);
      declaredPrefixes_.emplace_back(prefix, ns);
      found = prefixes_.emplace(ns, std::move(prefix)).first;
    }
    return found->second;
  }

  std::string QName(const XmlQualifiedName& name) { return Prefix(name.Namespace()) + ":" + name.Name(); }

  // DeclaredPrefixes: (prefix, namespace) in the order they were made.
  const std::vector<std::pair<std::string, std::string>>& DeclaredPrefixes() const noexcept {
    return declaredPrefixes_;
  }

  // Schema: makes the xsd:schema of `ns` (on first use, in first-use order).
  void Schema(const std::string& ns) { SchemaOf(ns); }

  // Import: `from` refers to types of `ns`.
  void Import(const std::string& from, const std::string& ns) {
    if (ns == from || ns == XsdNs) return;
    if (!imports_.insert({from, ns}).second) return;
    SchemaOf(from).imports.push_back(ns);
  }

  // Reference: the QName of a parameter's, result's or member's type, with
  // its definition added (once) to the schema of its namespace.
  XmlQualifiedName Reference(const Type& declared) {
    const Type& type = Unwrapped(declared);
    const XmlQualifiedName name = DataContractSerializer::GetContractName(type);
    if (name.Namespace() == XsdNs) return name;
    // By contract name: std::vector<Line> and std::vector<std::shared_ptr<Line>>
    // are both ArrayOfLine.
    if (!defined_.insert({name.Namespace(), name.Name()}).second) return name;
    const std::string& ns = name.Namespace();
    SchemaOf(ns);
    // A collection's item type is declared before the collection, the
    // other types' member types after them.
    const bool collection = ns != DataContractNames::SerializationNamespace &&
                            !DataContractSerializer::IsDictionary(type) && IsCollection(type);
    std::optional<XmlQualifiedName> itemName;
    if (collection) {
      itemName = Reference(*type.GetElementType());
      Import(ns, itemName->Namespace());
    }
    Declaration definition(*this, ns);
    XmlWriter& xml = definition.Writer();
    if (ns == DataContractNames::SerializationNamespace) {
      DefineSerializationType(xml, name);
    } else if (DataContractSerializer::IsDictionary(type)) {
      DefineDictionary(xml, ns, name, type);
    } else if (collection) {
      DefineCollection(xml, name, *itemName, *type.GetElementType());
    } else if (type.IsEnum()) {
      DefineEnum(xml, name, type);
    } else if (DataContractSerializer::IsExceptionContract(type)) {
      DefineException(xml, name);
    } else {
      DefineDataContract(xml, ns, name, type);
    }
    definition.Place();
    Declaration element(*this, ns);
    element.Writer().StartElement("xsd:element");
    element.Writer().Attribute("name", name.Name());
    element.Writer().Attribute("nillable", "true");
    element.Writer().Attribute("type", QName(name));
    element.Writer().EndElement();
    element.Place();
    return name;
  }

  // Member: an xsd:element for a member or part of `declared` type.
  void Member(XmlWriter& xml, const std::string& ownerNs, const std::string& name, const Type& declared) {
    const XmlQualifiedName type = Reference(declared);
    Import(ownerNs, type.Namespace());
    xml.StartElement("xsd:element");
    xml.Attribute("minOccurs", "0");
    xml.Attribute("name", name);
    if (IsNillable(declared)) xml.Attribute("nillable", "true");
    xml.Attribute("type", QName(type));
    xml.EndElement();
  }

  // Wrapper: the element of an operation's request or response in `ns`.
  void Wrapper(const std::string& ns, const std::string& name,
               const std::vector<std::pair<std::string, const Type*>>& parts) {
    Declaration declaration(*this, ns);
    XmlWriter& xml = declaration.Writer();
    xml.StartElement("xsd:element");
    xml.Attribute("name", name);
    xml.StartElement("xsd:complexType");
    xml.StartElement("xsd:sequence");
    for (const auto& [partName, partType] : parts) Member(xml, ns, partName, *partType);
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    declaration.Place();
  }

  // WriteTypes: wsdl:types with every schema.
  void WriteTypes(XmlWriter& xml) const {
    xml.StartElement("wsdl:types");
    for (const SchemaText& schema : schemas_) {
      xml.StartElement("xsd:schema");
      xml.Attribute("elementFormDefault", "qualified");
      xml.Attribute("targetNamespace", schema.ns);
      // The latest first, as they were always put at the schema's start.
      for (auto ns = schema.imports.rbegin(); ns != schema.imports.rend(); ++ns) {
        xml.StartElement("xsd:import");
        xml.Attribute("namespace", *ns);
        xml.EndElement();
      }
      for (const std::string& item : schema.items) xml.Markup(item);
      xml.EndElement();
    }
    xml.EndElement();
  }

 private:
  struct SchemaText {
    std::string ns;
    std::vector<std::string> imports;
    std::vector<std::string> items;  // each a top-level declaration's text
  };

  // Declaration: one top-level declaration of the schema of `ns`, with its
  // place in the schema taken when it is begun.
  class Declaration {
   public:
    Declaration(SchemaSet& set, const std::string& ns)
        : set_(set), ns_(ns), index_(set.SchemaOf(ns).items.size()), xml_(text_, Indent, SchemaItemDepth) {
      set.SchemaOf(ns).items.emplace_back();
    }
    XmlWriter& Writer() noexcept { return xml_; }
    void Place() { set_.SchemaOf(ns_).items[index_] = std::move(text_); }

   private:
    SchemaSet& set_;
    const std::string& ns_;
    std::size_t index_;
    std::string text_;
    XmlWriter xml_;
  };

  SchemaText& SchemaOf(const std::string& ns) {
    auto found = schemaIndex_.find(ns);
    if (found == schemaIndex_.end()) {
      found = schemaIndex_.emplace(ns, schemas_.size()).first;
      schemas_.push_back({ns, {}, {}});
    }
    return schemas_[found->second];
  }

  // The serializer's own simple types, as .NET's schema of its namespace
  // defines them.
  static void DefineSerializationType(XmlWriter& xml, const XmlQualifiedName& name) {
    xml.StartElement("xsd:simpleType");
    xml.Attribute("name", name.Name());
    xml.StartElement("xsd:restriction");
    const auto facet = [&](std::string_view kind, std::string_view value) {
      xml.StartElement(kind);
      xml.Attribute("value", value);
      xml.EndElement();
    };
    if (name.Name() == "guid") {
      xml.Attribute("base", "xsd:string");
      facet("xsd:pattern", "[\\da-fA-F]{8}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{12}");
    } else {
      xml.Attribute("base", "xsd:duration");
      facet("xsd:pattern", "\\-?P(\\d*D)?(T(\\d*H)?(\\d*M)?(\\d*(\\.\\d*)?S)?)?");
      facet("xsd:minInclusive", "-P10675199DT2H48M5.4775808S");
      facet("xsd:maxInclusive", "P10675199DT2H48M5.4775807S");
    }
    xml.EndElement();
    xml.EndElement();
  }

  // A dictionary as .NET describes one: marked IsDictionary, its items an
  // anonymous type of a required Key and Value.
  void DefineDictionary(XmlWriter& xml, const std::string& ns, const XmlQualifiedName& name, const Type& type) {
    const DataContractSerializer::DictionaryTypes entry = DataContractSerializer::GetDictionaryTypes(type);
    xml.StartElement("xsd:complexType");
    xml.Attribute("name", name.Name());
    xml.StartElement("xsd:annotation");
    xml.StartElement("xsd:appinfo");
    xml.StartElement("IsDictionary");
    xml.NamespaceDeclaration("", DataContractNames::SerializationNamespace);
    xml.Text("true");
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    xml.StartElement("xsd:sequence");
    xml.StartElement("xsd:element");
    xml.Attribute("minOccurs", "0");
    xml.Attribute("maxOccurs", "unbounded");
    xml.Attribute("name", entry.ItemName.Name());
    xml.StartElement("xsd:complexType");
    xml.StartElement("xsd:sequence");
    for (const auto& [memberName, memberType] : {std::pair{"Key", entry.KeyType}, std::pair{"Value", entry.ValueType}}) {
      const XmlQualifiedName typeName = Reference(*memberType);
      Import(ns, typeName.Namespace());
      xml.StartElement("xsd:element");
      xml.Attribute("name", memberName);
      if (IsNillable(*memberType)) xml.Attribute("nillable", "true");
      xml.Attribute("type", QName(typeName));
      xml.EndElement();
    }
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
  }

  void DefineCollection(XmlWriter& xml, const XmlQualifiedName& name, const XmlQualifiedName& itemName,
                        const Type& item) {
    xml.StartElement("xsd:complexType");
    xml.Attribute("name", name.Name());
    xml.StartElement("xsd:sequence");
    xml.StartElement("xsd:element");
    xml.Attribute("minOccurs", "0");
    xml.Attribute("maxOccurs", "unbounded");
    xml.Attribute("name", itemName.Name());
    if (IsNillable(item)) xml.Attribute("nillable", "true");
    xml.Attribute("type", QName(itemName));
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
  }

  static void DefineEnum(XmlWriter& xml, const XmlQualifiedName& name, const Type& type) {
    xml.StartElement("xsd:simpleType");
    xml.Attribute("name", name.Name());
    xml.StartElement("xsd:restriction");
    xml.Attribute("base", "xsd:string");
    std::int64_t position = 0;
    for (const std::string& member : type.GetEnumNames()) {
      xml.StartElement("xsd:enumeration");
      xml.Attribute("value", member);
      const std::int64_t value = type.GetEnumValue(member).value_or(position);
      if (value != position) {
        // .NET's annotation of a value out of sequence, which svcutil
        // turns into the enum member's explicit value.
        xml.StartElement("xsd:annotation");
        xml.StartElement("xsd:appinfo");
        xml.StartElement("EnumerationValue");
        xml.NamespaceDeclaration("", DataContractNames::SerializationNamespace);
        xml.Text(std::to_string(value));
        xml.EndElement();
        xml.EndElement();
        xml.EndElement();
      }
      xml.EndElement();
      ++position;
    }
    xml.EndElement();
    xml.EndElement();
  }

  // An exception detail: .NET describes ISerializable types as any local
  // elements.
  static void DefineException(XmlWriter& xml, const XmlQualifiedName& name) {
    xml.StartElement("xsd:complexType");
    xml.Attribute("name", name.Name());
    xml.StartElement("xsd:sequence");
    xml.StartElement("xsd:any");
    xml.Attribute("minOccurs", "0");
    xml.Attribute("maxOccurs", "unbounded");
    xml.Attribute("namespace", "##local");
    xml.Attribute("processContents", "skip");
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
  }

  void DefineDataContract(XmlWriter& xml, const std::string& ns, const XmlQualifiedName& name, const Type& type) {
    xml.StartElement("xsd:complexType");
    xml.Attribute("name", name.Name());
    const Type* base = DataContractSerializer::GetBaseContract(type);
    if (base != nullptr) {
      const XmlQualifiedName baseName = Reference(*base);
      Import(ns, baseName.Namespace());
      xml.StartElement("xsd:complexContent");
      xml.Attribute("mixed", "false");
      xml.StartElement("xsd:extension");
      xml.Attribute("base", QName(baseName));
    }
    xml.StartElement("xsd:sequence");
    for (const DataContractSerializer::DataMember& member : DataContractSerializer::GetDataMembers(type)) {
      Member(xml, ns, member.Name, *member.MemberType);
    }
    xml.EndElement();
    if (base != nullptr) {
      xml.EndElement();
      xml.EndElement();
    }
    xml.EndElement();
    // The known derived contracts, which nothing else here may reach.
    for (const auto& known : type.GetCustomAttributes<Serialization::KnownTypeAttribute>()) {
      for (const Type* derived : known->Types()) Reference(*derived);
    }
  }

  std::map<std::string, std::string> prefixes_;
  std::vector<std::pair<std::string, std::string>> declaredPrefixes_;
  std::map<std::string, std::size_t> schemaIndex_;
  std::vector<SchemaText> schemas_;
  std::set<std::pair<std::string, std::string>> imports_;
  std::set<std::pair<std::string, std::string>> defined_;
};

void WriteMessage(XmlWriter& xml, const std::string& name, std::string_view part, const std::string& element) {
  xml.StartElement("wsdl:message");
  xml.Attribute("name", name);
  xml.StartElement("wsdl:part");
  xml.Attribute("name", part);
  xml.Attribute("element", element);
  xml.EndElement();
  xml.EndElement();
}

// An assertion with a nested policy of one assertion, as WS-SecurityPolicy
// writes each property of a binding: <sp:Name><wsp:Policy><inner/>...
void WriteNestedAssertion(XmlWriter& xml, std::string_view name, std::string_view inner,
                          std::string_view innerPrefix = {}, std::string_view innerNs = {}) {
  xml.StartElement(name);
  xml.StartElement("wsp:Policy");
  xml.StartElement(inner);
  if (!innerNs.empty()) xml.NamespaceDeclaration(innerPrefix, innerNs);
  xml.EndElement();
  xml.EndElement();
  xml.EndElement();
}

// The TLS upgrade of a net.tcp session with certificates, as .NET asserts
// it, for a client to pick transport security (SslStreamSecurity).
void WriteSslTransportBinding(XmlWriter& xml) {
  xml.StartElement("sp:TransportBinding");
  xml.NamespaceDeclaration("sp", SpNs);
  xml.StartElement("wsp:Policy");
  WriteNestedAssertion(xml, "sp:TransportToken", "msf:SslTransportSecurity", "msf", MsfNs);
  WriteNestedAssertion(xml, "sp:AlgorithmSuite", "sp:Basic256");
  WriteNestedAssertion(xml, "sp:Layout", "sp:Strict");
  xml.EndElement();
  xml.EndElement();
}

// An element of the SOAP binding's namespace, "soap:" or "soap12:".
void StartSoapElement(XmlWriter& xml, std::string_view soapPrefix, std::string_view name) {
  std::string qualified(soapPrefix);
  qualified += name;
  xml.StartElement(qualified);
}

}  // namespace

std::string WsdlExporter::ExportWsdl(const ServiceDescription& description, const ServiceEndpoint& endpoint,
                                     const std::string& address) {
  const ContractDescription& contract = ContractDescription::GetContract(endpoint.ContractType());
  // The endpoint keeps its binding as a Binding, so a NetTcpBinding is known
  // by its scheme and its security by the transport security it carries.
  const Channels::Binding* tcp =
      endpoint.Binding() && endpoint.Binding()->Scheme() == "net.tcp" ? endpoint.Binding().get() : nullptr;
  const bool tcpTransportSecurity =
      tcp != nullptr && tcp->Security().Mode == Channels::BasicHttpSecurityMode::Transport;
  // net.tcp is SOAP 1.2 with addressing whatever the endpoint's version says.
  const bool soap11 = tcp == nullptr && endpoint.Version().Envelope() == EnvelopeVersion::Soap11;
  const bool addressing = tcp != nullptr || endpoint.Version().Addressing() == AddressingVersion::WSAddressing10;
  const std::string& ns = contract.Namespace();
  const std::string serviceName = description.ServiceType().Name();
  const std::string bindingName =
      (tcp != nullptr ? "NetTcpBinding_" : soap11 ? "BasicHttpBinding_" : "CustomBinding_") + contract.Name();
  const std::string_view soap = soap11 ? "soap:" : "soap12:";
  const std::string policyId = bindingName + "_policy";

  // The types first: they make the prefixes that wsdl:definitions declares.
  SchemaSet schemas;
  schemas.Schema(ns);  // the contract's schema first
  for (const OperationDescription& operation : contract.Operations()) {
    std::vector<std::pair<std::string, const Type*>> inputs;
    for (const MessagePartDescription& part : operation.Parameters()) inputs.emplace_back(part.Name, part.PartType);
    schemas.Wrapper(ns, operation.Name(), inputs);
    std::vector<std::pair<std::string, const Type*>> outputs;
    if (operation.ReturnType() != nullptr) outputs.emplace_back(operation.ResultName(), operation.ReturnType());
    schemas.Wrapper(ns, operation.ResponseName(), outputs);
    for (const FaultDescription& fault : operation.Faults()) {
      schemas.Reference(*fault.DetailType);
      schemas.Import(ns, fault.DetailName.Namespace());
    }
  }

  // What wsdl:definitions holds, written before its start tag.
  std::string content;
  XmlWriter xml(content, Indent, 1);
  if (addressing) {
    xml.StartElement("wsp:Policy");
    xml.Attribute("wsu:Id", policyId);
    xml.StartElement("wsp:ExactlyOne");
    xml.StartElement("wsp:All");
    // A binary endpoint says so as .NET does, for a client to pick the
    // binary encoder.
    if (endpoint.Binding() && endpoint.Binding()->Encoder().Encoding() == MessageEncoding::Binary) {
      xml.StartElement("msb:BinaryEncoding");
      xml.NamespaceDeclaration("msb", MsbNs);
      xml.EndElement();
    }
    if (tcpTransportSecurity) WriteSslTransportBinding(xml);
    xml.StartElement("wsaw:UsingAddressing");
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
  }
  schemas.WriteTypes(xml);

  const std::string prefix = contract.Name() + "_";
  for (const OperationDescription& operation : contract.Operations()) {
    const std::string base = prefix + operation.Name();
    WriteMessage(xml, base + "_InputMessage", "parameters", "tns:" + operation.Name());
    WriteMessage(xml, base + "_OutputMessage", "parameters", "tns:" + operation.ResponseName());
    for (const FaultDescription& fault : operation.Faults()) {
      WriteMessage(xml, base + "_" + fault.DetailName.Name() + "Fault_FaultMessage", "detail",
                   schemas.QName(fault.DetailName));
    }
  }

  xml.StartElement("wsdl:portType");
  xml.Attribute("name", contract.Name());
  for (const OperationDescription& operation : contract.Operations()) {
    const std::string base = "tns:" + prefix + operation.Name();
    xml.StartElement("wsdl:operation");
    xml.Attribute("name", operation.Name());
    xml.StartElement("wsdl:input");
    xml.Attribute("wsaw:Action", operation.Action());
    xml.Attribute("message", base + "_InputMessage");
    xml.EndElement();
    xml.StartElement("wsdl:output");
    xml.Attribute("wsaw:Action", operation.ReplyAction());
    xml.Attribute("message", base + "_OutputMessage");
    xml.EndElement();
    for (const FaultDescription& fault : operation.Faults()) {
      const std::string faultName = fault.DetailName.Name() + "Fault";
      xml.StartElement("wsdl:fault");
      xml.Attribute("wsaw:Action", fault.Action);
      xml.Attribute("name", faultName);
      xml.Attribute("message", base + "_" + faultName + "_FaultMessage");
      xml.EndElement();
    }
    xml.EndElement();
  }
  xml.EndElement();

  xml.StartElement("wsdl:binding");
  xml.Attribute("name", bindingName);
  xml.Attribute("type", "tns:" + contract.Name());
  if (addressing) {
    xml.StartElement("wsp:PolicyReference");
    xml.Attribute("URI", "#" + policyId);
    xml.EndElement();
  }
  StartSoapElement(xml, soap, "binding");
  xml.Attribute("transport", tcp != nullptr ? TcpTransport : HttpTransport);
  xml.EndElement();
  for (const OperationDescription& operation : contract.Operations()) {
    xml.StartElement("wsdl:operation");
    xml.Attribute("name", operation.Name());
    StartSoapElement(xml, soap, "operation");
    xml.Attribute("soapAction", operation.Action());
    xml.Attribute("style", "document");
    xml.EndElement();
    for (const std::string_view direction : {"wsdl:input", "wsdl:output"}) {
      xml.StartElement(direction);
      StartSoapElement(xml, soap, "body");
      xml.Attribute("use", "literal");
      xml.EndElement();
      xml.EndElement();
    }
    for (const FaultDescription& fault : operation.Faults()) {
      const std::string faultName = fault.DetailName.Name() + "Fault";
      xml.StartElement("wsdl:fault");
      xml.Attribute("name", faultName);
      StartSoapElement(xml, soap, "fault");
      xml.Attribute("name", faultName);
      xml.Attribute("use", "literal");
      xml.EndElement();
      xml.EndElement();
    }
    xml.EndElement();
  }
  xml.EndElement();

  xml.StartElement("wsdl:service");
  xml.Attribute("name", serviceName);
  xml.StartElement("wsdl:port");
  xml.Attribute("name", bindingName);
  xml.Attribute("binding", "tns:" + bindingName);
  StartSoapElement(xml, soap, "address");
  xml.Attribute("location", address);
  xml.EndElement();
  if (tcp != nullptr) {
    // .NET's form of a net.tcp port: the address again as an endpoint
    // reference (no identity is published).
    xml.StartElement("wsa10:EndpointReference");
    xml.StartElement("wsa10:Address");
    xml.Text(address);
    xml.EndElement();
    xml.EndElement();
  }
  xml.EndElement();
  xml.EndElement();

  std::string document;
  XmlWriter root(document, Indent);
  root.Declaration();
  root.StartElement("wsdl:definitions");
  root.Attribute("name", serviceName);
  root.Attribute("targetNamespace", ns);
  root.NamespaceDeclaration("wsdl", WsdlNs);
  root.NamespaceDeclaration(soap11 ? "soap" : "soap12", soap11 ? Soap11BindingNs : Soap12BindingNs);
  root.NamespaceDeclaration("xsd", XsdNs);
  root.NamespaceDeclaration("wsaw", WsawNs);
  if (addressing) {
    root.NamespaceDeclaration("wsp", WspNs);
    root.NamespaceDeclaration("wsu", WsuNs);
  }
  if (tcp != nullptr) root.NamespaceDeclaration("wsa10", Wsa10Ns);
  root.NamespaceDeclaration("tns", ns);
  for (const auto& [name, prefixedNs] : schemas.DeclaredPrefixes()) root.NamespaceDeclaration(name, prefixedNs);
  root.Markup(content);
  root.EndElement();
  document += '\n';
  return document;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
