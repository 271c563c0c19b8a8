// BindingParameterCollection: objects that behaviours hand to the bindings
// while a host or client opens. This layer has no bindings that read them;
// the collection exists so that behaviours keep their usual shape.
#pragma once

#include <vector>

#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

using BindingParameterCollection = std::vector<Reflection::Object>;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
