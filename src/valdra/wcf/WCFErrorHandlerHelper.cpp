/*
 * Finds the fault that a service contract declares for an exception and builds the reply message
 * from it. The operation's name is read from the exception's stack-trace text and compared with
 * the methods of the service type's interfaces. A marked detail class is looked for first, then a
 * contract that names the exception's own type; the first hit supplies the detail object, which is
 * wrapped in a generic fault exception and turned into a message. If neither search succeeds, a
 * separate pass over the same contracts words the reason. No state is kept between calls.
 */
#include "valdra/wcf/WCFErrorHandlerHelper.h"

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace Valdra::Common::Toolkit::WCF {

using Platform::Exception;
using Platform::Reflection::Activator;
using Platform::Reflection::MethodInfo;
using Platform::Reflection::Object;
using Platform::Reflection::Type;
using Platform::ServiceModel::FaultContractAttribute;
using Platform::ServiceModel::FaultException;
using Platform::ServiceModel::Channels::Message;
using Platform::ServiceModel::Channels::MessageVersion;

void WCFErrorHandlerHelper::PromoteException(const Type& serviceType, const Exception& error,
                                             const MessageVersion& version, std::optional<Message>& fault) {
  std::string reason;
  PromoteException(serviceType, error, version, fault, reason);
}

void WCFErrorHandlerHelper::PromoteException(const Type& serviceType, const Exception& error,
                                             const MessageVersion& version, std::optional<Message>& fault,
                                             std::string& unpromotedReason) {
  // Cleared before any return, so text from an earlier call cannot be taken for the outcome of
  // this one.
  unpromotedReason.clear();
  // Typed faults pass through untouched.
  if (error.GetType().IsGenericType() && dynamic_cast<const FaultException<>*>(&error) != nullptr) return;

  Object detail;
  if (const Type* detailType = FindFaultDetailType(serviceType, error)) {
    // Construction of the detail stands outside the try block below, so a missing or throwing
    // constructor reaches the caller instead of becoming a reason text.
    detail = Activator::CreateInstance(*detailType, {error});
  } else if (IsDeclaredFault(serviceType, error)) {
    detail = Activator::CreateInstance(error.GetType(), {error.Message()});
  } else {
    unpromotedReason = UnpromotedReason(serviceType, error);
    return;
  }

  try {
    // The generic argument is the detail's run-time type, known only now, so the closed fault type
    // has to be made through reflection and then used through its non-generic base.
    const Type& faultType = Type::OfGenericDefinition<FaultException>().MakeGenericType(detail.GetType());
    const Object faultException = Activator::CreateInstance(faultType, {detail, error.Message()});
    const FaultException<>& typedFault = faultException.As<FaultException<>>();
    Message message = Message::CreateMessage(version, typedFault.CreateMessageFault(), typedFault.Action());
    // Assigned only once the message is complete, so a failure in any step above leaves the
    // caller's fault as it was.
    fault = std::move(message);
  } catch (const std::exception& failure) {
    // A fault message that cannot be built leaves the reply as it was.
    unpromotedReason = "its typed fault with the detail '" + detail.GetType().FullName() +
                       "' could not be built: " + failure.what();
  } catch (...) {
    unpromotedReason = "its typed fault with the detail '" + detail.GetType().FullName() + "' could not be built.";
  }
}

// Called after both searches have failed, and checks from the general to the specific: no usable
// name, then a name that matches a contract method but has no fitting fault, then a name that
// matches no method.
std::string WCFErrorHandlerHelper::UnpromotedReason(const Type& serviceType, const Exception& error) {
  const std::string name = GetOperationName(error);
  if (name.empty()) {
    if (!error.StackTrace() || error.StackTrace()->empty()) {
      return "it has no stack-trace text naming where it was raised (made by Activator, or not a "
             "Platform::Exception), so it names no operation";
    }
    return "its raising site names no operation (no member function of a class): '" + *error.StackTrace() + "'";
  }
  for (const Type* contract : serviceType.GetInterfaces()) {
    for (const MethodInfo* method : contract->GetMethods()) {
      if (method->Name() == name) {
        return "the operation '" + name + "' declares no fault contract for '" + error.GetType().FullName() +
               "' (a WCFExceptionFaultBase detail marked WCFExceptionTypeAttribute::Of<" + error.GetType().FullName() +
               ">(), or that exception type itself)";
      }
    }
  }
  return "it was raised in '" + name + "', which is no operation of the contracts of '" + serviceType.FullName() +
         "': only an exception the operation raises itself is promoted, not one raised in a function it calls";
}

void WCFErrorHandlerHelper::PromoteException(const Exception& error, const MessageVersion& version,
                                             std::optional<Message>& fault, Platform::SourceLocation caller) {
  // The default argument in the declaration captures the call site, so this looks up the class of
  // the function that called, not this one.
  const Type* serviceType = Type::DeclaringTypeOf(caller);
  if (serviceType == nullptr) {
    throw Platform::InvalidOperationException(
        std::string("The class of the calling function '") + caller.FunctionName() +
        "' is not known; pass the service type to PromoteException.");
  }
  PromoteException(*serviceType, error, version, fault);
}

const Type* WCFErrorHandlerHelper::FindFaultDetailType(const Type& serviceType, const Exception& error) {
  // Fetched before the name is checked, so an error from reading the interfaces reaches the caller
  // even for an exception that names no operation.
  const std::vector<const Type*>& interfaces = serviceType.GetInterfaces();
  const std::string name = GetOperationName(error);
  if (name.empty()) return nullptr;
  const Type& faultBase = Type::Of<WCFExceptionFaultBase>();
  const Type& errorType = error.GetType();
  for (const Type* contract : interfaces) {
    for (const MethodInfo* method : contract->GetMethods()) {
      if (method->Name() != name) continue;
      for (const auto& faultContract : GetFaultContracts(*method)) {
        const Type& detailType = faultContract->DetailType();
        if (!detailType.IsSubclassOf(faultBase)) continue;
        for (const auto& mark : detailType.GetCustomAttributes<WCFExceptionTypeAttribute>()) {
          // Compares descriptor addresses, so only the exact type matches: a mark for a base
          // exception does not catch a class derived from it. Among several matches, the first in
          // interface, method and contract order wins.
          if (&mark->ExType() == &errorType) return &detailType;
        }
      }
    }
  }
  return nullptr;
}

bool WCFErrorHandlerHelper::IsDeclaredFault(const Type& serviceType, const Exception& error) {
  const std::vector<const Type*>& interfaces = serviceType.GetInterfaces();
  const std::string name = GetOperationName(error);
  if (name.empty()) return false;
  for (const Type* contract : interfaces) {
    for (const MethodInfo* method : contract->GetMethods()) {
      // Returns at the first method of that name, whatever the result, so later overloads are not
      // consulted here, unlike in the search for marked details.
      if (method->Name() == name) return FindError(GetFaultContracts(*method), error);
    }
  }
  return false;
}

std::string WCFErrorHandlerHelper::GetOperationName(const Exception& error) {
  const std::string& text = error.StackTrace() ? *error.StackTrace() : std::string();
  const std::size_t position = text.find(OperationNameMarker);
  // A marker at position 0 has no class in front of it and counts as no operation.
  if (position == std::string::npos || position == 0) return {};
  // For "   at Shop.ShopService::Get(int)" the marker is at 22, the skip of 2 starts the rest at
  // 24, and cutting at '(' leaves "Get". Without a '(' the whole rest is the name.
  const std::string_view rest = std::string_view(text).substr(std::min(text.size(), position + OperationNameSkip.size()));
  return std::string(rest.substr(0, rest.find('(')));
}

WCFErrorHandlerHelper::FaultContracts WCFErrorHandlerHelper::GetFaultContracts(const MethodInfo& method) {
  return method.GetCustomAttributes<FaultContractAttribute>();
}

bool WCFErrorHandlerHelper::FindError(const FaultContracts& faultAttributes, const Exception& error) {
  const Type& errorType = error.GetType();
  for (const auto& faultContract : faultAttributes) {
    // Again identity of the descriptor, so a contract declared for a base class of the exception
    // does not count.
    if (&faultContract->DetailType() == &errorType) return true;
  }
  return false;
}

}  // namespace Valdra::Common::Toolkit::WCF
