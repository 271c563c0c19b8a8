// WsdlExporter: the WSDL 1.1 document of a service endpoint, in the form a
// .NET service publishes as its single-file WSDL (?singleWsdl), which .NET's
// and Mono's svcutil turn into a client.
//
//   std::string wsdl = WsdlExporter::ExportWsdl(host.Description(), endpoint, "http://127.0.0.1:8080/shop");
//
// What it holds, for contract C (name and namespace NS from
// ServiceContractAttribute) of service class S:
//   wsdl:types      one inline xsd:schema per namespace: NS with the wrapper
//                   element of each request and response (document/literal
//                   wrapped: <Get> with <id>, <GetResponse> with
//                   <GetResult>), then every data contract, enum and
//                   collection reachable from the parameters, results and
//                   fault details, in its own data-contract namespace (base
//                   classes as complexContent extensions, members in the
//                   order the serializer writes them, enums as string
//                   restrictions, ArrayOfX sequences), with a global element
//                   per type as .NET declares it;
//   wsdl:message    C_Op_InputMessage, C_Op_OutputMessage and one
//                   C_Op_DetailFault_FaultMessage per fault contract;
//   wsdl:portType   C, with wsaw:Action on input, output and each wsdl:fault;
//   wsdl:binding    BasicHttpBinding_C (SOAP 1.1, soapAction per operation)
//                   for MessageVersion::Soap11, or CustomBinding_C (SOAP 1.2)
//                   with a WS-Policy asserting wsaw:UsingAddressing for
//                   Soap12WSAddressing10, or, for a NetTcpBinding endpoint,
//                   NetTcpBinding_C (SOAP 1.2 over the TCP SOAP transport)
//                   with a policy asserting msb:BinaryEncoding, for
//                   Transport security sp:TransportBinding with an
//                   msf:SslTransportSecurity token (Basic256, Strict
//                   layout), then wsaw:UsingAddressing;
//   wsdl:service    S, one port at `address`; a net.tcp port also carries
//                   the address as a wsa10:EndpointReference.
// The address is published as given (the transport passes the URL a
// client reaches); it is escaped as attribute text.
//
// Errors: SerializationException for a parameter, result or detail type the
// serializer cannot write. Runtime cost O(operations + reachable types).
// Subclasses of data contracts are not listed (there is no known-type
// declaration); a client reads them as their base contract.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/servicemodel/ServiceDescription.h"
#include "valdra/platform/servicemodel/ServiceEndpoint.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT WsdlExporter {
 public:
  WsdlExporter() = delete;

  // ExportWsdl: the WSDL document text (UTF-8, with an XML declaration) of
  // `endpoint` of the service `description`, published at `address`.
  static std::string ExportWsdl(const ServiceDescription& description, const ServiceEndpoint& endpoint,
                                const std::string& address);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
