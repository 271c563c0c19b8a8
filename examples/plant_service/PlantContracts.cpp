/*
 * Describes the plant's exceptions, data contracts and service interfaces to the toolkit's
 * reflection, and builds the fault detail from an exception. The declarations lean on one another:
 * IPlantService names IAlarmCallback as its callback contract, OnAlarm names PumpFault as its
 * fault, and PumpFault names PumpException as the exception it stands for. Member and parameter
 * names are given as strings, so renaming a C++ member does not change the registered name.
 */
#include "PlantContracts.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace Plant {

PumpFault::PumpFault(const Exception& error) : WCFExceptionFaultBase(error) {
  // Only the outermost exception is examined: a PumpException wrapped in another exception, like
  // an exception of another type, leaves pump_ empty.
  if (const auto* pump = dynamic_cast<const PumpException*>(&error)) pump_ = pump->Pump();
}

}  // namespace Plant

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Reflection::Type;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;
using Platform::ServiceModel::ServiceContractAttribute;
}  // namespace

VALDRA_TYPE(Plant::PumpException, (Platform::Exception), Pump)
VALDRA_TYPE(Plant::ValveException, (Platform::Exception))

VALDRA_TYPE_DECLARATION(Plant::Alarm, type) {
  type.Attribute(DataContractAttribute())
      .Property("Pump", &Plant::Alarm::Pump, DataMemberAttribute())
      .Property("Severity", &Plant::Alarm::Severity, DataMemberAttribute())
      .Property("Text", &Plant::Alarm::Text, DataMemberAttribute());
}

VALDRA_TYPE_DECLARATION(Plant::PumpFault, type) {
  // The registered constructor takes the general Exception, which is why PumpFault has to find out
  // for itself whether it was given a PumpException.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Plant::PumpException>())
      .Property("Pump", &Plant::PumpFault::Pump, &Plant::PumpFault::SetPump, DataMemberAttribute())
      .Constructor<const Platform::Exception&>();
}

VALDRA_TYPE_DECLARATION(Plant::IAlarmCallback, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute(Plant::Namespace))
      .Method("OnAlarm", &Plant::IAlarmCallback::OnAlarm, Parameters("alarm"),
              FaultContractAttribute::Of<Plant::PumpFault>());
}

VALDRA_TYPE_DECLARATION(Plant::IPlantService, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute(Plant::Namespace).WithCallbackContract(Type::Of<Plant::IAlarmCallback>()))
      .Method("Subscribe", &Plant::IPlantService::Subscribe, Parameters("subscriber"))
      .Method("RaiseAlarm", &Plant::IPlantService::RaiseAlarm, Parameters("alarm"));
}
