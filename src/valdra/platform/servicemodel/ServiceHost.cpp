/*
 * Supplies the service object the base dispatches to, given up front or made while the host opens,
 * and turns the class's behaviour attributes into description entries at construction.
 */
#include "valdra/platform/servicemodel/ServiceHost.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/servicemodel/internal/BehaviorAttributes.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

using Reflection::Activator;
using Reflection::Object;
using Reflection::Type;

ServiceHost::ServiceHost(const Type& serviceType) : ServiceHostBase(serviceType) { AddAttributeBehaviors(); }

// The base is initialised before instance_, so TypeOf reads the object, and rejects a null one,
// before it is moved from.
ServiceHost::ServiceHost(Object singletonInstance)
    : ServiceHostBase(TypeOf(singletonInstance)), instance_(std::move(singletonInstance)) {
  AddAttributeBehaviors();
}

const Type& ServiceHost::TypeOf(const Object& instance) {
  if (instance.IsNull()) throw ArgumentNullException("singletonInstance", "A service host needs a service object.");
  return instance.GetType();
}

void ServiceHost::AddAttributeBehaviors() {
  auto& behaviors = Description().Behaviors();
  for (auto& behavior : internal::BehaviorAttributes<IServiceBehavior>(Description().ServiceType())) {
    behaviors.push_back(std::move(behavior));
  }
}

Object ServiceHost::CreateServiceInstance() {
  // A given instance is kept; otherwise the one made here is stored, so a later call returns the
  // same object.
  if (instance_.IsNull()) instance_ = Activator::CreateInstance(Description().ServiceType());
  return instance_;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
