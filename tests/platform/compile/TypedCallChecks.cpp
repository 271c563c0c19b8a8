// What the compiler refuses in a typed call and in a fault contract. The
// build compiles this file once as it is (it must compile) and once per
// CASE_* (each must fail with its own message); see ../CMakeLists.txt.
#include <string>

#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"

namespace TypedCallChecks {

struct ITelemetry {
  virtual ~ITelemetry() = default;
  virtual double ReadSensor(const std::string& sensor, int channel) = 0;
  virtual void Reset() = 0;
};
struct IOther {
  virtual ~IOther() = default;
  virtual int Count() = 0;
};
struct Detail {
  explicit Detail(int code) : Code(code) {}
  int Code;
};

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

[[maybe_unused]] void Calls(ChannelFactory<ITelemetry>& client) {
  [[maybe_unused]] const double value = client.Call(&ITelemetry::ReadSensor, "boiler", 3);
  client.Call(&ITelemetry::Reset);
#if defined(CASE_ARGUMENT_COUNT)
  client.Call(&ITelemetry::ReadSensor, "boiler");
#elif defined(CASE_ARGUMENT_TYPE)
  client.Call(&ITelemetry::ReadSensor, 3, 3);
#elif defined(CASE_RESULT_TYPE)
  [[maybe_unused]] const std::string text = client.Call(&ITelemetry::ReadSensor, "boiler", 3);
#elif defined(CASE_VOID_RESULT)
  [[maybe_unused]] const double nothing = client.Call(&ITelemetry::Reset);
#elif defined(CASE_OTHER_CONTRACT)
  client.Call(&IOther::Count);
#elif defined(CASE_DETAIL_NOT_A_CLASS)
  (void)FaultContractAttribute::Of<int>();
#elif defined(CASE_DETAIL_NOT_DEFAULT_CONSTRUCTIBLE)
  (void)FaultContractAttribute::Of<Detail>();
#endif
}

}  // namespace TypedCallChecks
