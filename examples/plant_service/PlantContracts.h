// The plant service's contracts: a service that raises alarms and calls
// back the subscribers of its alarms (a duplex contract over net.tcp).
//
//   IPlantService (namespace urn:valdra:plant, callback IAlarmCallback)
//     void Subscribe(std::string subscriber)   keeps the caller's callback channel
//     int RaiseAlarm(Alarm alarm)              calls OnAlarm of every subscriber
//                                              during the call; returns how many
//                                              took it
//   IAlarmCallback
//     void OnAlarm(Alarm alarm)                fault contract PumpFault
//
// A subscriber whose pump cannot take the alarm throws PumpException; its
// WCFCallbackErrorHandlerBehaviorAttribute answers with the typed fault
// PumpFault (WCFExceptionTypeAttribute maps it to PumpException), which
// the service catches as FaultException<PumpFault>.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace Plant {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::SourceLocation;

struct Alarm {
  std::string Pump;
  std::string Text;
  int Severity = 0;
};

// A pump that cannot take an alarm.
class PumpException : public Exception {
 public:
  using Exception::Exception;
  PumpException(std::string message, std::string pump, std::shared_ptr<const Exception> inner,
                SourceLocation raisedAt = SourceLocation::Current())
      : Exception(std::move(message), std::move(inner), raisedAt), pump_(std::move(pump)) {}
  const std::string& Pump() const noexcept { return pump_; }

 private:
  std::string pump_;
};

// What broke inside a pump: the inner error of a PumpException.
class ValveException : public Exception {
 public:
  using Exception::Exception;
};

// The detail of PumpException: the exception's chain, and its pump.
class PumpFault : public Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase {
 public:
  PumpFault() = default;
  explicit PumpFault(const Exception& error);
  const std::optional<std::string>& Pump() const noexcept { return pump_; }
  void SetPump(std::optional<std::string> pump) { pump_ = std::move(pump); }

 private:
  std::optional<std::string> pump_;
};

class IAlarmCallback {
 public:
  virtual ~IAlarmCallback() = default;
  virtual void OnAlarm(const Alarm& alarm) = 0;
};

class IPlantService {
 public:
  virtual ~IPlantService() = default;
  virtual void Subscribe(const std::string& subscriber) = 0;
  virtual int RaiseAlarm(const Alarm& alarm) = 0;
};

// The contracts' namespace.
inline constexpr const char* Namespace = "urn:valdra:plant";

}  // namespace Plant
