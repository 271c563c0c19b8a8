// FaultCode: the code of a SOAP fault, with an optional chain of subcodes.
//
// A code in the empty namespace is one of the envelope's own codes and is
// written in whichever envelope the message uses: `Sender` is s:Client in
// SOAP 1.1 and s:Sender in SOAP 1.2, `Receiver` is s:Server and s:Receiver;
// other names ("MustUnderstand", "VersionMismatch") are written as they are.
// A code in another namespace is an application's own, usually the subcode
// of a sender or receiver code:
//
//   FaultCode::CreateSenderFaultCode()                        // s:Client / s:Sender
//   FaultCode::CreateSenderFaultCode("NotFound", "urn:shop")  // with a subcode
//
// SOAP 1.1 has no subcodes: there the first subcode, where there is one, is
// written as the faultcode, as .NET does.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT FaultCode {
 public:
  // A code `name` in namespace `ns` (empty: the envelope's own), with an
  // optional subcode. ArgumentException when `name` is not an XML name.
  explicit FaultCode(std::string name, std::string ns = {}, std::shared_ptr<const FaultCode> subCode = nullptr);

  // CreateSenderFaultCode: the fault is the sender's (a bad request).
  static FaultCode CreateSenderFaultCode();
  static FaultCode CreateSenderFaultCode(std::string subCodeName, std::string subCodeNamespace);
  // CreateReceiverFaultCode: the fault is the receiver's (it failed).
  static FaultCode CreateReceiverFaultCode();
  static FaultCode CreateReceiverFaultCode(std::string subCodeName, std::string subCodeNamespace);

  const std::string& Name() const noexcept { return name_; }
  const std::string& Namespace() const noexcept { return namespace_; }
  // SubCode: the more specific code, or null.
  const std::shared_ptr<const FaultCode>& SubCode() const noexcept { return subCode_; }

  // IsPredefinedFault: the code is one of the envelope's own.
  bool IsPredefinedFault() const noexcept { return namespace_.empty(); }
  bool IsSenderFault() const noexcept { return IsPredefinedFault() && name_ == "Sender"; }
  bool IsReceiverFault() const noexcept { return IsPredefinedFault() && name_ == "Receiver"; }

  // Equal codes have equal names, namespaces and subcode chains.
  friend VALDRA_TOOLKIT_EXPORT bool operator==(const FaultCode& left, const FaultCode& right) noexcept;

 private:
  std::string name_;
  std::string namespace_;
  std::shared_ptr<const FaultCode> subCode_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
