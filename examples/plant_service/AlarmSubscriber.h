// AlarmSubscriber: a client of the plant service that takes its alarms
// (the callback object of a DuplexChannelFactory<IPlantService>). An
// alarm of its broken pump cannot be taken: OnAlarm throws PumpException
// (caused by a ValveException), which its
// WCFCallbackErrorHandlerBehaviorAttribute logs once and answers with the
// typed fault PumpFault.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "PlantContracts.h"

namespace Plant {

class AlarmSubscriber : public IAlarmCallback {
 public:
  // A subscriber called `name`, whose pump `brokenPump` (none when empty)
  // cannot take alarms.
  explicit AlarmSubscriber(std::string name, std::string brokenPump = {})
      : name_(std::move(name)), brokenPump_(std::move(brokenPump)) {}

  void OnAlarm(const Alarm& alarm) override;

  const std::string& Name() const noexcept { return name_; }
  std::vector<Alarm> Received() const;

 private:
  std::string name_;
  std::string brokenPump_;
  mutable std::mutex mutex_;
  std::vector<Alarm> received_;
};

}  // namespace Plant
