// Typed client calls: ChannelFactory<T>::Call names the operation by the
// contract's member function, over a real loopback connection to a
// ServiceHost, on both bindings: results of every shape come back as the
// operation's return type, void operations return void, a declared fault is
// its FaultException<TDetail>. What the compiler refuses is in
// compile/TypedCallChecks.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace TypedCalls {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase;

// Note is the member that can be absent: Last leaves it empty and Find fills it, so the tests see
// both forms arrive.
struct Reading {
  std::string Sensor;
  double Value = 0;
  std::optional<std::string> Note;
};

class SensorError : public Exception {
 public:
  using Exception::Exception;
};
// What the client catches in place of SensorError. It is built from the exception, and its base
// supplies the Message and Type that the fault test reads.
class SensorFault : public WCFExceptionFaultBase {
 public:
  SensorFault() = default;
  explicit SensorFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};

// One operation for each shape of result: a plain value, nothing, an object, a pointer that may be
// null, and an optional from a const function.
struct ITelemetry {
  virtual ~ITelemetry() = default;
  virtual double ReadSensor(const std::string& sensor, int channel) = 0;  // SensorFault for channel < 0
  virtual void Reset() = 0;
  virtual Reading Last(const std::string& sensor) = 0;
  virtual std::shared_ptr<Reading> Find(int id) = 0;           // null for 0
  virtual std::optional<std::string> Label(int channel) const = 0;  // none for 0
  virtual int Undeclared() = 0;  // not declared as an operation
};

class Telemetry : public ITelemetry {
 public:
  double ReadSensor(const std::string& sensor, int channel) override {
    // The text travels in the fault's detail, and the fault test compares it word for word.
    if (channel < 0) throw SensorError("sensor " + sensor + " has no channel " + std::to_string(channel));
    // The result depends on both arguments, so a lost or swapped one shows: "boiler" has 6
    // letters, and with channel 3 gives 6 + 1.5 = 7.5; "ab" with channel 2 gives 3.0. Halves are
    // exact in a double, so the tests can compare with plain equality.
    return static_cast<double>(sensor.size()) + channel * 0.5;
  }
  void Reset() override { ++resets; }
  Reading Last(const std::string& sensor) override { return {sensor, 21.5, std::nullopt}; }
  std::shared_ptr<Reading> Find(int id) override {
    // Id 0 gives a null pointer, which must reach the client as null and not as a default Reading.
    // Id 4 gives a Reading whose Value is 4.0.
    if (id == 0) return nullptr;
    return std::make_shared<Reading>(Reading{"found", id * 1.0, "by id"});
  }
  std::optional<std::string> Label(int channel) const override {
    if (channel == 0) return std::nullopt;
    return "channel " + std::to_string(channel);
  }
  int Undeclared() override { return 0; }

  // Atomic because the operation runs on a thread of the host while the test reads the count from
  // its own.
  std::atomic<int> resets{0};
};

}  // namespace TypedCalls

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;
}  // namespace

