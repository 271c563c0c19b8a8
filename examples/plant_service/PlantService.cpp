/*
 * Keeps the subscribers' callback channels and sends each alarm through them one after another, in
 * order of subscription. Both lists are read and changed only under mutex_, while the callbacks
 * run with it released. A typed fault or a communication failure ends only that subscriber's turn,
 * and the round goes on; an exception of another kind leaves RaiseAlarm and ends the round.
 */
#include "PlantService.h"

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceBehaviorAttribute.h"

namespace Plant {

using namespace Valdra::Common::Toolkit;
using Platform::ServiceModel::CommunicationException;
using Platform::ServiceModel::FaultException;
using Platform::ServiceModel::OperationContext;

namespace {
constexpr const char* LoggerName = "Plant.PlantService";
}

void PlantService::Subscribe(const std::string& subscriber) {
  // The channel belongs to the operation in progress, so this works only inside a service call.
  // Duplicates are not filtered: subscribing twice makes two entries, and an alarm then calls back
  // for both.
  auto callback = OperationContext::Current()->GetCallbackChannel<IAlarmCallback>();
  const std::lock_guard lock(mutex_);
  subscribers_.push_back({subscriber, std::move(callback)});
}

int PlantService::RaiseAlarm(const Alarm& alarm) {
  std::vector<Subscriber> subscribers;
  {
    // The round works on a copy, because holding the non-recursive mutex_ across a callback would
    // block a Subscribe arriving meanwhile. Whoever subscribes during the round hears the next
    // alarm, not this one.
    const std::lock_guard lock(mutex_);
    subscribers = subscribers_;
  }
  int took = 0;
  for (const Subscriber& subscriber : subscribers) {
    try {
      subscriber.Callback->Call(&IAlarmCallback::OnAlarm, alarm);
      ++took;
    } catch (const FaultException<PumpFault>& fault) {
      CaughtFault caught{subscriber.Name, fault.Detail(), fault.Reason().ToString()};
      Log::ValdraLogger::WriteLog(LoggerName, Describe(caught), Log::LogLevel::Error);
      const std::lock_guard lock(mutex_);
      caught_.push_back(std::move(caught));
    } catch (const CommunicationException& gone) {
      // Its session ended: it hears no more alarms.
      Log::ValdraLogger::WriteLog(LoggerName, "The subscriber '" + subscriber.Name + "' is gone: " + gone.Message(),
                                  Log::LogLevel::Warning);
      const std::lock_guard lock(mutex_);
      // Matched by channel, not by name, since two subscribers may share a name. The loop walks
      // its own copy, so erasing here does not disturb it.
      std::erase_if(subscribers_, [&](const Subscriber& kept) { return kept.Callback == subscriber.Callback; });
    }
  }
  return took;
}

std::vector<PlantService::CaughtFault> PlantService::Caught() const {
  const std::lock_guard lock(mutex_);
  return caught_;
}

std::size_t PlantService::SubscriberCount() const {
  const std::lock_guard lock(mutex_);
  return subscribers_.size();
}

std::string PlantService::Describe(const CaughtFault& caught) {
  const PumpFault& detail = caught.Detail;
  // An absent field keeps its label with nothing after it, as in "HelpLink=".
  std::string text = "The subscriber '" + caught.Subscriber + "' could not take the alarm (FaultException<PumpFault>: " +
                     caught.Reason + "): Pump=" + detail.Pump().value_or("") + " Type=" + detail.Type().value_or("") +
                     " Message=" + detail.Message().value_or("") + " HelpLink=" + detail.HelpLink().value_or("") +
                     " StackTrace=" + detail.StackTrace().value_or("");
  for (auto inner = detail.InnerException(); inner; inner = inner->InnerException()) {
    text += " | inner " + inner->Type().value_or("") + ": " + inner->Message().value_or("");
  }
  return text;
}

}  // namespace Plant

VALDRA_TYPE_DECLARATION(Plant::PlantService, type) {
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
  type.Bases<Plant::IPlantService>().Attribute(ServiceBehaviorAttribute(ConcurrencyMode::Reentrant));
}
