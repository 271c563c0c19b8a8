// FramingFault: the faults a framing receiver sends in a Fault record before
// it closes the session, as .NET writes them: one namespace, a fault name.
#pragma once

#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class FramingFault {
 public:
  FramingFault() = delete;

  static constexpr std::string_view Namespace = "http://schemas.microsoft.com/ws/2006/05/framing/faults/";

  static constexpr std::string_view ContentTypeInvalid = "ContentTypeInvalid";
  static constexpr std::string_view ContentTypeTooLong = "ContentTypeTooLong";
  static constexpr std::string_view ConnectionDispatchFailed = "ConnectionDispatchFailed";
  static constexpr std::string_view EndpointNotFound = "EndpointNotFound";
  static constexpr std::string_view EndpointUnavailable = "EndpointUnavailable";
  static constexpr std::string_view InvalidRecordSequence = "InvalidRecordSequence";
  static constexpr std::string_view MaxMessageSizeExceeded = "MaxMessageSizeExceededFault";
  static constexpr std::string_view ServerTooBusy = "ServerTooBusy";
  static constexpr std::string_view ServiceActivationFailed = "ServiceActivationFailed";
  static constexpr std::string_view UnsupportedMode = "UnsupportedMode";
  static constexpr std::string_view UnsupportedVersion = "UnsupportedVersion";
  static constexpr std::string_view UpgradeInvalid = "UpgradeInvalid";
  static constexpr std::string_view ViaTooLong = "ViaTooLong";

  // Uri: the fault's URI, as a Fault record carries it.
  static std::string Uri(std::string_view name) { return std::string(Namespace) + std::string(name); }
  // NameOf: the fault name of a URI in the framing namespace; empty for any
  // other URI.
  static std::string_view NameOf(std::string_view uri) {
    return uri.substr(0, Namespace.size()) == Namespace ? uri.substr(Namespace.size()) : std::string_view();
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
