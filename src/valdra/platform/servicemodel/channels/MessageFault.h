// MessageFault: the fault a SOAP message carries: code, reason and an
// optional detail, kept as a data-contract tree.
//
// Building a fault for a reply:
//
//   MessageFault fault = MessageFault::CreateFault(
//       FaultCode::CreateSenderFaultCode(), FaultReason("order 42 not found"), detailTree);
//   Message reply = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, fault, action);
//
// Reading one from a received message:
//
//   Message received = Message::ReadFrom(xml);
//   MessageFault fault = MessageFault::CreateFault(received);
//   if (fault.HasDetail()) auto detail = fault.GetDetail<Shop::NotFoundFault>();
//
// GetDetail<T> maps the tree onto T through DataContractTraits<T> (see
// DataContractSerializer for data contracts and exception classes, and
// there); GetDetail<DataContractElement>() gives the tree itself.
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/DataContractTraits.h"
#include "valdra/platform/servicemodel/FaultCode.h"
#include "valdra/platform/servicemodel/FaultReason.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class Message;

class VALDRA_TOOLKIT_EXPORT MessageFault {
 public:
  // CreateFault: a fault without detail.
  static MessageFault CreateFault(FaultCode code, FaultReason reason);
  // CreateFault: a fault whose detail is `detail`, the root element of the
  // detail's data contract.
  static MessageFault CreateFault(FaultCode code, FaultReason reason, Serialization::DataContractElement detail);
  // CreateFault: the fault a message carries. ProtocolException when the
  // message is not a fault. Cost O(size of the detail) for the copy.
  static MessageFault CreateFault(const Message& message);

  const FaultCode& Code() const noexcept { return code_; }
  const FaultReason& Reason() const noexcept { return reason_; }
  bool HasDetail() const noexcept { return detail_.has_value(); }
  // Detail: the detail tree, or none.
  const std::optional<Serialization::DataContractElement>& Detail() const noexcept { return detail_; }

  // GetDetail: the detail as a T. SerializationException when the fault has
  // no detail, or (from the mapping) when the detail is not a T.
  template <Serialization::ReadableDataContract T>
  T GetDetail() const {
    return Serialization::DataContractTraits<T>::FromElement(RequireDetail());
  }

  friend bool operator==(const MessageFault&, const MessageFault&) = default;

 private:
  MessageFault(FaultCode code, FaultReason reason, std::optional<Serialization::DataContractElement> detail);
  const Serialization::DataContractElement& RequireDetail() const;

  FaultCode code_;
  FaultReason reason_;
  std::optional<Serialization::DataContractElement> detail_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
