// A plant-telemetry service: its contracts declared, hosted over HTTP on a
// loopback port, and called from C++.
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "valdra/platform/Guid.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractDeclaration.h"
#include "valdra/platform/serialization/KnownTypeAttribute.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Valdra::Common::Toolkit::Platform::Guid;
using Valdra::Common::Toolkit::Platform::Reflection::Parameters;
using Valdra::Common::Toolkit::Platform::Reflection::Type;

namespace Plant {

// Keeps plant readings in memory behind a service and calls it from the same process. The structs
// carry the data, and the declarations after the namespace tell the toolkit which members travel,
// which operations exist and which exception becomes which fault. A reading enters through Record,
// is stored with a fresh Id, and comes back through Latest or is folded into Averages; all three
// share one list under one mutex. The host must be open before main builds its client, because the
// client takes its address from the opened endpoint.
enum class Quality { Good, Suspect, Bad = 9 };

struct Sensor {  // a base contract, polymorphic so that it can hold a subclass
  virtual ~Sensor() = default;
  std::string Name;
};
struct Thermometer : Sensor {  // a derived contract, known to its base
  double OffsetKelvin = 0;
};

struct Reading {
  Guid Id;
  std::shared_ptr<Sensor> Source;               // null, a Sensor or a Thermometer
  std::chrono::system_clock::time_point Taken;  // DateTime
  double Value = 0;
  Quality State = Quality::Good;
  std::optional<std::string> Note;  // nil when none
  std::vector<double> Samples;      // ArrayOfdouble
};

struct UnknownSensorError : Platform::Exception {
  using Exception::Exception;
};
struct UnknownSensorFault : WCF::WCFExceptionFaultBase {
  UnknownSensorFault() = default;
  explicit UnknownSensorFault(const Platform::Exception& error) : WCFExceptionFaultBase(error) {}
};

class IPlantService {
 public:
  virtual ~IPlantService() = default;
  virtual Guid Record(const Reading& reading) = 0;
  virtual std::vector<Reading> Latest(std::string sensor, int count) = 0;
  virtual std::map<std::string, double> Averages(std::chrono::seconds window) = 0;
};

// One object serves every call, on several transport threads at once, so
// it guards its own state.
class PlantService : public IPlantService {
 public:
  // Stores a copy and then overwrites the Id in that copy, so an Id sent by the caller is ignored
  // and the returned one is the only way to recognise the reading later. Copies of a Reading share
  // its Source object.
  Guid Record(const Reading& reading) override {
    std::lock_guard lock(mutex_);
    readings_.push_back(reading);
    readings_.back().Id = Guid::NewGuid();
    return readings_.back().Id;
  }
  // Walks the list backwards, so the result is newest first by order of arrival, not by Taken.
  // When nothing matches it throws instead of returning an empty list; a count of zero or less
  // collects nothing and ends the same way.
  std::vector<Reading> Latest(std::string sensor, int count) override {
    std::lock_guard lock(mutex_);
    std::vector<Reading> found;
    // The cast keeps the comparison signed: against an unsigned size, a count of -1 would become a
    // huge limit.
    for (auto it = readings_.rbegin(); it != readings_.rend() && static_cast<int>(found.size()) < count; ++it) {
      if (it->Source != nullptr && it->Source->Name == sensor) found.push_back(*it);
    }
    if (found.empty()) throw UnknownSensorError("No readings of sensor " + sensor);
    return found;
  }
  // Gathers a sum and a count per sensor name, then divides. Values 21.5 and 22.5 for one sensor
  // give (44, 2) and so 22. Sensors with no reading in the window are absent from the result.
  std::map<std::string, double> Averages(std::chrono::seconds window) override {
    std::lock_guard lock(mutex_);
    const auto since = std::chrono::system_clock::now() - window;
    std::map<std::string, std::pair<double, int>> sums;
    for (const Reading& reading : readings_) {
      // A reading taken exactly at the cutoff still counts. The null test must stay ahead of the
      // use of Source->Name below.
      if (reading.Source == nullptr || reading.Taken < since) continue;
      // A new name starts at sum 0 and count 0, and the count is raised at once, so the division
      // below never meets a zero count.
      auto& [sum, count] = sums[reading.Source->Name];
      sum += reading.Value;
      ++count;
    }
    std::map<std::string, double> averages;
    for (const auto& [name, sum] : sums) averages[name] = sum.first / sum.second;
    return averages;
  }

