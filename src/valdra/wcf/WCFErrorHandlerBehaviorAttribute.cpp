#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceDescription.h"
#include "valdra/platform/servicemodel/ServiceHostBase.h"
#include "valdra/wcf/WCFErrorHandlerHelper.h"

namespace Valdra::Common::Toolkit::WCF {

using namespace Platform::ServiceModel;
using namespace Platform::ServiceModel::Channels;

WCFErrorHandlerBehaviorAttribute::~WCFErrorHandlerBehaviorAttribute() = default;

void WCFErrorHandlerBehaviorAttribute::Validate(const ServiceDescription&, ServiceHostBase&) {}

void WCFErrorHandlerBehaviorAttribute::AddBindingParameters(const ServiceDescription&, ServiceHostBase&,
                                                            const std::vector<std::shared_ptr<ServiceEndpoint>>&,
                                                            BindingParameterCollection&) {}

void WCFErrorHandlerBehaviorAttribute::ApplyDispatchBehavior(const ServiceDescription& description,
                                                             ServiceHostBase& serviceHostBase) {
  SetServiceType(description.ServiceType());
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
  WCFErrorHandlerHelper::PromoteException(ServiceType(), error, version, fault);
}

}  // namespace Valdra::Common::Toolkit::WCF

VALDRA_TYPE_DECLARATION(Valdra::Common::Toolkit::WCF::WCFErrorHandlerBehaviorAttribute, type) {
  using namespace Valdra::Common::Toolkit;
  type.Bases<Platform::ServiceModel::IErrorHandler, Platform::ServiceModel::IServiceBehavior>()
      .Constructor<const WCF::WCFErrorHandlerBehaviorAttribute&>();
}
