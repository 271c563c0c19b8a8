/*
 * Connects error handling to a service host and then serves each failing call. While the host is
 * being set up, the description is checked for fault details that cannot be matched, the service
 * type is stored, and this object is added to the host's dispatchers. After that, one callback
 * tries to build a typed fault through WCFErrorHandlerHelper and another writes the log record.
 * Both run on the same object, and the stored service type is the only state it holds, so it has
 * to be set before calls arrive.
 */
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"

#include <set>

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceDescription.h"
#include "valdra/platform/servicemodel/ServiceEndpoint.h"
#include "valdra/platform/servicemodel/ServiceHostBase.h"
#include "valdra/wcf/WCFErrorHandlerHelper.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace Valdra::Common::Toolkit::WCF {

using namespace Platform::ServiceModel;
using namespace Platform::ServiceModel::Channels;
using Platform::Reflection::MethodInfo;
using Platform::Reflection::Type;

WCFErrorHandlerBehaviorAttribute::~WCFErrorHandlerBehaviorAttribute() = default;

// Only logs: a detail without a mark produces a warning and does not stop the host from opening.
// The host argument is not used.
void WCFErrorHandlerBehaviorAttribute::Validate(const ServiceDescription& description, ServiceHostBase&) {
  // A detail class that names no exception type is never promoted to: say
  // so once per class, at start-up, rather than by silence at every call.
  const Type& faultBase = Type::Of<WCFExceptionFaultBase>();
  // Keyed by the descriptor's address and local to this call, so validating a second host warns
  // again.
  std::set<const Type*> warned;
  for (const auto& endpoint : description.Endpoints()) {
    // The contract itself comes first and its interfaces follow, so operations it inherits are
    // checked too.
    std::vector<const Type*> contracts{&endpoint->ContractType()};
    for (const Type* inherited : endpoint->ContractType().GetInterfaces()) contracts.push_back(inherited);
    for (const Type* contract : contracts) {
      for (const MethodInfo* method : contract->GetMethods()) {
        for (const auto& faultContract : method->GetCustomAttributes<FaultContractAttribute>()) {
          const Type& detail = faultContract->DetailType();
          // The insertion has to stay last: it runs only for a detail that deserves a warning, and
          // it fails for one already recorded. If two operations declare the same unmarked detail,
          // the first is named in the log and the second is skipped.
          if (!detail.IsSubclassOf(faultBase) || detail.IsDefined(Type::Of<WCFExceptionTypeAttribute>()) ||
              !warned.insert(&detail).second) {
            continue;
          }
          Log::ValdraLogger::WriteLog("The fault detail '" + detail.FullName() + "' of the operation '" +
                                          method->Name() + "' of '" + contract->FullName() +
                                          "' derives from WCFExceptionFaultBase but has no WCFExceptionTypeAttribute: "
                                          "no exception is ever promoted to it. Mark it with "
                                          "WCFExceptionTypeAttribute::Of<TheException>().",
                                      Log::LogLevel::Warning);
        }
      }
    }
  }
}

void WCFErrorHandlerBehaviorAttribute::AddBindingParameters(const ServiceDescription&, ServiceHostBase&,
                                                            const std::vector<std::shared_ptr<ServiceEndpoint>>&,
                                                            BindingParameterCollection&) {}

void WCFErrorHandlerBehaviorAttribute::ApplyDispatchBehavior(const ServiceDescription& description,
                                                             ServiceHostBase& serviceHostBase) {
  // Replaces the type given to the constructor, and does so before the handler is registered,
  // because fault promotion reads it without a lock.
  SetServiceType(description.ServiceType());
  // Every dispatcher gets the same pointer, so this one object handles the errors of all of them
  // and must live as long as they use it.
  for (const auto& dispatcher : serviceHostBase.ChannelDispatchers()) dispatcher->ErrorHandlers().push_back(this);
}

bool WCFErrorHandlerBehaviorAttribute::HandleError(const Platform::Exception& error) {
  // A caller's protocol error says nothing is wrong with the service: a
  // warning, so that a peer sending bad requests cannot fill the error log.
  const bool callers = ChannelDispatcher::IsRequestError(error);
  const std::string_view message = callers ? RequestErrorMessage : HandleErrorMessage;
  const Log::LogLevel level = callers ? Log::LogLevel::Warning : Log::LogLevel::Error;
  // A call from a verified client certificate names it: who made the
  // failing call matters as much as what failed.
  const auto* context = OperationContext::Current();
  // Without a current operation context, or with an empty subject, control falls through to the
  // plain message below, so each error gives one record either way.
  if (context != nullptr && !context->ClientCertificateSubject().empty()) {
    Log::ValdraLogger::WriteLog(std::string(message) + " Client certificate: " + context->ClientCertificateSubject(),
                                &error, level);
    return false;
  }
  Log::ValdraLogger::WriteLog(message, &error, level);
  return false;
}

void WCFErrorHandlerBehaviorAttribute::ProvideFault(const Platform::Exception& error, const MessageVersion& version,
                                                    std::optional<Message>& fault) {
  // Stays empty when the error was promoted or already was a typed fault; only a filled reason
  // leads to the Info record.
  std::string reason;
  WCFErrorHandlerHelper::PromoteException(ServiceType(), error, version, fault, reason);
  // A request error is no operation's exception: HandleError's one record
  // says all there is to it.
  if (!reason.empty() && !Platform::ServiceModel::ChannelDispatcher::IsRequestError(error)) {
    Log::ValdraLogger::WriteLog(std::string(UnpromotedMessage) + " '" + error.GetType().FullName() + "': " + reason +
                                    ".",
                                Log::LogLevel::Info);
  }
}

}  // namespace Valdra::Common::Toolkit::WCF

VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::WCF::WCFErrorHandlerBehaviorAttribute, type) {
  using namespace Valdra::Common::Toolkit;
  type.Bases<Platform::ServiceModel::IErrorHandler, Platform::ServiceModel::IServiceBehavior>()
      .Constructor<const WCF::WCFErrorHandlerBehaviorAttribute&>();
}
