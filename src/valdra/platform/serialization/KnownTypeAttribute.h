// KnownTypeAttribute: the derived data contracts a base contract may carry,
// as .NET's [KnownType] lists them.
//
//   VALDRA_TYPE_DECLARATION(Plant::Sensor, type) {
//     type.Attribute(DataContractAttribute())
//         .Attribute(KnownTypeAttribute::Of<Plant::Thermometer, Plant::Hygrometer>())
//         .Property("Name", &Plant::Sensor::Name, DataMemberAttribute());
//   }
//
// The serializer writes any declared subclass with i:type and reads back
// every registered one, known or not; what the list adds is the WSDL: it
// describes the known types beside their base, so that a client generated
// from it (svcutil) has their classes and reads them. Several attributes on
// one class add up.
#pragma once

#include "valdra/ToolkitExport.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT KnownTypeAttribute {
 public:
  explicit KnownTypeAttribute(std::vector<const Reflection::Type*> types) : types_(std::move(types)) {}

  // Of: the attribute listing D... (each a class).
  template <class... D>
  static KnownTypeAttribute Of() {
    static_assert(sizeof...(D) > 0 && (std::is_class_v<D> && ...), "list at least one derived data contract");
    return KnownTypeAttribute({&Reflection::Type::Of<D>()...});
  }

  const std::vector<const Reflection::Type*>& Types() const noexcept { return types_; }

 private:
  std::vector<const Reflection::Type*> types_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
