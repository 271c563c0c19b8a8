#include "valdra/platform/servicemodel/WsdlExporter.h"

#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/KnownTypeAttribute.h"
#include "valdra/platform/serialization/internal/ValueContracts.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Channels::AddressingVersion;
using Channels::EnvelopeVersion;
using Channels::MessageEncoding;
using Reflection::Type;
using Serialization::DataContractNames;
using Serialization::DataContractSerializer;
using Serialization::XmlQualifiedName;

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

// The schemas of the document, by target namespace, and the prefixes of
// every namespace a QName refers to.
class SchemaSet {
 public:
  explicit SchemaSet(pugi::xml_node definitions) : definitions_(definitions) {}

  // Prefix: the prefix declared on wsdl:definitions for `ns`.
  std::string Prefix(const std::string& ns) {
    if (ns == XsdNs) return "xsd";
    auto found = prefixes_.find(ns);
    if (found == prefixes_.end()) {
      const std::string prefix = "q" + std::to_string(prefixes_.size() + 1);
      definitions_.append_attribute(("xmlns:" + prefix).c_str()) = ns.c_str();
      found = prefixes_.emplace(ns, prefix).first;
    }
    return found->second;
  }

  std::string QName(const XmlQualifiedName& name) { return Prefix(name.Namespace()) + ":" + name.Name(); }

  // Schema: the xsd:schema of `ns` (made on first use, in first-use order).
  pugi::xml_node Schema(const std::string& ns) {
    auto found = schemas_.find(ns);
    if (found != schemas_.end()) return found->second;
    pugi::xml_node schema = types_.append_child("xsd:schema");
    schema.append_attribute("elementFormDefault") = "qualified";
    schema.append_attribute("targetNamespace") = ns.c_str();
    schemas_.emplace(ns, schema);
    return schema;
  }

  // Import: `from` refers to types of `ns`.
  void Import(const std::string& from, const std::string& ns) {
    if (ns == from || ns == XsdNs) return;
    if (!imports_.insert({from, ns}).second) return;
    pugi::xml_node schema = Schema(from);
    pugi::xml_node import = schema.prepend_child("xsd:import");
    import.append_attribute("namespace") = ns.c_str();
  }

