// ServiceEndpoint: one endpoint of a service or a client: its address, its
// contract interface (and, for a duplex contract, the callback contract),
// the message version its binding speaks, and its endpoint behaviours.
//
// An endpoint made with a binding (an HTTP binding or NetTcpBinding of
// channels/) is served
// over the network by its host; one made with a message version only is
// dispatched in-process (ServiceHostBase::Dispatch).
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>
#include <vector>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/IEndpointBehavior.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"
#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceEndpoint {
 public:
  // An endpoint at `address` for the contract interface `contractType`.
  // ArgumentException when `contractType` (or `callbackContractType`) is not
  // a declared interface.
  ServiceEndpoint(const Reflection::Type& contractType, std::string address,
                  Channels::MessageVersion version = Channels::MessageVersion::Soap12WSAddressing10,
                  const Reflection::Type* callbackContractType = nullptr);

  // An endpoint at `address` served over `binding` (a copy is kept); its
  // message version is the binding's.
  ServiceEndpoint(const Reflection::Type& contractType, const Channels::Binding& binding, std::string address);

  const Reflection::Type& ContractType() const noexcept { return *contractType_; }
  // CallbackContractType: the interface the client implements for a
  // duplex contract, or null: the one given, else the contract's own
  // (ServiceContractAttribute::WithCallbackContract).
  const Reflection::Type* CallbackContractType() const noexcept { return callbackContractType_; }
  const std::string& Address() const noexcept { return address_; }
  const Channels::MessageVersion& Version() const noexcept { return version_; }
  // Binding: the binding of a network endpoint; null for an in-process one.
  const std::shared_ptr<const Channels::Binding>& Binding() const noexcept { return binding_; }
  // ListenUri: where the endpoint is listened at: Address() with the port
  // its host bound (the ephemeral one for port 0) once the host is open,
  // "http://127.0.0.1:40123/shop" or "net.tcp://127.0.0.1:40124/shop";
  // Address() before.
  const std::string& ListenUri() const noexcept { return listenUri_.empty() ? address_ : listenUri_; }
  void SetListenUri(std::string listenUri) { listenUri_ = std::move(listenUri); }

  // Behaviors: applied in order when the host or client opens.
  std::vector<std::shared_ptr<IEndpointBehavior>>& Behaviors() noexcept { return behaviors_; }
  const std::vector<std::shared_ptr<IEndpointBehavior>>& Behaviors() const noexcept { return behaviors_; }

 private:
  const Reflection::Type* contractType_;
  const Reflection::Type* callbackContractType_;
  std::string address_;
  Channels::MessageVersion version_;
  std::shared_ptr<const Channels::Binding> binding_;
  std::string listenUri_;
  std::vector<std::shared_ptr<IEndpointBehavior>> behaviors_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
