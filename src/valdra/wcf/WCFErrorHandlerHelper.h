// WCFErrorHandlerHelper: turns an exception that escaped a service
// operation into the typed fault its contract declares.
//
//   std::optional<Message> fault;
//   WCFErrorHandlerHelper::PromoteException(Type::Of<Shop::ShopService>(), error,
//                                           MessageVersion::Soap12WSAddressing10, fault);
//   // fault: a FaultException<Shop::NotFoundFault> message, or untouched
//
// PromoteException(serviceType, error, version, fault):
//   1. a typed fault exception (a FaultException<T>) passes through: fault
//      untouched, nothing searched;
//   2. the operation's name is cut out of error's stack-trace text (below);
//      the methods of that name on every interface of serviceType are
//      searched, every overload, for a fault contract whose DetailType is a
//      strict subclass of WCFExceptionFaultBase marked with a
//      WCFExceptionTypeAttribute whose ExType is exactly error's run-time
//      type; found: the detail is that class built from error;
//   3. otherwise, when the first method of that name declares a fault
//      contract whose DetailType is exactly error's run-time type, the detail
//      is a new exception of that type carrying error's message only;
//      otherwise fault is left untouched;
//   4. FaultException<detail's type> is built with (detail, error's
//      message as reason) and fault becomes the message of its message fault
//      and action in `version`. Every failure of this step is swallowed
//      and leaves fault untouched; fault is assigned as the very last step.
// Failures of the searches and of the detail's construction in 2 and 3 (an
// undeclared service type, a detail class without a constructor from the
// exception, ...) reach the caller.
//
// The operation's name. An exception's stack-trace text names the function
// that raised it: "   at Shop.ShopService::Get(int) in shop_service.cpp:line 42"
// (the dotted class, "::", the function's own name, its parameters). The
// name is the text behind the first OperationNameMarker, skipping
// OperationNameSkip, up to the first '(' (or to the end); a lambda inside an
// operation names the operation, and template arguments are gone. A text
// without the marker or with it at the very start - and an exception without
// stack-trace text, such as one made by Activator - gives the empty name,
// which matches no operation, so such an exception is never promoted. The
// raising site is recorded when the exception is constructed (see
// Platform::Exception), so this holds in optimised and stripped builds.
// The operation must raise the exception itself: one raised by a helper it
// calls names the helper.
//
// Stateless; every function may be called from any thread.
//
// This header declares the helper only: the descriptor, message and
// message-version classes it takes by reference are declared ahead, so an
// error handler that includes it does not parse the reflection and message
// layers. A caller includes what it passes (Type.h, Message.h,
// MessageVersion.h); an error handler has them already.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/Exception.h"
#include "valdra/platform/SourceLocation.h"

namespace Valdra::Common::Toolkit::Platform {
namespace Reflection {
class MethodInfo;
class Type;
}  // namespace Reflection
namespace ServiceModel {
class FaultContractAttribute;
namespace Channels {
class Message;
class MessageVersion;
}  // namespace Channels
}  // namespace ServiceModel
}  // namespace Valdra::Common::Toolkit::Platform

namespace Valdra::Common::Toolkit::WCF {

namespace internal {
struct WCFErrorHandlerHelperAccess;
}  // namespace internal

class VALDRA_TOOLKIT_EXPORT WCFErrorHandlerHelper {
 public:
  WCFErrorHandlerHelper() = delete;

  // The marker whose first occurrence precedes the operation's name in a
  // stack-trace text, and the text whose length is skipped there.
  static constexpr std::string_view OperationNameMarker = "::";
  static constexpr std::string_view OperationNameSkip = "::";

  // PromoteException: as described above. Runtime cost O(interfaces x
  // methods x fault contracts) for the search, plus the detail's
  // construction and the message's.
  static void PromoteException(const Platform::Reflection::Type& serviceType, const Platform::Exception& error,
                               const Platform::ServiceModel::Channels::MessageVersion& version,
                               std::optional<Platform::ServiceModel::Channels::Message>& fault);
  // PromoteException: the same with the service type taken from the
  // calling function: the declared class that declares it
  // (Type::DeclaringTypeOf). InvalidOperationException when the caller is
  // no member of a declared class (or the compiler records bare function
  // names, as clang 14 does); use the overload with the service type there.
  static void PromoteException(const Platform::Exception& error,
                               const Platform::ServiceModel::Channels::MessageVersion& version,
                               std::optional<Platform::ServiceModel::Channels::Message>& fault,
                               Platform::SourceLocation caller = Platform::SourceLocation::Current());
  // PromoteException: the first overload, saying why when `error` is left
  // unpromoted: `unpromotedReason` is then one clause (the raising site
  // names no operation; the function it names is no operation of the
  // contracts; the operation declares no fault for the exception's type;
  // the typed fault could not be built), and empty when `error` was
  // promoted or is a typed fault passing through. Same rules, same errors.
  static void PromoteException(const Platform::Reflection::Type& serviceType, const Platform::Exception& error,
                               const Platform::ServiceModel::Channels::MessageVersion& version,
                               std::optional<Platform::ServiceModel::Channels::Message>& fault,
                               std::string& unpromotedReason);

 private:
  friend struct internal::WCFErrorHandlerHelperAccess;

  using FaultContracts = std::vector<std::shared_ptr<const Platform::ServiceModel::FaultContractAttribute>>;

  static const Platform::Reflection::Type* FindFaultDetailType(const Platform::Reflection::Type& serviceType,
                                                               const Platform::Exception& error);
  static bool IsDeclaredFault(const Platform::Reflection::Type& serviceType, const Platform::Exception& error);
  static std::string GetOperationName(const Platform::Exception& error);
  static std::string UnpromotedReason(const Platform::Reflection::Type& serviceType, const Platform::Exception& error);
  static FaultContracts GetFaultContracts(const Platform::Reflection::MethodInfo& method);
  static bool FindError(const FaultContracts& faultAttributes, const Platform::Exception& error);
};

}  // namespace Valdra::Common::Toolkit::WCF
