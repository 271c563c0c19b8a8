/*
 * Alarms delivered to OnAlarm are either refused by throwing or appended to a mutex-guarded list,
 * which Received copies out.
 */
#include "AlarmSubscriber.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"

namespace Plant {

void AlarmSubscriber::OnAlarm(const Alarm& alarm) {
  // Without the empty check, an alarm with an empty Pump would match the default brokenPump_ and
  // be refused.
  if (!brokenPump_.empty() && alarm.Pump == brokenPump_) {
    throw PumpException("Pump " + alarm.Pump + " cannot take the alarm '" + alarm.Text + "'", alarm.Pump,
                        std::make_shared<ValveException>("The outlet valve of " + alarm.Pump + " is stuck"));
  }
  const std::lock_guard lock(mutex_);
  received_.push_back(alarm);
}

std::vector<Alarm> AlarmSubscriber::Received() const {
  const std::lock_guard lock(mutex_);
  // The copy is made before the lock is released.
  return received_;
}

}  // namespace Plant

VALDRA_TYPE_DECLARATION(Plant::AlarmSubscriber, type) {
  using namespace Valdra::Common::Toolkit;
  type.Bases<Plant::IAlarmCallback>().Attribute(WCF::WCFCallbackErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