 private:
  // Held by each operation from its first line to its return. It is not recursive, so one
  // operation must not call another on the same object.
  std::mutex mutex_;
  // In order of arrival, which Latest relies on. Nothing removes entries, so it grows with each
  // Record.
  std::vector<Reading> readings_;
};

}  // namespace Plant

VALDRA_TYPE_DECLARATION(Plant::Quality, type) {
  type.EnumMember("Good", Plant::Quality::Good)
      .EnumMember("Suspect", Plant::Quality::Suspect)
      .EnumMember("Bad", Plant::Quality::Bad);
}
// The known type lets a Thermometer travel where the contract says Sensor, as in Reading::Source.
VALDRA_TYPE_DECLARATION(Plant::Sensor, type) {
  type.Attribute(DataContractAttribute())
      .Attribute(KnownTypeAttribute::Of<Plant::Thermometer>())
      .Property("Name", &Plant::Sensor::Name, DataMemberAttribute());
}
VALDRA_DATA_CONTRACT(Plant::Thermometer, (Plant::Sensor), OffsetKelvin)
VALDRA_DATA_CONTRACT(Plant::Reading, (), Id, Source, Taken, Value, State, Note, Samples)

VALDRA_TYPE(Plant::UnknownSensorError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Plant::UnknownSensorFault, type) {
  // The attribute ties this fault to UnknownSensorError, and the declared constructor is the one
  // that takes the exception.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Plant::UnknownSensorError>())
      .Constructor<const Platform::Exception&>();
}

// Callers pass these operation names to Invoke as text, so they must match. Only Latest declares a
// fault.
VALDRA_TYPE_DECLARATION(Plant::IPlantService, type) {
  type.Interface()
      .Method("Record", &Plant::IPlantService::Record, Parameters("reading"))
      .Method("Latest", &Plant::IPlantService::Latest, Parameters("sensor", "count"),
              FaultContractAttribute::Of<Plant::UnknownSensorFault>())
      .Method("Averages", &Plant::IPlantService::Averages, Parameters("window"));
}
VALDRA_TYPE_DECLARATION(Plant::PlantService, type) {
  type.Bases<Plant::IPlantService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

int main() {
  ServiceHost host(Type::Of<Plant::PlantService>());
  host.SetTransportThreadCount(4);
  // Port 0 leaves the choice of a free port to the system, so the client asks ListenUri() after
  // Open.
  const ServiceEndpoint& endpoint = host.AddServiceEndpoint(Type::Of<Plant::IPlantService>(),
                                                            Channels::BasicHttpBinding(), "http://127.0.0.1:0/plant");
  host.Open();

  ChannelFactory<Plant::IPlantService> plant(Channels::BasicHttpBinding(), endpoint.ListenUri());
  auto probe = std::make_shared<Plant::Thermometer>();
  probe->Name = "T1";
  probe->OffsetKelvin = 0.5;
  Plant::Reading reading;
  reading.Source = probe;
  reading.Taken = std::chrono::system_clock::now();
  reading.Value = 21.5;
  reading.Samples = {21.4, 21.6};
  const Guid id = plant.Invoke<Guid>("Record", reading);

  const auto latest = plant.Invoke<std::vector<Plant::Reading>>("Latest", std::string("T1"), 5);
  // The cast succeeds only if the derived type survived the round trip; a plain Sensor would give
  // null.
  const auto* thermometer = dynamic_cast<const Plant::Thermometer*>(latest.at(0).Source.get());
  std::cout << "read back " << (latest.at(0).Id == id ? "the reading" : "another reading") << " of a "
            << (thermometer != nullptr ? "thermometer" : "sensor") << "\n";
  const auto averages = plant.Invoke<std::map<std::string, double>>("Averages", std::chrono::seconds(3600));
  std::cout << "average of T1: " << averages.at("T1") << "\n";
  try {
    // No reading names T9, so Latest throws and the client meets the typed fault, with the message
    // "No readings of sensor T9".
    plant.Invoke<std::vector<Plant::Reading>>("Latest", std::string("T9"), 1);
  } catch (const FaultException<Plant::UnknownSensorFault>& fault) {
    std::cout << "fault: " << fault.Detail().Message().value_or("") << "\n";
  }
  host.Close();
}
