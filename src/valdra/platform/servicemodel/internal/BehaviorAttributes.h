// BehaviorAttributes: the behaviours a class declares as attributes (a
// service class its service behaviours, a callback class its endpoint
// behaviours), as objects for one host or client.
//
// An attribute whose class declares a copy constructor
// (`Constructor<const B&>()`) is copied, so that every host owns its
// behaviour objects, as .NET makes new attribute objects for each host;
// others are shared by all hosts of the class.
#pragma once

#include <memory>
#include <vector>

#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

template <class Behavior>
std::vector<std::shared_ptr<Behavior>> BehaviorAttributes(const Reflection::Type& declaringClass) {
  std::vector<std::shared_ptr<Behavior>> behaviors;
  for (const Reflection::Object& attribute : declaringClass.GetCustomAttributes(Reflection::Type::Of<Behavior>())) {
    Reflection::Object own = attribute;
    try {
      own = Reflection::Activator::CreateInstance(attribute.GetType(), {attribute});
    } catch (const MissingMethodException&) {
      // No copy constructor declared: the declared object is shared.
    }
    behaviors.push_back(own.Share<Behavior>());
  }
  return behaviors;
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
