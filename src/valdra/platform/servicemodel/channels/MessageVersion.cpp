/*
 * Derives the namespaces, fault action and name of a version from its two enum fields, with
 * nothing stored or allocated. The views without addressing are empty, so callers can test them
 * with empty().
 */
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

#include "valdra/platform/servicemodel/channels/internal/SoapNames.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

std::string_view MessageVersion::EnvelopeNamespace() const noexcept {
  // Whatever is not Soap11 counts as SOAP 1.2, so a new EnvelopeVersion would silently get that
  // namespace.
  return envelope_ == EnvelopeVersion::Soap11 ? internal::SoapNames::Soap11Namespace
                                              : internal::SoapNames::Soap12Namespace;
}

std::string_view MessageVersion::AddressingNamespace() const noexcept {
  return addressing_ == AddressingVersion::WSAddressing10 ? internal::SoapNames::Addressing10Namespace
                                                          : std::string_view();
}

std::string_view MessageVersion::DefaultFaultAction() const noexcept {
  return addressing_ == AddressingVersion::WSAddressing10 ? internal::SoapNames::Addressing10FaultAction
                                                          : std::string_view();
}

// Testing the envelope alone suffices while each envelope is paired with one addressing version.
std::string_view MessageVersion::ToString() const noexcept {
  // The two versions there are.
  return envelope_ == EnvelopeVersion::Soap11 ? "Soap11" : "Soap12WSAddressing10";
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
