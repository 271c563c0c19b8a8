/*
 * Builds and compares SOAP fault codes, each an immutable node that may share ownership of a more
 * specific one. The factory methods go through the one checking constructor, so every link of a
 * chain they build is validated.
 */
#include "valdra/platform/servicemodel/FaultCode.h"

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Serialization::internal::XmlText;

FaultCode::FaultCode(std::string name, std::string ns, std::shared_ptr<const FaultCode> subCode)
    : name_(std::move(name)), namespace_(std::move(ns)), subCode_(std::move(subCode)) {
  // Checks the members, since the parameters have already been moved from.
  if (!XmlText::IsNcName(name_)) {
    throw ArgumentException("\"" + name_ + "\" is not an XML name for a fault code.", "name");
  }
  if (XmlText::FindInvalid(namespace_) != std::string::npos) {
    throw ArgumentException("The fault code's namespace is not valid UTF-8 XML text.", "ns");
  }
}

FaultCode FaultCode::CreateSenderFaultCode() { return FaultCode("Sender"); }

FaultCode FaultCode::CreateSenderFaultCode(std::string subCodeName, std::string subCodeNamespace) {
  // The subcode is constructed first, so a bad subCodeName throws before the outer code exists,
  // reported as argument "name".
  return FaultCode("Sender", "",
                   std::make_shared<const FaultCode>(std::move(subCodeName), std::move(subCodeNamespace)));
}

FaultCode FaultCode::CreateReceiverFaultCode() { return FaultCode("Receiver"); }

FaultCode FaultCode::CreateReceiverFaultCode(std::string subCodeName, std::string subCodeNamespace) {
  return FaultCode("Receiver", "",
                   std::make_shared<const FaultCode>(std::move(subCodeName), std::move(subCodeNamespace)));
}

bool operator==(const FaultCode& left, const FaultCode& right) noexcept {
  if (left.name_ != right.name_ || left.namespace_ != right.namespace_) return false;
  // Reached when one chain ends: Sender with subcode NotFound against plain Sender gives false,
  // two plain Senders give true. Otherwise the subcodes are compared by value, not by pointer.
  if (!left.subCode_ || !right.subCode_) return !left.subCode_ && !right.subCode_;
  return *left.subCode_ == *right.subCode_;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
