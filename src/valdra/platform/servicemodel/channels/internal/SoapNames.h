// SoapNames: the namespaces and fixed texts of the SOAP envelopes.
#pragma once

#include <string>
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
  // The roles a header may be meant for that this node takes (besides none).
  static constexpr std::string_view Soap11ActorNext = "http://schemas.xmlsoap.org/soap/actor/next";
  static constexpr std::string_view Soap12RoleNext = "http://www.w3.org/2003/05/soap-envelope/role/next";
  static constexpr std::string_view Soap12RoleUltimateReceiver =
      "http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver";

  // HeaderNotUnderstood: the reason WCF gives for a header that must be
  // understood and is not, on either side of a call.
  static std::string HeaderNotUnderstood(std::string_view name, std::string_view ns) {
    return "The header '" + std::string(name) + "' from the namespace '" + std::string(ns) +
           "' was not understood by the recipient of this message, causing the message to not be processed.  This "
           "error typically indicates that the sender of this message has enabled a communication protocol that the "
           "receiver cannot process.  Please ensure that the configuration of the client's binding is consistent "
           "with the service's binding. ";
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