// The declarations stand at global scope and name their types in full, which is why those types
// live in a named namespace and not in the unnamed one.
VALDRA_TYPE_DECLARATION(TypedCalls::Reading, type) {
  type.Attribute(DataContractAttribute())
      .Property("Sensor", &TypedCalls::Reading::Sensor, DataMemberAttribute())
      .Property("Value", &TypedCalls::Reading::Value, DataMemberAttribute())
      .Property("Note", &TypedCalls::Reading::Note, DataMemberAttribute());
}
VALDRA_TYPE(TypedCalls::SensorError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(TypedCalls::SensorFault, type) {
  // Ties the fault to SensorError and registers the constructor that takes the exception, so the
  // thrown error can be turned into this detail.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<TypedCalls::SensorError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(TypedCalls::ITelemetry, type) {
  // Parameter names are given as text because C++ keeps none at run time. Undeclared is left out
  // of the list, and the refusal test depends on that; a new operation must be added here before
  // Call can find it.
  type.Interface()
      .Method("ReadSensor", &TypedCalls::ITelemetry::ReadSensor, Parameters("sensor", "channel"),
              FaultContractAttribute::Of<TypedCalls::SensorFault>())
      .Method("Reset", &TypedCalls::ITelemetry::Reset)
      .Method("Last", &TypedCalls::ITelemetry::Last, Parameters("sensor"))
      .Method("Find", &TypedCalls::ITelemetry::Find, Parameters("id"))
      .Method("Label", &TypedCalls::ITelemetry::Label, Parameters("channel"));
}
VALDRA_TYPE_DECLARATION(TypedCalls::Telemetry, type) {
  // The error handler behaviour goes on the implementation, while the fault it may produce is
  // declared on the contract's method. The typed fault test exercises the two together.
  type.Bases<TypedCalls::ITelemetry>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

namespace {

using namespace Platform::ServiceModel;
using namespace Platform::ServiceModel::Channels;
using Platform::Reflection::Type;
using TypedCalls::ITelemetry;

struct TypedCallBinding {
  // Also the suffix of the test's name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  bool soap12;
};

// Each test runs once per binding, with a host and a service of its own, so the reset count starts
// at 0 every time.
class TypedCallsTest : public testing::TestWithParam<TypedCallBinding> {
 protected:
  void SetUp() override {
    // The host gets this very object, not just its type, so a test can read resets directly and
    // compare it with what went over the wire.
    host_ = std::make_unique<ServiceHost>(service_);
    host_->SetTransportThreadCount(1);
    if (GetParam().soap12) {
      host_->AddServiceEndpoint(Type::Of<ITelemetry>(), Soap12HttpBinding(), "http://127.0.0.1:0/telemetry");
    } else {
      host_->AddServiceEndpoint(Type::Of<ITelemetry>(), BasicHttpBinding(), "http://127.0.0.1:0/telemetry");
    }
    host_->Open();
  }
  void TearDown() override { host_->Close(); }

  // Must run after Open, because the address holds the port the system chose. The binding has to
  // be the same kind as the host's. The tests keep the client as a local, so it is destroyed
  // before TearDown closes the host.
  std::unique_ptr<ChannelFactory<ITelemetry>> Client() const {
    const std::string address = host_->Description().Endpoints()[0]->ListenUri();
    if (GetParam().soap12) return std::make_unique<ChannelFactory<ITelemetry>>(Soap12HttpBinding(), address);
    return std::make_unique<ChannelFactory<ITelemetry>>(BasicHttpBinding(), address);
  }

  std::shared_ptr<TypedCalls::Telemetry> service_ = std::make_shared<TypedCalls::Telemetry>();
  std::unique_ptr<ServiceHost> host_;
};

TEST_P(TypedCallsTest, EachResultComesBackAsTheOperationsReturnType) {
  const auto client = Client();
  // Arguments convert to the parameters: a text literal to const std::string&.
  static_assert(std::is_same_v<decltype(client->Call(&ITelemetry::ReadSensor, "boiler", 3)), double>);
  EXPECT_EQ(client->Call(&ITelemetry::ReadSensor, "boiler", 3), 7.5);

  static_assert(std::is_void_v<decltype(client->Call(&ITelemetry::Reset))>);
  client->Call(&ITelemetry::Reset);
  client->Call(&ITelemetry::Reset);
  // Read straight after the calls: Call must wait for a void operation to finish, or the count
  // could still be below 2.
  EXPECT_EQ(service_->resets.load(), 2);

  const TypedCalls::Reading last = client->Call(&ITelemetry::Last, std::string("kiln"));
  EXPECT_EQ(last.Sensor, "kiln");
  EXPECT_EQ(last.Value, 21.5);
  EXPECT_EQ(last.Note, std::nullopt);

  EXPECT_EQ(client->Call(&ITelemetry::Find, 0), nullptr);
  const std::shared_ptr<TypedCalls::Reading> found = client->Call(&ITelemetry::Find, 4);
  // Asserted, not expected, because the next lines dereference the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Value, 4.0);
  EXPECT_EQ(found->Note, "by id");

  // A const member function of the contract; an empty optional for nil.
  EXPECT_EQ(client->Call(&ITelemetry::Label, 0), std::nullopt);
  EXPECT_EQ(client->Call(&ITelemetry::Label, 2), std::optional<std::string>("channel 2"));
}

TEST_P(TypedCallsTest, ADeclaredFaultIsItsTypedFaultException) {
  const auto client = Client();
  // Caught by hand because the detail is checked too. An exception of another type is not caught
  // here and fails the test.
  try {
    client->Call(&ITelemetry::ReadSensor, "boiler", -1);
    FAIL() << "no fault";
  } catch (const FaultException<TypedCalls::SensorFault>& fault) {
    EXPECT_EQ(fault.Detail().Message(), "sensor boiler has no channel -1");
    // The detail names the exception that was thrown, not the fault class, with a dot between
    // namespace and class.
    EXPECT_EQ(fault.Detail().Type(), "TypedCalls.SensorError");
  }
}

TEST_P(TypedCallsTest, AMemberFunctionNotDeclaredAsAnOperationIsRefusedBeforeSending) {
  const auto client = Client();
  try {
    client->Call(&ITelemetry::Undeclared);
    FAIL() << "called";
  } catch (const Platform::ArgumentException& error) {
    EXPECT_NE(error.Message().find("no operation of the contract 'ITelemetry'"), std::string::npos) << error.Message();
  }
  // The by-name call is still there for callers that know names only.
  EXPECT_EQ(client->Invoke<double>("ReadSensor", std::string("ab"), 2), 3.0);
}

// By name, a void operation read as a value is refused before it is sent,
// rather than answered with a made-up 0; read as void it is called.
TEST_P(TypedCallsTest, AVoidOperationReadByNameAsAValueIsRefused) {
  const auto client = Client();
  // Taken before the refused call, so the two comparisons below tell "not sent" (unchanged) from
  // "called once" (one more).
  const int before = service_->resets;
  try {
    client->Invoke<double>("Reset");
    FAIL() << "called";
  } catch (const Platform::InvalidOperationException& error) {
    EXPECT_NE(error.Message().find("'Reset' of the contract 'ITelemetry' returns nothing"), std::string::npos)
        << error.Message();
  }
  EXPECT_EQ(service_->resets, before);
  client->Invoke<void>("Reset");
  EXPECT_EQ(service_->resets, before + 1);
}

// The lambda names the runs after their binding; by default GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(Bindings, TypedCallsTest,
                         testing::Values(TypedCallBinding{"BasicHttpBinding", false},
                                         TypedCallBinding{"Soap12HttpBinding", true}),
                         [](const testing::TestParamInfo<TypedCallBinding>& info) { return info.param.name; });

}  // namespace
