// ServiceMetadataBehavior: publishes the WSDL of a host's HTTP endpoints, as
// .NET's ServiceMetadataBehavior with HttpGetEnabled / HttpsGetEnabled does.
// A host without it (the default, as in .NET) serves no metadata: a GET is
// answered 405.
//
//   auto metadata = std::make_shared<ServiceMetadataBehavior>();
//   metadata->SetHttpGetEnabled(true);             // http:// endpoints
//   metadata->SetHttpsGetEnabled(true);            // https:// endpoints
//   host.Description().Behaviors().push_back(metadata);
//   host.Open();
//   // GET http://127.0.0.1:8080/shop?wsdl -> 200, text/xml; charset=utf-8
//
// What is served, for `GET <endpoint path>?wsdl` (or `?singleWsdl`; the
// query compares without regard to case) on each endpoint it is enabled for:
// WsdlExporter::ExportWsdl of that endpoint, with the endpoint's address as
// configured and the port its listener bound (ServiceEndpoint::ListenUri).
// The Host header of the request is not used: it is the client's text, and
// a document naming whatever a client sent would mislead everyone it is
// cached for. A host bound to a name or address clients cannot reach
// should be configured with one they can.
//
// The document is made on the first GET of each endpoint and kept for the
// host's life; a contract WsdlExporter cannot describe answers that GET
// with 500 (logged at Error by the listener) and the SOAP calls are served
// as before.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <vector>

#include "valdra/platform/servicemodel/IServiceBehavior.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceMetadataBehavior : public IServiceBehavior {
 public:
  ServiceMetadataBehavior() = default;
  ServiceMetadataBehavior(const ServiceMetadataBehavior&) = default;
  ServiceMetadataBehavior& operator=(const ServiceMetadataBehavior&) = default;
  ~ServiceMetadataBehavior() override;

  // HttpGetEnabled: the WSDL is served on the host's http:// endpoints.
  // Default false. Set it before the host opens.
  bool HttpGetEnabled() const noexcept { return httpGetEnabled_; }
  void SetHttpGetEnabled(bool enabled) noexcept { httpGetEnabled_ = enabled; }
  // HttpsGetEnabled: the WSDL is served on the host's https:// endpoints.
  // Default false. Set it before the host opens.
  bool HttpsGetEnabled() const noexcept { return httpsGetEnabled_; }
  void SetHttpsGetEnabled(bool enabled) noexcept { httpsGetEnabled_ = enabled; }

  // Serves: whether the WSDL is served on `endpoint` (an HTTP endpoint whose
  // scheme is enabled; never an in-process one).
  bool Serves(const ServiceEndpoint& endpoint) const noexcept;

  // IServiceBehavior: nothing to check or add; the host asks Serves when it
  // opens its listeners.
  void Validate(const ServiceDescription& description, ServiceHostBase& serviceHostBase) override;
  void AddBindingParameters(const ServiceDescription& description, ServiceHostBase& serviceHostBase,
                            const std::vector<std::shared_ptr<ServiceEndpoint>>& endpoints,
                            Channels::BindingParameterCollection& parameters) override;
  void ApplyDispatchBehavior(const ServiceDescription& description, ServiceHostBase& serviceHostBase) override;

 private:
  bool httpGetEnabled_ = false;
  bool httpsGetEnabled_ = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
