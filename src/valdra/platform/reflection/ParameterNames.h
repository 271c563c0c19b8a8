// ParameterNames: the names of a method's parameters, given in its type
// declaration.
//
// C++ keeps no parameter names at run time, so a method whose parameters
// are known by name (a service operation: its request message names each
// argument) lists them after the function:
//
//   type.Interface().Method("Get", &Shop::IShopService::Get, Parameters("id"),
//                           FaultContractAttribute::Of<Shop::NotFoundFault>());
//
// The names are the ParameterInfo::Name of each parameter, in order. They
// are no attribute of the method: GetCustomAttributes does not list them.
// The declaration throws ArgumentException when the count differs from the
// method's parameter count.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Reflection {

class VALDRA_TOOLKIT_EXPORT ParameterNames {
 public:
  explicit ParameterNames(std::vector<std::string> names) : names_(std::move(names)) {}

  const std::vector<std::string>& Names() const noexcept { return names_; }

 private:
  std::vector<std::string> names_;
};

// Parameters: the names of a method's parameters, in order.
template <class... N>
ParameterNames Parameters(N&&... names) {
  return ParameterNames(std::vector<std::string>{std::string(std::forward<N>(names))...});
}

}  // namespace Valdra::Common::Toolkit::Platform::Reflection
