// MessageVersion: the SOAP envelope and WS-Addressing versions of a message.
//
//   MessageVersion::Soap11                SOAP 1.1, no addressing headers
//   MessageVersion::Soap12WSAddressing10  SOAP 1.2 with WS-Addressing 1.0
//
// A SOAP 1.1 message carries its action outside the envelope (a transport
// sends it as the SOAPAction HTTP header), so Message keeps the action in
// Headers() but writes no Action header; this is also what a .NET peer with
// a basic HTTP binding sends and expects. With WS-Addressing 1.0 the action
// is an a:Action header, and a fault without an action of its own takes
// DefaultFaultAction().
#pragma once

#include "valdra/ToolkitExport.h"

#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

enum class EnvelopeVersion { Soap11, Soap12 };
enum class AddressingVersion { None, WSAddressing10 };

class VALDRA_TOOLKIT_EXPORT MessageVersion {
 public:
  static const MessageVersion Soap11;
  static const MessageVersion Soap12WSAddressing10;

  constexpr EnvelopeVersion Envelope() const noexcept { return envelope_; }
  constexpr AddressingVersion Addressing() const noexcept { return addressing_; }

  // EnvelopeNamespace: "http://schemas.xmlsoap.org/soap/envelope/" (SOAP 1.1)
  // or "http://www.w3.org/2003/05/soap-envelope" (SOAP 1.2).
  std::string_view EnvelopeNamespace() const noexcept;
  // AddressingNamespace: "http://www.w3.org/2005/08/addressing", or empty
  // without addressing.
  std::string_view AddressingNamespace() const noexcept;
  // DefaultFaultAction: "http://www.w3.org/2005/08/addressing/soap/fault"
  // with WS-Addressing 1.0, empty without addressing.
  std::string_view DefaultFaultAction() const noexcept;
  // ToString: "Soap11" or "Soap12WSAddressing10".
  std::string_view ToString() const noexcept;

  friend constexpr bool operator==(const MessageVersion&, const MessageVersion&) = default;

 private:
  constexpr MessageVersion(EnvelopeVersion envelope, AddressingVersion addressing) noexcept
      : envelope_(envelope), addressing_(addressing) {}

  EnvelopeVersion envelope_;
  AddressingVersion addressing_;
};

inline constexpr MessageVersion MessageVersion::Soap11{EnvelopeVersion::Soap11, AddressingVersion::None};
inline constexpr MessageVersion MessageVersion::Soap12WSAddressing10{EnvelopeVersion::Soap12,
                                                                     AddressingVersion::WSAddressing10};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
