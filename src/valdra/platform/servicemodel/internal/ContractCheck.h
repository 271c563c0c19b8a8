// ContractCheck: what ServiceHostBase::Open and ChannelFactory check of a
// contract before the first call, so that a slip in a declaration shows at
// start-up, named, rather than as a fault or a 500 on the first call.
//
// RequireCarriable refuses a contract with a part no call could carry:
//   - a parameter or result whose type the serializer refuses, or a data
//     member of such a type at any depth inside one (through data
//     contracts, std::optional and collections);
//   - a fault contract whose detail is neither a data contract nor an
//     exception class (or whose detail has such a member).
// "Can this type be carried" is DataContractSerializer::IsSerializable, the
// same answer the reader goes by; this walk only adds the members of data
// contracts, so a type the serializer learns to carry passes here too.
//
// RequireFit refuses what .NET refuses when a host or client opens:
//   - a one-way operation (of the contract or of its callback contract)
//     with a result or a fault contract;
//   - a duplex contract, or one whose SessionMode is Required, on a
//     binding without sessions (HTTP);
//   - a contract whose SessionMode is NotAllowed on a binding with
//     sessions (net.tcp), and a duplex contract that does not allow them.
// The callback contract is held to RequireCarriable as well.
//
// WarnUnhandledFaults logs one warning when a dispatcher of a service whose
// contract declares fault contracts has no error handler: those faults can
// then never be sent, and clients get InternalServiceFault.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {
class ChannelDispatcher;
}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

struct ContractCheck {
  ContractCheck() = delete;

  // The logger of the host's warnings.
  static constexpr std::string_view LoggerName = "Valdra.Common.Toolkit.Platform.ServiceModel.ServiceHost";

  // RequireCarriable: InvalidOperationException naming the operation, the
  // part (parameter, result, fault contract), the data member when the
  // failing type is inside one, the type, and what to declare. A type that
  // is no interface is left to ContractDescription to refuse.
  // Runtime cost O(size of the contract's type graph).
  static void RequireCarriable(const Reflection::Type& contractType);

  // RequireFit: InvalidOperationException naming the operation or the
  // binding. `binding` is null for an in-process endpoint, which has no
  // session checks. Runtime cost O(operations).
  static void RequireFit(const Reflection::Type& contractType, const Channels::Binding* binding);

  // HasSessions: whether `binding` carries its calls in sessions (net.tcp).
  static bool HasSessions(const Channels::Binding& binding) noexcept;

  // WarnUnhandledFaults: the warning above, at most once for the service.
  static void WarnUnhandledFaults(const Reflection::Type& serviceType,
                                  const std::vector<std::shared_ptr<ChannelDispatcher>>& dispatchers);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
