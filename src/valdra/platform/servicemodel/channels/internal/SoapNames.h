// SoapNames: the namespaces and fixed texts of the SOAP envelopes.
#pragma once

#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class SoapNames {
 public:
  SoapNames() = delete;

  static constexpr std::string_view Soap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
  static constexpr std::string_view Soap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
  static constexpr std::string_view Addressing10Namespace = "http://www.w3.org/2005/08/addressing";
  static constexpr std::string_view Addressing10FaultAction = "http://www.w3.org/2005/08/addressing/soap/fault";
  // Where .NET and Mono put the Action of a message without addressing in
  // their traces (and Mono on the wire); read, never written.
  static constexpr std::string_view AddressingNoneNamespace = "http://schemas.microsoft.com/ws/2005/05/addressing/none";
  static constexpr std::string_view XmlNamespace = "http://www.w3.org/XML/1998/namespace";
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
