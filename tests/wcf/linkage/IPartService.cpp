// The contract's declaration, alone in its translation unit: nothing but
// the DeclareType member links it into a program.
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"
#include "wcf/linkage/Parts.h"

using namespace Valdra::Common::Toolkit;

void Parts::IPartService::DeclareType(Platform::Reflection::TypeDeclaration<IPartService>& type) {
  // The parameter name is declared beside the method pointer, since a C++ pointer to member
  // carries types but no names.
  type.Interface().Method("Find", &IPartService::Find, Platform::Reflection::Parameters("number"),
                          Platform::ServiceModel::FaultContractAttribute::Of<MissingPartFault>());
}

VALDRA_TYPE(Parts::MissingPartError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Parts::MissingPartFault, type) {
  // Ties the fault to MissingPartError, which PartService::Find throws. The declared constructor
  // takes the base Exception, so a fault can be made from an error held only by base reference.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(Platform::Serialization::DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Parts::MissingPartError>())
      .Constructor<const Platform::Exception&>();
}
