// WCFErrorHandlerBehaviorAttribute: the service behaviour that logs every
// exception escaping a service operation and answers it with the typed
// fault the contract declares.
//
// Attach it to the service class in the class's type declaration - one
// line:
//
//   VALDRA_TYPE_DECLARATION(Shop::ShopService, type) {
//     type.Bases<Shop::IShopService>()
//         .Attribute(WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
//   }
//
// A ServiceHost of the class takes it as a service behaviour (a copy per
// host). When the host opens, ApplyDispatchBehavior sets ServiceType to the
// description's service class and adds the behaviour to the ErrorHandlers
// of every channel dispatcher. Then, for each exception an operation lets
// escape, ProvideFault promotes it (WCFErrorHandlerHelper::PromoteException
// with ServiceType) and HandleError writes HandleErrorMessage and the
// exception at Error to the logger
// "Valdra.Common.Toolkit.WCF.WCFErrorHandlerBehaviorAttribute" (the class
// that declares HandleError, also for the callback behaviour) and returns
// false: the error is never claimed as handled. A request error the
// dispatcher answers itself (ChannelDispatcher::IsRequestError: a version
// mismatch, an unknown action, a header not understood, a body that does
// not read) is the caller's, not the service's: it is written at Warn with
// RequestErrorMessage instead, one record per request. For a call over HTTPS from
// a verified client certificate (OperationContext::Current()), the message
// goes on with " Client certificate: SUBJECT".
//
// ProvideFault and HandleError only read ServiceType, so the framework may
// call them on many threads at once.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/IErrorHandler.h"
#include "valdra/platform/servicemodel/IServiceBehavior.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::WCF {

class VALDRA_TOOLKIT_EXPORT WCFErrorHandlerBehaviorAttribute : public Platform::ServiceModel::IErrorHandler,
                                         public Platform::ServiceModel::IServiceBehavior {
 public:
  // The fixed text HandleError logs with the exception.
  static constexpr std::string_view HandleErrorMessage = "A service operation failed with an unhandled exception.";
  // The fixed text HandleError logs with a request error.
  static constexpr std::string_view RequestErrorMessage =
      "A request was refused with a fault for the caller's error; no service operation ran.";
  // The start of the Info record ProvideFault writes for an exception it
  // leaves unpromoted (the client gets a generic fault), before the
  // exception's type and the reason.
  static constexpr std::string_view UnpromotedMessage = "No typed fault for the exception";

  explicit WCFErrorHandlerBehaviorAttribute(const Platform::Reflection::Type& serviceType) noexcept
      : serviceType_(&serviceType) {}
  WCFErrorHandlerBehaviorAttribute(const WCFErrorHandlerBehaviorAttribute&) = default;
  WCFErrorHandlerBehaviorAttribute& operator=(const WCFErrorHandlerBehaviorAttribute&) = default;
  ~WCFErrorHandlerBehaviorAttribute() override;

  // ServiceType: the class whose contracts fault promotion searches.
  const Platform::Reflection::Type& ServiceType() const noexcept { return *serviceType_; }

  // IServiceBehavior. Validate warns, once per class, of a fault detail
  // (a WCFExceptionFaultBase subclass) declared by an operation of the
  // endpoints' contracts without any WCFExceptionTypeAttribute: no
  // exception can be promoted to it. AddBindingParameters does nothing.
  void Validate(const Platform::ServiceModel::ServiceDescription& description,
                Platform::ServiceModel::ServiceHostBase& serviceHostBase) override;
  void AddBindingParameters(const Platform::ServiceModel::ServiceDescription& description,
                            Platform::ServiceModel::ServiceHostBase& serviceHostBase,
                            const std::vector<std::shared_ptr<Platform::ServiceModel::ServiceEndpoint>>& endpoints,
                            Platform::ServiceModel::Channels::BindingParameterCollection& parameters) override;
  // ApplyDispatchBehavior: ServiceType = description.ServiceType(); this
  // object joins the ErrorHandlers of every channel dispatcher of the host.
  void ApplyDispatchBehavior(const Platform::ServiceModel::ServiceDescription& description,
                             Platform::ServiceModel::ServiceHostBase& serviceHostBase) override;

  // IErrorHandler.
  // HandleError: logs HandleErrorMessage with `error` at Error (a request
  // error: RequestErrorMessage at Warn); false.
  bool HandleError(const Platform::Exception& error) override;
  // ProvideFault: WCFErrorHandlerHelper::PromoteException(ServiceType(),
  // error, version, fault); when that leaves `error` unpromoted, one record
  // at Info to the same logger as HandleError: UnpromotedMessage, the
  // exception's type and the reason (see PromoteException).
  void ProvideFault(const Platform::Exception& error, const Platform::ServiceModel::Channels::MessageVersion& version,
                    std::optional<Platform::ServiceModel::Channels::Message>& fault) override;

 private:
  void SetServiceType(const Platform::Reflection::Type& serviceType) noexcept { serviceType_ = &serviceType; }

  const Platform::Reflection::Type* serviceType_;
};

}  // namespace Valdra::Common::Toolkit::WCF