  void SetTypes(pugi::xml_node types) { types_ = types; }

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
    pugi::xml_node schema = Schema(ns);
    if (ns == DataContractNames::SerializationNamespace) {
      DefineSerializationType(schema, name);
    } else if (DataContractSerializer::IsDictionary(type)) {
      DefineDictionary(schema, ns, name, type);
    } else if (IsCollection(type)) {
      DefineCollection(schema, ns, name, type);
    } else if (type.IsEnum()) {
      DefineEnum(schema, name, type);
    } else if (DataContractSerializer::IsExceptionContract(type)) {
      DefineException(schema, name);
    } else {
      DefineDataContract(schema, ns, name, type);
    }
    pugi::xml_node element = schema.append_child("xsd:element");
    element.append_attribute("name") = name.Name().c_str();
    element.append_attribute("nillable") = "true";
    element.append_attribute("type") = QName(name).c_str();
    return name;
  }

  // Member: an xsd:element for a member or part of `declared` type.
  void Member(pugi::xml_node sequence, const std::string& ownerNs, const std::string& name, const Type& declared) {
    const XmlQualifiedName type = Reference(declared);
    Import(ownerNs, type.Namespace());
    pugi::xml_node element = sequence.append_child("xsd:element");
    element.append_attribute("minOccurs") = "0";
    element.append_attribute("name") = name.c_str();
    if (IsNillable(declared)) element.append_attribute("nillable") = "true";
    element.append_attribute("type") = QName(type).c_str();
  }

 private:
  // The serializer's own simple types, as .NET's schema of its namespace
  // defines them.
  void DefineSerializationType(pugi::xml_node schema, const XmlQualifiedName& name) {
    pugi::xml_node simple = schema.append_child("xsd:simpleType");
    simple.append_attribute("name") = name.Name().c_str();
    pugi::xml_node restriction = simple.append_child("xsd:restriction");
    const auto facet = [&](const char* kind, const char* value) {
      restriction.append_child(kind).append_attribute("value") = value;
    };
    if (name.Name() == "guid") {
      restriction.append_attribute("base") = "xsd:string";
      facet("xsd:pattern", "[\\da-fA-F]{8}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{4}-[\\da-fA-F]{12}");
    } else {
      restriction.append_attribute("base") = "xsd:duration";
      facet("xsd:pattern", "\\-?P(\\d*D)?(T(\\d*H)?(\\d*M)?(\\d*(\\.\\d*)?S)?)?");
      facet("xsd:minInclusive", "-P10675199DT2H48M5.4775808S");
      facet("xsd:maxInclusive", "P10675199DT2H48M5.4775807S");
    }
  }

  // A dictionary as .NET describes one: marked IsDictionary, its items an
  // anonymous type of a required Key and Value.
  void DefineDictionary(pugi::xml_node schema, const std::string& ns, const XmlQualifiedName& name, const Type& type) {
    const DataContractSerializer::DictionaryTypes entry = DataContractSerializer::GetDictionaryTypes(type);
    pugi::xml_node complex = schema.append_child("xsd:complexType");
    complex.append_attribute("name") = name.Name().c_str();
    pugi::xml_node mark = complex.append_child("xsd:annotation").append_child("xsd:appinfo").append_child("IsDictionary");
    mark.append_attribute("xmlns") = DataContractNames::SerializationNamespace.data();
    mark.text() = "true";
    pugi::xml_node item = complex.append_child("xsd:sequence").append_child("xsd:element");
    item.append_attribute("minOccurs") = "0";
    item.append_attribute("maxOccurs") = "unbounded";
    item.append_attribute("name") = entry.ItemName.Name().c_str();
    pugi::xml_node members = item.append_child("xsd:complexType").append_child("xsd:sequence");
    for (const auto& [memberName, memberType] : {std::pair{"Key", entry.KeyType}, std::pair{"Value", entry.ValueType}}) {
      const XmlQualifiedName typeName = Reference(*memberType);
      Import(ns, typeName.Namespace());
      pugi::xml_node element = members.append_child("xsd:element");
      element.append_attribute("name") = memberName;
      if (IsNillable(*memberType)) element.append_attribute("nillable") = "true";
      element.append_attribute("type") = QName(typeName).c_str();
    }
  }

  void DefineCollection(pugi::xml_node schema, const std::string& ns, const XmlQualifiedName& name, const Type& type) {
    const Type& item = *type.GetElementType();
    const XmlQualifiedName itemName = Reference(item);
    Import(ns, itemName.Namespace());
    pugi::xml_node complex = schema.append_child("xsd:complexType");
    complex.append_attribute("name") = name.Name().c_str();
    pugi::xml_node element = complex.append_child("xsd:sequence").append_child("xsd:element");
    element.append_attribute("minOccurs") = "0";
    element.append_attribute("maxOccurs") = "unbounded";
    element.append_attribute("name") = itemName.Name().c_str();
    if (IsNillable(item)) element.append_attribute("nillable") = "true";
    element.append_attribute("type") = QName(itemName).c_str();
  }

  void DefineEnum(pugi::xml_node schema, const XmlQualifiedName& name, const Type& type) {
    pugi::xml_node simple = schema.append_child("xsd:simpleType");
    simple.append_attribute("name") = name.Name().c_str();
    pugi::xml_node restriction = simple.append_child("xsd:restriction");
    restriction.append_attribute("base") = "xsd:string";
    std::int64_t position = 0;
    for (const std::string& member : type.GetEnumNames()) {
      pugi::xml_node enumeration = restriction.append_child("xsd:enumeration");
      enumeration.append_attribute("value") = member.c_str();
      const std::int64_t value = type.GetEnumValue(member).value_or(position);
      if (value != position) {
        // .NET's annotation of a value out of sequence, which svcutil
        // turns into the enum member's explicit value.
        pugi::xml_node annotation = enumeration.append_child("xsd:annotation").append_child("xsd:appinfo");
        pugi::xml_node text = annotation.append_child("EnumerationValue");
        text.append_attribute("xmlns") = DataContractNames::SerializationNamespace.data();
        text.text() = std::to_string(value).c_str();
      }
      ++position;
    }
  }

  // An exception detail: .NET describes ISerializable types as any local
  // elements.
  void DefineException(pugi::xml_node schema, const XmlQualifiedName& name) {
    pugi::xml_node complex = schema.append_child("xsd:complexType");
    complex.append_attribute("name") = name.Name().c_str();
    pugi::xml_node any = complex.append_child("xsd:sequence").append_child("xsd:any");
    any.append_attribute("minOccurs") = "0";
    any.append_attribute("maxOccurs") = "unbounded";
    any.append_attribute("namespace") = "##local";
    any.append_attribute("processContents") = "skip";
  }

  void DefineDataContract(pugi::xml_node schema, const std::string& ns, const XmlQualifiedName& name, const Type& type) {
    pugi::xml_node complex = schema.append_child("xsd:complexType");
    complex.append_attribute("name") = name.Name().c_str();
    pugi::xml_node content = complex;
    if (const Type* base = DataContractSerializer::GetBaseContract(type)) {
      const XmlQualifiedName baseName = Reference(*base);
      Import(ns, baseName.Namespace());
      pugi::xml_node complexContent = complex.append_child("xsd:complexContent");
      complexContent.append_attribute("mixed") = "false";
      content = complexContent.append_child("xsd:extension");
      content.append_attribute("base") = QName(baseName).c_str();
    }
    pugi::xml_node sequence = content.append_child("xsd:sequence");
    for (const DataContractSerializer::DataMember& member : DataContractSerializer::GetDataMembers(type)) {
      Member(sequence, ns, member.Name, *member.MemberType);
    }
    // The known derived contracts, which nothing else here may reach.
    for (const auto& known : type.GetCustomAttributes<Serialization::KnownTypeAttribute>()) {
      for (const Type* derived : known->Types()) Reference(*derived);
    }
  }

  pugi::xml_node definitions_;
  pugi::xml_node types_;
  std::map<std::string, std::string> prefixes_;
  std::map<std::string, pugi::xml_node> schemas_;
  std::set<std::pair<std::string, std::string>> imports_;
  std::set<std::pair<std::string, std::string>> defined_;
};

