// OperationContractAttribute: what an operation declares beyond its
// signature, as .NET's [OperationContract(IsOneWay = true)]. Attached to a
// method in the contract's type declaration:
//
//   VALDRA_TYPE_DECLARATION(Plant::IAlarmCallback, type) {
//     type.Interface()
//         .Method("OnAlarm", &Plant::IAlarmCallback::OnAlarm, FaultContractAttribute::Of<Plant::PumpFault>())
//         .Method("OnNotice", &Plant::IAlarmCallback::OnNotice, OperationContractAttribute::OneWay());
//   }
//
// A one-way operation is sent without a MessageID and gets no reply: the
// caller returns once the message is written, and the receiver answers
// nothing, not even a fault (its error handlers still see the exception).
// It must return nothing and declare no fault contract: a host or client
// refuses it otherwise when it opens, as .NET does.
#pragma once

#include "valdra/ToolkitExport.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT OperationContractAttribute {
 public:
  OperationContractAttribute() = default;

  // OneWay: the attribute of a one-way operation.
  static OperationContractAttribute OneWay() noexcept { return OperationContractAttribute().WithIsOneWay(true); }

  bool IsOneWay() const noexcept { return isOneWay_; }
  OperationContractAttribute WithIsOneWay(bool isOneWay) const noexcept {
    OperationContractAttribute copy = *this;
    copy.isOneWay_ = isOneWay;
    return copy;
  }

 private:
  bool isOneWay_ = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
