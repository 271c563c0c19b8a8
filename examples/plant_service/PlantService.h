// PlantService: the plant's alarm service. Subscribe keeps the caller's
// callback channel; RaiseAlarm calls OnAlarm of every subscriber while it
// runs (so the service is Reentrant: the subscriber that raised the alarm
// is called back on the session its call waits on), and catches a
// subscriber's typed fault, FaultException<PumpFault>, logging it once
// with every field of its detail and the inner chain (logger
// Plant.PlantService). A subscriber whose session is gone is dropped.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PlantContracts.h"
#include "valdra/platform/servicemodel/CallbackChannel.h"

namespace Plant {

class PlantService : public IPlantService {
 public:
  // What RaiseAlarm caught from a subscriber.
  struct CaughtFault {
    std::string Subscriber;
    PumpFault Detail;
    std::string Reason;
  };

  void Subscribe(const std::string& subscriber) override;
  int RaiseAlarm(const Alarm& alarm) override;

  std::vector<CaughtFault> Caught() const;
  std::size_t SubscriberCount() const;

  // Describe: the log text of a caught fault: the detail's fields, then
  // each inner record, "Type: Message", outermost first.
  static std::string Describe(const CaughtFault& caught);

 private:
  struct Subscriber {
    std::string Name;
    std::shared_ptr<Valdra::Common::Toolkit::Platform::ServiceModel::CallbackChannel<IAlarmCallback>> Callback;
  };

  mutable std::mutex mutex_;
  std::vector<Subscriber> subscribers_;
  std::vector<CaughtFault> caught_;
};

}  // namespace Plant
