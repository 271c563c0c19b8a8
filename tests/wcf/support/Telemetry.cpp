/*
 * Builds one fixed Reading, prints a Reading as text, and registers the Telemetry types with the
 * platform's reflection and serialization. SampleReading supplies the data and PrintReading writes
 * it field by field, converting times and durations through the two tick helpers, so equal
 * readings give equal text whatever order the hash map keeps. The declarations at the end sit
 * outside namespace Telemetry and name the types in full. They list the members by name, so a
 * field added to Reading has to be added there and in PrintReading as well.
 */
#include "wcf/support/Telemetry.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataContractDeclaration.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/KnownTypeAttribute.h"

namespace Telemetry {

using namespace std::chrono;

Reading SampleReading() {
  Reading reading;
  // The fraction is 1,234,567 whole units of 100 ns, so converting it to ticks drops nothing.
  reading.Taken = sys_days{year{2026} / December / 25} + 10h + 26min + 32s + 123456700ns;
  reading.Unset = system_clock::time_point::min();
  reading.Interval = 1500ms;
  reading.Skew = -(1h + 100ns);
  reading.Id = Valdra::Common::Toolkit::Platform::Guid::Parse("60671eec-dcb6-49dd-a97f-489aba4577c3");
  reading.Raw = {0x00, 0x01, 0xFE, 0xFF, 0x3C};
  // The '&' here and the '<' in the thermometer's name are characters that XML text must escape.
  reading.Counts = {{"a & b", 1}, {"", -2}};
  reading.Series = {{3, {1, 2}}, {-4, {}}};
  // Goes into the map as a shared_ptr<Sensor>, so only its dynamic type still tells it from the
  // plain sensor.
  auto thermometer = std::make_shared<Thermometer>();
  thermometer->Name = "t<1>";
  thermometer->Scale = 0.25;
  auto plain = std::make_shared<Sensor>();
  plain->Name = "p";
  reading.Sensors = {{"none", nullptr}, {"plain", plain}, {"thermo", thermometer}};
  return reading;
}

namespace {

// .NET's ticks of a UTC time point: 100 ns since 0001-01-01, and 0 for
// the time point that stands for DateTime.MinValue.
long long DotNetTicks(system_clock::time_point point) {
  // Must come before the arithmetic, which would turn the minimum into some tick count other than
  // 0.
  if (point == system_clock::time_point::min()) return 0;
  // The constant is the tick count of 1970-01-01, where system_clock starts. The sample's Taken
  // gives 17981943921234567 + 621355968000000000 = 639337911921234567.
  return duration_cast<duration<long long, std::ratio<1, 10000000>>>(point.time_since_epoch()).count() +
         621355968000000000LL;
}

// Division truncates toward zero. 1500 ms gives 15000000, and the sample's Skew of -(1 h + 100 ns)
// gives -36000000001.
long long Ticks(nanoseconds span) { return span.count() / 100; }

}  // namespace

void PrintReading(std::ostream& out, const Reading& reading) {
  out << "Reading.Taken: " << DotNetTicks(reading.Taken) << "\n";
  out << "Reading.Unset: " << DotNetTicks(reading.Unset) << "\n";
  out << "Reading.Interval: " << Ticks(reading.Interval) << "\n";
  out << "Reading.Skew: " << Ticks(reading.Skew) << "\n";
  out << "Reading.Id: " << reading.Id.ToString() << "\n";
  out << "Reading.Raw:";
  for (const std::uint8_t byte : reading.Raw) {
    // Room for the space, two digits and the terminating null; a byte never needs a third digit.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    out << hex;
  }
  out << "\n";
  for (const auto& [key, value] : reading.Counts) out << "Reading.Counts[" << key << "]: " << value << "\n";
  // Series is an unordered_map, so its keys are sorted first to make the output repeatable: the
  // sample prints -4, with no values after the colon, before 3.
  std::vector<int> keys;
  for (const auto& entry : reading.Series) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  for (const int key : keys) {
    out << "Reading.Series[" << key << "]:";
    for (const int value : reading.Series.at(key)) out << " " << value;
    out << "\n";
  }
  for (const auto& [key, sensor] : reading.Sensors) {
    out << "Reading.Sensors[" << key << "]: ";
    if (sensor == nullptr) {
      out << "null\n";
      continue;
    }
    // The cast works because Sensor has a virtual destructor. The null test above must stay first,
    // since Name is read through the pointer.
    const auto* thermometer = dynamic_cast<const Thermometer*>(sensor.get());
    out << (thermometer ? "Telemetry.Thermometer " : "Telemetry.Sensor ") << sensor->Name;
    if (thermometer) out << " " << thermometer->Scale;
    out << "\n";
  }
}

}  // namespace Telemetry

namespace {
using namespace Valdra::Common::Toolkit::Platform;
using Reflection::Parameters;
using Serialization::DataContractAttribute;
using Serialization::DataMemberAttribute;
using Serialization::KnownTypeAttribute;
}  // namespace

VALDRA_TYPE_DECLARATION(Telemetry::Sensor, type) {
  type.Attribute(DataContractAttribute())
      .Attribute(KnownTypeAttribute::Of<Telemetry::Thermometer>())
      .Property("Name", &Telemetry::Sensor::Name, DataMemberAttribute());
}
VALDRA_DATA_CONTRACT(Telemetry::Thermometer, (Telemetry::Sensor), Scale)
VALDRA_DATA_CONTRACT(Telemetry::Reading, (), Taken, Unset, Interval, Skew, Id, Raw, Counts, Series, Sensors)
VALDRA_TYPE_DECLARATION(Telemetry::ITelemetryService, type) {
  // A C++ member pointer carries no parameter names, so the name "reading" is given here as text.
  type.Interface().Method("Record", &Telemetry::ITelemetryService::Record, Parameters("reading"));
}
VALDRA_TYPE(Telemetry::TelemetryService, (Telemetry::ITelemetryService))
