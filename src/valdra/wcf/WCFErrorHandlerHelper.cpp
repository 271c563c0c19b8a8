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
  // Typed faults pass through untouched.
  if (error.GetType().IsGenericType() && dynamic_cast<const FaultException<>*>(&error) != nullptr) return;

  Object detail;
  if (const Type* detailType = FindFaultDetailType(serviceType, error)) {
    detail = Activator::CreateInstance(*detailType, {error});
  } else if (IsDeclaredFault(serviceType, error)) {
    detail = Activator::CreateInstance(error.GetType(), {error.Message()});
  } else {
    return;
  }

  try {
    const Type& faultType = Type::OfGenericDefinition<FaultException>().MakeGenericType(detail.GetType());
    const Object faultException = Activator::CreateInstance(faultType, {detail, error.Message()});
    const FaultException<>& typedFault = faultException.As<FaultException<>>();
    Message message = Message::CreateMessage(version, typedFault.CreateMessageFault(), typedFault.Action());
    fault = std::move(message);
  } catch (...) {
    // A fault message that cannot be built leaves the reply as it was.
  }
}

void WCFErrorHandlerHelper::PromoteException(const Exception& error, const MessageVersion& version,
                                             std::optional<Message>& fault, Platform::SourceLocation caller) {
  const Type* serviceType = Type::DeclaringTypeOf(caller);
  if (serviceType == nullptr) {
    throw Platform::InvalidOperationException(
        std::string("The class of the calling function '") + caller.FunctionName() +
        "' is not known; pass the service type to PromoteException.");
  }
  PromoteException(*serviceType, error, version, fault);
}

const Type* WCFErrorHandlerHelper::FindFaultDetailType(const Type& serviceType, const Exception& error) {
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
      if (method->Name() == name) return FindError(GetFaultContracts(*method), error);
    }
  }
  return false;
}

std::string WCFErrorHandlerHelper::GetOperationName(const Exception& error) {
  const std::string& text = error.StackTrace() ? *error.StackTrace() : std::string();
  const std::size_t position = text.find(OperationNameMarker);
  if (position == std::string::npos || position == 0) return {};
  const std::string rest = text.substr(std::min(text.size(), position + OperationNameSkip.size()));
  return rest.substr(0, rest.find('('));
}

WCFErrorHandlerHelper::FaultContracts WCFErrorHandlerHelper::GetFaultContracts(const MethodInfo& method) {
  return method.GetCustomAttributes<FaultContractAttribute>();
}

bool WCFErrorHandlerHelper::FindError(const FaultContracts& faultAttributes, const Exception& error) {
  const Type& errorType = error.GetType();
  for (const auto& faultContract : faultAttributes) {
    if (&faultContract->DetailType() == &errorType) return true;
  }
  return false;
}

}  // namespace Valdra::Common::Toolkit::WCF
