// ExceptionDataContract: an exception in the form .NET serialises it as a
// fault detail.
//
// A .NET exception is ISerializable: DataContractSerializer writes the
// entries of its GetObjectData, each unqualified (xmlns="") and, being
// declared as object, with its type:
//
//   <OtherError xmlns="http://schemas.datacontract.org/2004/07/Shop"
//       xmlns:i="http://www.w3.org/2001/XMLSchema-instance"
//       xmlns:x="http://www.w3.org/2001/XMLSchema">
//     <ClassName i:type="x:string" xmlns="">Shop.OtherError</ClassName>
//     <Message i:type="x:string" xmlns="">not found</Message>
//     <Data i:nil="true" xmlns=""/>
//     <InnerException i:nil="true" xmlns=""/>
//     <HelpURL i:nil="true" xmlns=""/>
//     <StackTraceString i:nil="true" xmlns=""/>
//     <RemoteStackTraceString i:nil="true" xmlns=""/>
//     <RemoteStackIndex i:type="x:int" xmlns="">0</RemoteStackIndex>
//     <ExceptionMethod i:nil="true" xmlns=""/>
//     <HResult i:type="x:int" xmlns="">-2146233088</HResult>
//     <Source i:nil="true" xmlns=""/>
//   </OtherError>
//
// (one line on the wire). The root is the exception type's data-contract
// name (DataContractNames::ForTypeFullName of ClassName). A .NET or Mono
// reader with an exception class of that full name and the usual
// serialisation constructor rebuilds an exception of that type with its
// message; the serialisation constructor requires every entry above except
// Data. This is the detail of a declared fault whose detail type is the
// exception type itself: a fresh exception carrying the error's message.
//
// Data and InnerException are always written nil, and ignored when read:
// a fault's exception detail carries neither, and an inner exception would
// need type information a peer cannot be assumed to know.
//
//   ExceptionDataContract detail("Shop.OtherError", "not found");
//   MessageFault fault = MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(),
//                                                  FaultReason("not found"), detail.ToElement());
//   auto read = fault.GetDetail<ExceptionDataContract>();   // read.ClassName() == "Shop.OtherError"
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#include <optional>
#include <string>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/DataContractTraits.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT ExceptionDataContract {
 public:
  // The HRESULT of System.Exception (COR_E_EXCEPTION), which .NET exceptions
  // derived from it keep unless they set their own.
  static constexpr std::int32_t DefaultHResult = -2146233088;

  // An exception of the type with dotted full name `className` (say
  // "Shop.OtherError") carrying `message`, and nothing else. Throws
  // ArgumentException when the class name gives no data-contract name.
  ExceptionDataContract(std::string className, std::optional<std::string> message);

  const std::string& ClassName() const noexcept { return className_; }
  const std::optional<std::string>& Message() const noexcept { return message_; }
  const std::optional<std::string>& HelpURL() const noexcept { return helpUrl_; }
  const std::optional<std::string>& StackTraceString() const noexcept { return stackTraceString_; }
  const std::optional<std::string>& RemoteStackTraceString() const noexcept { return remoteStackTraceString_; }
  std::int32_t RemoteStackIndex() const noexcept { return remoteStackIndex_; }
  const std::optional<std::string>& ExceptionMethod() const noexcept { return exceptionMethod_; }
  std::int32_t HResult() const noexcept { return hResult_; }
  const std::optional<std::string>& Source() const noexcept { return source_; }

  void SetHelpURL(std::optional<std::string> value) { helpUrl_ = std::move(value); }
  void SetStackTraceString(std::optional<std::string> value) { stackTraceString_ = std::move(value); }
  void SetRemoteStackTraceString(std::optional<std::string> value) { remoteStackTraceString_ = std::move(value); }
  void SetRemoteStackIndex(std::int32_t value) noexcept { remoteStackIndex_ = value; }
  void SetExceptionMethod(std::optional<std::string> value) { exceptionMethod_ = std::move(value); }
  void SetHResult(std::int32_t value) noexcept { hResult_ = value; }
  void SetSource(std::optional<std::string> value) { source_ = std::move(value); }

  // ContractName: the root element's name and namespace.
  XmlQualifiedName ContractName() const;

  // ToElement: the tree shown above. Cost O(n).
  DataContractElement ToElement() const;
  // FromElement: the exception of such a tree, whatever its root name (the
  // exception's type is named by ClassName). SerializationException when a
  // required entry is missing, ClassName is nil or names no type, or
  // RemoteStackIndex or HResult is not a 32-bit integer. Cost O(n).
  static ExceptionDataContract FromElement(const DataContractElement& element);

  friend bool operator==(const ExceptionDataContract&, const ExceptionDataContract&) = default;

 private:
  std::string className_;
  std::optional<std::string> message_;
  std::optional<std::string> helpUrl_;
  std::optional<std::string> stackTraceString_;
  std::optional<std::string> remoteStackTraceString_;
  std::int32_t remoteStackIndex_ = 0;
  std::optional<std::string> exceptionMethod_;
  std::int32_t hResult_ = DefaultHResult;
  std::optional<std::string> source_;
};

template <>
struct DataContractTraits<ExceptionDataContract> {
  static ExceptionDataContract FromElement(const DataContractElement& element) {
    return ExceptionDataContract::FromElement(element);
  }
  static DataContractElement ToElement(const ExceptionDataContract& value) { return value.ToElement(); }
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
