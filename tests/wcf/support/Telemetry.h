// Telemetry: a contract made of .NET's common value types, for the tests of
// their wire forms against Mono and in the WSDL.
//
//   ITelemetryService (http://tempuri.org/)
//     Reading Record(Reading reading)          returns the reading as given
//
// Reading holds a DateTime (and one left at DateTime.MinValue), two
// TimeSpans, a Guid, a byte[], three dictionaries and a Sensor; Sensor
// lists its derived Thermometer as a known type, which only that list
// brings into the WSDL.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "valdra/platform/Guid.h"

namespace Telemetry {

struct Sensor {
  virtual ~Sensor() = default;
  std::string Name;
};
struct Thermometer : Sensor {
  double Scale = 1;
};

struct Reading {
  std::chrono::system_clock::time_point Taken;
  std::chrono::system_clock::time_point Unset;
  std::chrono::milliseconds Interval{0};
  std::chrono::nanoseconds Skew{0};
  Valdra::Common::Toolkit::Platform::Guid Id;
  std::vector<std::uint8_t> Raw;
  std::map<std::string, int> Counts;
  std::unordered_map<int, std::vector<int>> Series;
  std::map<std::string, std::shared_ptr<Sensor>> Sensors;
};

class ITelemetryService {
 public:
  virtual ~ITelemetryService() = default;
  virtual Reading Record(const Reading& reading) = 0;
};

class TelemetryService : public ITelemetryService {
 public:
  Reading Record(const Reading& reading) override { return reading; }
};

// A reading with every member set: Unset at time_point::min(), which
// stands for DateTime.MinValue, a negative TimeSpan, a null and a derived
// sensor.
Reading SampleReading();

// The fields of a reading, one per line, in the form
// tests/wcf/mono/FaultReader.cs prints them: date-times as UTC ticks since
// 0001-01-01, durations as ticks, dictionaries in key order.
void PrintReading(std::ostream& out, const Reading& reading);

}  // namespace Telemetry
