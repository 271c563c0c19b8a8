// ServiceHost: the host of one service class.
//
//   ServiceHost host(Type::Of<Shop::ShopService>());                  // instance made on Open
//   ServiceHost host(std::make_shared<Shop::ShopService>(stock));     // a given instance
//
// Every attribute of the service class that is an IServiceBehavior (such as
// an error-handler behaviour declared with
// `.Attribute(WCFErrorHandlerBehaviorAttribute(type.DeclaredType()))`)
// becomes a behaviour of the description when the host is made, before
// those the application adds to Description().Behaviors(). One instance
// serves every call (a singleton service); an operation that must be safe
// for concurrent calls is the service's own concern.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/servicemodel/ServiceHostBase.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT ServiceHost : public ServiceHostBase {
 public:
  // A host whose service object is made by Activator (the class's default
  // constructor) when it opens.
  explicit ServiceHost(const Reflection::Type& serviceType);
  // A host of `singletonInstance` (ArgumentNullException when null).
  template <class TService>
  explicit ServiceHost(std::shared_ptr<TService> singletonInstance)
      : ServiceHost(Reflection::Object::FromShared(std::move(singletonInstance))) {}

  // SingletonInstance: the service object; null before Open for a host
  // made from the type.
  const Reflection::Object& SingletonInstance() const noexcept { return instance_; }

 protected:
  Reflection::Object CreateServiceInstance() override;

 private:
  explicit ServiceHost(Reflection::Object singletonInstance);
  static const Reflection::Type& TypeOf(const Reflection::Object& instance);
  void AddAttributeBehaviors();

  Reflection::Object instance_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