void AddWrapper(SchemaSet& schemas, const std::string& ns, const std::string& name,
                const std::vector<std::pair<std::string, const Type*>>& parts) {
  pugi::xml_node element = schemas.Schema(ns).append_child("xsd:element");
  element.append_attribute("name") = name.c_str();
  pugi::xml_node sequence = element.append_child("xsd:complexType").append_child("xsd:sequence");
  for (const auto& [partName, partType] : parts) schemas.Member(sequence, ns, partName, *partType);
}

pugi::xml_node AddMessage(pugi::xml_node definitions, const std::string& name, const char* part,
                          const std::string& element) {
  pugi::xml_node message = definitions.append_child("wsdl:message");
  message.append_attribute("name") = name.c_str();
  pugi::xml_node messagePart = message.append_child("wsdl:part");
  messagePart.append_attribute("name") = part;
  messagePart.append_attribute("element") = element.c_str();
  return message;
}

}  // namespace

std::string WsdlExporter::ExportWsdl(const ServiceDescription& description, const ServiceEndpoint& endpoint,
                                     const std::string& address) {
  const ContractDescription& contract = ContractDescription::GetContract(endpoint.ContractType());
  const bool soap11 = endpoint.Version().Envelope() == EnvelopeVersion::Soap11;
  const bool addressing = endpoint.Version().Addressing() == AddressingVersion::WSAddressing10;
  const std::string& ns = contract.Namespace();
  const std::string serviceName = description.ServiceType().Name();
  const std::string bindingName = (soap11 ? "BasicHttpBinding_" : "CustomBinding_") + contract.Name();
  const char* soap = soap11 ? "soap:" : "soap12:";

  pugi::xml_document document;
  pugi::xml_node definitions = document.append_child("wsdl:definitions");
  definitions.append_attribute("name") = serviceName.c_str();
  definitions.append_attribute("targetNamespace") = ns.c_str();
  definitions.append_attribute("xmlns:wsdl") = WsdlNs;
  definitions.append_attribute(soap11 ? "xmlns:soap" : "xmlns:soap12") = soap11 ? Soap11BindingNs : Soap12BindingNs;
  definitions.append_attribute("xmlns:xsd") = XsdNs;
  definitions.append_attribute("xmlns:wsaw") = WsawNs;
  if (addressing) {
    definitions.append_attribute("xmlns:wsp") = WspNs;
    definitions.append_attribute("xmlns:wsu") = WsuNs;
  }
  definitions.append_attribute("xmlns:tns") = ns.c_str();

  const std::string policyId = bindingName + "_policy";
  if (addressing) {
    pugi::xml_node policy = definitions.append_child("wsp:Policy");
    policy.append_attribute("wsu:Id") = policyId.c_str();
    pugi::xml_node all = policy.append_child("wsp:ExactlyOne").append_child("wsp:All");
    // A binary endpoint says so as .NET does, for a client to pick the
    // binary encoder.
    if (endpoint.Binding() && endpoint.Binding()->Encoder().Encoding() == MessageEncoding::Binary) {
      all.append_child("msb:BinaryEncoding").append_attribute("xmlns:msb") = MsbNs;
    }
    all.append_child("wsaw:UsingAddressing");
  }

  SchemaSet schemas(definitions);
  schemas.SetTypes(definitions.append_child("wsdl:types"));
  schemas.Schema(ns);  // the contract's schema first

  for (const OperationDescription& operation : contract.Operations()) {
    std::vector<std::pair<std::string, const Type*>> inputs;
    for (const MessagePartDescription& part : operation.Parameters()) inputs.emplace_back(part.Name, part.PartType);
    AddWrapper(schemas, ns, operation.Name(), inputs);
    std::vector<std::pair<std::string, const Type*>> outputs;
    if (operation.ReturnType() != nullptr) outputs.emplace_back(operation.ResultName(), operation.ReturnType());
    AddWrapper(schemas, ns, operation.ResponseName(), outputs);
    for (const FaultDescription& fault : operation.Faults()) {
      schemas.Reference(*fault.DetailType);
      schemas.Import(ns, fault.DetailName.Namespace());
    }
  }

  const std::string prefix = contract.Name() + "_";
  for (const OperationDescription& operation : contract.Operations()) {
    const std::string base = prefix + operation.Name();
    AddMessage(definitions, base + "_InputMessage", "parameters", "tns:" + operation.Name());
    AddMessage(definitions, base + "_OutputMessage", "parameters", "tns:" + operation.ResponseName());
    for (const FaultDescription& fault : operation.Faults()) {
      AddMessage(definitions, base + "_" + fault.DetailName.Name() + "Fault_FaultMessage", "detail",
                 schemas.QName(fault.DetailName));
    }
  }

  pugi::xml_node portType = definitions.append_child("wsdl:portType");
  portType.append_attribute("name") = contract.Name().c_str();
  for (const OperationDescription& operation : contract.Operations()) {
    const std::string base = "tns:" + prefix + operation.Name();
    pugi::xml_node op = portType.append_child("wsdl:operation");
    op.append_attribute("name") = operation.Name().c_str();
    pugi::xml_node input = op.append_child("wsdl:input");
    input.append_attribute("wsaw:Action") = operation.Action().c_str();
    input.append_attribute("message") = (base + "_InputMessage").c_str();
    pugi::xml_node output = op.append_child("wsdl:output");
    output.append_attribute("wsaw:Action") = operation.ReplyAction().c_str();
    output.append_attribute("message") = (base + "_OutputMessage").c_str();
    for (const FaultDescription& fault : operation.Faults()) {
      const std::string faultName = fault.DetailName.Name() + "Fault";
      pugi::xml_node element = op.append_child("wsdl:fault");
      element.append_attribute("wsaw:Action") = fault.Action.c_str();
      element.append_attribute("name") = faultName.c_str();
      element.append_attribute("message") = (base + "_" + faultName + "_FaultMessage").c_str();
    }
  }

  pugi::xml_node binding = definitions.append_child("wsdl:binding");
  binding.append_attribute("name") = bindingName.c_str();
  binding.append_attribute("type") = ("tns:" + contract.Name()).c_str();
  if (addressing) binding.append_child("wsp:PolicyReference").append_attribute("URI") = ("#" + policyId).c_str();
  pugi::xml_node soapBinding = binding.append_child((std::string(soap) + "binding").c_str());
  soapBinding.append_attribute("transport") = HttpTransport;
  for (const OperationDescription& operation : contract.Operations()) {
    pugi::xml_node op = binding.append_child("wsdl:operation");
    op.append_attribute("name") = operation.Name().c_str();
    pugi::xml_node soapOperation = op.append_child((std::string(soap) + "operation").c_str());
    soapOperation.append_attribute("soapAction") = operation.Action().c_str();
    soapOperation.append_attribute("style") = "document";
    op.append_child("wsdl:input").append_child((std::string(soap) + "body").c_str()).append_attribute("use") =
        "literal";
    op.append_child("wsdl:output").append_child((std::string(soap) + "body").c_str()).append_attribute("use") =
        "literal";
    for (const FaultDescription& fault : operation.Faults()) {
      const std::string faultName = fault.DetailName.Name() + "Fault";
      pugi::xml_node element = op.append_child("wsdl:fault");
      element.append_attribute("name") = faultName.c_str();
      pugi::xml_node soapFault = element.append_child((std::string(soap) + "fault").c_str());
      soapFault.append_attribute("name") = faultName.c_str();
      soapFault.append_attribute("use") = "literal";
    }
  }

  pugi::xml_node service = definitions.append_child("wsdl:service");
  service.append_attribute("name") = serviceName.c_str();
  pugi::xml_node port = service.append_child("wsdl:port");
  port.append_attribute("name") = bindingName.c_str();
  port.append_attribute("binding") = ("tns:" + bindingName).c_str();
  port.append_child((std::string(soap) + "address").c_str()).append_attribute("location") = address.c_str();

  std::ostringstream out;
  document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + out.str();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
