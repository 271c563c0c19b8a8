// Slips in a contract's declaration that used to compile, open and then
// fail silently: each is now an error of ServiceHost::Open and of
// ChannelFactory naming what to fix, a warning at Open, or an Info record
// saying why an exception reached the client as a generic fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"
#include "wcf/support/Shop.h"

// A free function of no namespace: its raising site has no "::" before
// its name, so it names no function of a class.
void FailAtTopLevel();

namespace ContractChecks {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase;

// Declared with the one-line VALDRA_TYPE, but no data contract.
struct Sensor {
  std::string Name;
};
// Reached through Reading::State, so the refusal has to find it one level inside an operation's
// result. The expected error points to EnumMember as the remedy.
enum class Mode { Idle, Busy };  // declared without member names
// Is itself declared as a data contract, so only the type of State can get IEnumResult refused.
struct Reading {
  Mode State = Mode::Idle;
};
struct Sample {
  long double Value = 0;  // the serializer has no form for long double
};
// Puts a second collection and a second contract between the operation and the bad member: vector
// of Batch, Batch::Samples, then Sample::Value. Both outer types are declared correctly, so the
// check has to descend the whole way.
struct Batch {
  std::vector<Sample> Samples;
};
// Serves as a fault detail that is neither a data contract nor derived from Exception, the two
// properties the expected error says are missing.
struct BareDetail {
  int Code = 0;
};
// Unlike BareDetail, this detail is a data contract. What cannot be carried is its member's type,
// Sensor, so the error has to name the member and not the detail alone.
struct WhereDetail {
  Sensor Where;
};
// A data contract that refers to itself: carried, and the check ends.
struct Node {
  int Value = 0;
  // Leads the type walk back to Node, so a check that did not remember visited types would never
  // end. The pointer also lets the struct hold its own type, and it is null by default.
  std::shared_ptr<Node> Next;
};

struct IUnmarkedParameter {
  virtual ~IUnmarkedParameter() = default;
  virtual double Read(const Sensor& sensor) = 0;
};
struct IEnumResult {
  virtual ~IEnumResult() = default;
  virtual Reading Last() = 0;
};
struct INestedMember {
  virtual ~INestedMember() = default;
  virtual void Store(std::vector<Batch> batches) = 0;
};
struct IListParameter {
  virtual ~IListParameter() = default;
  // The element type int is not the problem here; the container is. The expected error offers
  // std::vector instead.
  virtual int Count(std::list<int> values) = 0;
};
struct IBareFault {
  virtual ~IBareFault() = default;
  virtual void Calibrate() = 0;
};
struct IDeepFault {
  virtual ~IDeepFault() = default;
  virtual void Flush() = 0;
};
struct ICycle {
  virtual ~ICycle() = default;
  // Uses Node both as parameter and as result, so the self-reference is met on both sides of the
  // operation.
  virtual Node Walk(const Node& start) = 0;
};

// One service class behind every contract above; each host serves one.
struct Plant : IUnmarkedParameter, IEnumResult, INestedMember, IListParameter, IBareFault, IDeepFault, ICycle {
  // The bodies from here on only make Plant a concrete class. The tests open hosts on it and build
  // channel factories but dispatch none of these operations.
  double Read(const Sensor&) override { return 0; }
  Reading Last() override { return {}; }
  void Store(std::vector<Batch>) override {}
  int Count(std::list<int> values) override { return static_cast<int>(values.size()); }
  void Calibrate() override {}
  void Flush() override {}
  Node Walk(const Node& start) override { return start; }
};

// The warnings: fault contracts without an error handler, and a detail
// class that names no exception type.
class SensorError : public Exception {
 public:
  using Exception::Exception;
};
// Registered as a type, yet no fault detail here is tied to it. That makes channel 2 the case of
// an exception raised in the right place but without a fault contract.
class CalibrationError : public Exception {
 public:
  using Exception::Exception;
};
class SensorFault : public WCFExceptionFaultBase {
 public:
  SensorFault() = default;
  // Takes the general Exception, not SensorError, and matches the constructor registered in the
  // type declaration below. The link to SensorError comes from an attribute there, not from this
  // signature.
  explicit SensorFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};
// Has the same shape as SensorFault. The two differ only in their type declarations, where this
// one gets no WCFExceptionTypeAttribute.
class UnmarkedFault : public WCFExceptionFaultBase {
 public:
  UnmarkedFault() = default;
  explicit UnmarkedFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};
struct ITelemetry {
  virtual ~ITelemetry() = default;
  virtual double ReadChannel(int channel) = 0;
};
// Has two operations so that one detail class is declared twice, which lets the test tell a
// warning per class from a warning per operation.
struct IUnmarkedFaults {
  virtual ~IUnmarkedFaults() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
};
// No error-handler behaviour.
struct QuietTelemetry : ITelemetry {
  double ReadChannel(int) override { return 1; }
};
// Carries the error-handler behaviour, unlike QuietTelemetry, so the only thing left to warn about
// is the detail class.
struct Unmarked : IUnmarkedFaults {
  void Start() override {}
  void Stop() override {}
};

// What ReadChannel(channel) raises, by channel, and where:
//   1  SensorError in the helper Check (a member function)
//   2  CalibrationError in the operation, declared by no fault contract
//   3  SensorError in the operation: promoted to SensorFault
//   4  SensorError in a free function of this namespace
//   5  SensorError in a free function of no namespace
void FailInAFreeFunction() { throw SensorError("free function"); }
class Telemetry : public ITelemetry {
 public:
  double ReadChannel(int channel) override {
    switch (channel) {
      // Check throws on every call, so the return after it only completes the branch. The same
      // holds for the two free-function branches below.
      case 1:
        Check(channel);
        return 0;
      case 2:
        throw CalibrationError("not calibrated");
      case 3:
        throw SensorError("sensor 3 is gone");
      case 4:
        FailInAFreeFunction();
        return 0;
      default:
        FailAtTopLevel();
        return 0;
    }
  }

 private:
  // A member of the service class but not declared in ITelemetry. Its raising site therefore names
  // a class function that is no operation, which separates channel 1 from the free functions of
  // channels 4 and 5.
  void Check(int channel) { throw SensorError("sensor " + std::to_string(channel) + " does not answer"); }
};

}  // namespace ContractChecks

// Defined only here because it needs the complete SensorError, while the declaration at the top
// lets Telemetry call it earlier. Moving it into a namespace would turn channel 5 into a repeat of
// channel 4.
void FailAtTopLevel() { throw ContractChecks::SensorError("top level"); }

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
using Platform::ServiceModel::FaultContractAttribute;
}  // namespace

// The empty parentheses are the list of bases. Name is registered as a member, so the type is
// known to reflection and still carries no DataContractAttribute, which is exactly what the first
// refused case needs.
VALDRA_TYPE(ContractChecks::Sensor, (), Name)
VALDRA_TYPE_DECLARATION(ContractChecks::Reading, type) {
  type.Attribute(DataContractAttribute()).Property("State", &ContractChecks::Reading::State, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(ContractChecks::Sample, type) {
  type.Attribute(DataContractAttribute()).Property("Value", &ContractChecks::Sample::Value, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(ContractChecks::Batch, type) {
  type.Attribute(DataContractAttribute()).Property("Samples", &ContractChecks::Batch::Samples, DataMemberAttribute());
}
VALDRA_TYPE(ContractChecks::BareDetail, (), Code)
VALDRA_TYPE_DECLARATION(ContractChecks::WhereDetail, type) {
  type.Attribute(DataContractAttribute()).Property("Where", &ContractChecks::WhereDetail::Where, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(ContractChecks::Node, type) {
  type.Attribute(DataContractAttribute())
      .Property("Value", &ContractChecks::Node::Value, DataMemberAttribute())
      .Property("Next", &ContractChecks::Node::Next, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(ContractChecks::IUnmarkedParameter, type) {
  // The string given to Parameters is the name the error quotes as "parameter 'sensor'". Renaming
  // it here breaks the expected text, whereas renaming the C++ parameter does not.
  type.Interface().Method("Read", &ContractChecks::IUnmarkedParameter::Read, Parameters("sensor"));
}
VALDRA_TYPE_DECLARATION(ContractChecks::IEnumResult, type) {
  type.Interface().Method("Last", &ContractChecks::IEnumResult::Last);
}
VALDRA_TYPE_DECLARATION(ContractChecks::INestedMember, type) {
  type.Interface().Method("Store", &ContractChecks::INestedMember::Store, Parameters("batches"));
}
VALDRA_TYPE_DECLARATION(ContractChecks::IListParameter, type) {
  type.Interface().Method("Count", &ContractChecks::IListParameter::Count, Parameters("values"));
}
VALDRA_TYPE_DECLARATION(ContractChecks::IBareFault, type) {
  // The operation has no parameters and returns void, so the fault contract is the only part of it
  // that can be refused.
  type.Interface().Method("Calibrate", &ContractChecks::IBareFault::Calibrate,
                          FaultContractAttribute::Of<ContractChecks::BareDetail>());
}
VALDRA_TYPE_DECLARATION(ContractChecks::IDeepFault, type) {
  type.Interface().Method("Flush", &ContractChecks::IDeepFault::Flush,
                          FaultContractAttribute::Of<ContractChecks::WhereDetail>());
}
VALDRA_TYPE_DECLARATION(ContractChecks::ICycle, type) {
  type.Interface().Method("Walk", &ContractChecks::ICycle::Walk, Parameters("start"));
}
// Lists the same seven interfaces as the C++ base list. A contract added to Plant has to be added
// in both places before a host can be expected to serve it.
VALDRA_TYPE(ContractChecks::Plant,
            (ContractChecks::IUnmarkedParameter, ContractChecks::IEnumResult, ContractChecks::INestedMember,
             ContractChecks::IListParameter, ContractChecks::IBareFault, ContractChecks::IDeepFault,
             ContractChecks::ICycle))

VALDRA_TYPE(ContractChecks::SensorError, (Platform::Exception))
VALDRA_TYPE(ContractChecks::CalibrationError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(ContractChecks::SensorFault, type) {
  // The WCFExceptionTypeAttribute ties this detail to SensorError. With the registered constructor
  // from an Exception, it lets channel 3 come back as a typed SensorFault.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<ContractChecks::SensorError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(ContractChecks::UnmarkedFault, type) {
  // Leaves out WCFExceptionTypeAttribute on purpose; adding it would remove the warning that
  // ADetailClassNamingNoExceptionIsWarnedOfOnce expects.
  type.Bases<WCF::WCFExceptionFaultBase>().Attribute(DataContractAttribute()).Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(ContractChecks::ITelemetry, type) {
  // SensorFault is the only declared detail, so a SensorError can be promoted and a
  // CalibrationError cannot.
  type.Interface().Method("ReadChannel", &ContractChecks::ITelemetry::ReadChannel,
                          FaultContractAttribute::Of<ContractChecks::SensorFault>());
}
VALDRA_TYPE_DECLARATION(ContractChecks::IUnmarkedFaults, type) {
  type.Interface()
      .Method("Start", &ContractChecks::IUnmarkedFaults::Start,
              FaultContractAttribute::Of<ContractChecks::UnmarkedFault>())
      .Method("Stop", &ContractChecks::IUnmarkedFaults::Stop,
              FaultContractAttribute::Of<ContractChecks::UnmarkedFault>());
}
// The plain form attaches no error-handler behaviour, which is the condition for the warning at
// Open. Telemetry implements the same contract with the behaviour attached.
VALDRA_TYPE(ContractChecks::QuietTelemetry, (ContractChecks::ITelemetry))
VALDRA_TYPE_DECLARATION(ContractChecks::Unmarked, type) {
  type.Bases<ContractChecks::IUnmarkedFaults>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
VALDRA_TYPE_DECLARATION(ContractChecks::Telemetry, type) {
  type.Bases<ContractChecks::ITelemetry>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

namespace {

using namespace Platform::ServiceModel;
using Platform::Reflection::Type;
using testing::HasSubstr;

// Tells which component wrote a record: the host warns of a missing error handler, while the
// handler behaviour reports unmarked detail classes and exceptions it left generic.
constexpr const char* HostLogger = "Valdra.Common.Toolkit.Platform.ServiceModel.ServiceHost";
constexpr const char* HandlerLogger = "Valdra.Common.Toolkit.WCF.WCFErrorHandlerBehaviorAttribute";

// One contract that both Open and ChannelFactory must refuse. The entries of named are looked for
// as separate substrings, so the wording between them may change freely.
struct RefusedCase {
  const char* name;
  const Type* contract;
  std::vector<std::string> named;  // what the error names
};

class ContractCheckTest : public LogTests::LogCaptureTest {
 protected:
  // The events at `level`, from the `from`th on.
  std::vector<LogTests::KeptEvent> EventsAt(const std::string& level, std::size_t from = 0) {
    // Works on one snapshot, so the size and the indexing agree. With from = 4 and six events,
    // only those at index 4 and 5 are considered; a from at or past the end gives an empty result.
    const auto events = Events();
    std::vector<LogTests::KeptEvent> kept;
    for (std::size_t i = from; i < events.size(); ++i) {
      if (events[i].level == level) kept.push_back(events[i]);
    }
    return kept;
  }
};

TEST_F(ContractCheckTest, OpenAndChannelFactoryRefuseWhatNoCallCouldCarryNamingIt) {
  const RefusedCase cases[] = {
      {"an undeclared data contract as parameter",
       &Type::Of<ContractChecks::IUnmarkedParameter>(),
       {"operation 'Read'", "ContractChecks.IUnmarkedParameter", "parameter 'sensor'", "'ContractChecks.Sensor'",
        "declare it with DataContractAttribute"}},
      {"an enum without member names inside the result",
       &Type::Of<ContractChecks::IEnumResult>(),
       {"operation 'Last'", "data member 'ContractChecks.Reading.State' of its result", "'ContractChecks.Mode'",
        "EnumMember"}},
      {"a member two contracts deep inside a collection parameter",
       &Type::Of<ContractChecks::INestedMember>(),
       {"operation 'Store'", "data member 'ContractChecks.Sample.Value' of its parameter 'batches'"}},
      {"a collection the reader cannot build",
       &Type::Of<ContractChecks::IListParameter>(),
       {"operation 'Count'", "parameter 'values'", "std::vector"}},
      {"a fault detail that is no data contract",
       &Type::Of<ContractChecks::IBareFault>(),
       {"operation 'Calibrate'", "detail 'ContractChecks.BareDetail'", "neither a data contract nor an exception"}},
      {"a fault detail with an uncarriable member",
       &Type::Of<ContractChecks::IDeepFault>(),
       {"operation 'Flush'", "data member 'ContractChecks.WhereDetail.Where' of the detail",
        "'ContractChecks.Sensor'"}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host for each case, because a refused Open leaves the host Faulted.
    ServiceHost host(Type::Of<ContractChecks::Plant>());
    host.AddServiceEndpoint(*c.contract, "urn:plant");
    try {
      host.Open();
      // ADD_FAILURE records the failure and goes on, so the state check, the client side and the
      // remaining cases still run.
      ADD_FAILURE() << "Open accepted the contract";
    } catch (const Platform::InvalidOperationException& error) {
      for (const std::string& part : c.named) EXPECT_THAT(error.Message(), HasSubstr(part));
    }
    EXPECT_EQ(host.State(), CommunicationState::Faulted);

    try {
      // Construction alone has to throw. No call is made, so nothing needs to listen at the
      // address.
      ChannelFactoryBase client(*c.contract, Channels::BasicHttpBinding(), "http://127.0.0.1:9/plant");
      ADD_FAILURE() << "ChannelFactory accepted the contract";
    } catch (const Platform::InvalidOperationException& error) {
      for (const std::string& part : c.named) EXPECT_THAT(error.Message(), HasSubstr(part));
    }
  }
}

TEST_F(ContractCheckTest, AContractThatRefersToItselfIsCarried) {
  ServiceHost host(Type::Of<ContractChecks::Plant>());
  host.AddServiceEndpoint(Type::Of<ContractChecks::ICycle>(), "urn:plant");
  EXPECT_NO_THROW(host.Open());
  EXPECT_NO_THROW(ChannelFactory<ContractChecks::ICycle>(Channels::BasicHttpBinding(), "http://127.0.0.1:9/plant"));
}

TEST_F(ContractCheckTest, FaultContractsWithoutAnErrorHandlerAreWarnedOfOnce) {
  ServiceHost host(Type::Of<ContractChecks::QuietTelemetry>());
  host.AddServiceEndpoint(Type::Of<ContractChecks::ITelemetry>(), "urn:telemetry");
  // Exposes the same contract a second time, so a warning given per endpoint would make two
  // records instead of one.
  host.AddServiceEndpoint(Type::Of<ContractChecks::ITelemetry>(), "urn:telemetry-too");
  host.Open();
  const auto warnings = EventsAt("WARN");
  // ASSERT rather than EXPECT, since the lines below index warnings[0].
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_EQ(warnings[0].logger, HostLogger);
  EXPECT_THAT(warnings[0].message, HasSubstr("'ContractChecks.QuietTelemetry'"));
  EXPECT_THAT(warnings[0].message, HasSubstr("'ReadChannel'"));
  EXPECT_THAT(warnings[0].message, HasSubstr("WCFErrorHandlerBehaviorAttribute"));
}

TEST_F(ContractCheckTest, ADetailClassNamingNoExceptionIsWarnedOfOnce) {
  ServiceHost host(Type::Of<ContractChecks::Unmarked>());
  host.AddServiceEndpoint(Type::Of<ContractChecks::IUnmarkedFaults>(), "urn:unmarked");
  host.Open();
  const auto warnings = EventsAt("WARN");
  ASSERT_EQ(warnings.size(), 1U);  // two operations declare it
  EXPECT_EQ(warnings[0].logger, HandlerLogger);
  EXPECT_THAT(warnings[0].message, HasSubstr("'ContractChecks.UnmarkedFault'"));
  EXPECT_THAT(warnings[0].message, HasSubstr("WCFExceptionTypeAttribute"));
}

TEST_F(ContractCheckTest, AWellDeclaredServiceOpensWithoutWarnings) {
  ServiceHost host(Type::Of<Shop::ShopService>());
  host.AddServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop");
  host.AddServiceEndpoint(Type::Of<Shop::IShopAdmin>(), "urn:shop-admin");
  host.Open();
  // Stricter than the test's name: no record of any level may appear, not just no warning.
  EXPECT_TRUE(Events().empty());
}

struct ReasonCase {
  int channel;
  const char* reason;  // null: promoted, no record
};

TEST_F(ContractCheckTest, AnExceptionLeftGenericIsLoggedAtInfoWithTheReason) {
  ServiceHost host(Type::Of<ContractChecks::Telemetry>());
  host.AddServiceEndpoint(Type::Of<ContractChecks::ITelemetry>(), "urn:telemetry");
  host.Open();
  const ReasonCase cases[] = {
      {1, "it was raised in 'Check', which is no operation of the contracts of 'ContractChecks.Telemetry'"},
      {2, "the operation 'ReadChannel' declares no fault contract for 'ContractChecks.CalibrationError'"},
      {3, nullptr},
      {4, "it was raised in 'FailInAFreeFunction', which is no operation"},
      {5, "its raising site names no operation"},
  };
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.channel);
    // The log grows across the cases, so each one counts only the records written after this
    // point.
    const std::size_t before = Events().size();
    // The reply goes through its XML text and back, so the assertions see what a client would read
    // and not the objects the host built.
    const auto reply = Channels::Message::ReadFrom(host.Dispatch("ReadChannel", {c.channel}).ToXml());
    ASSERT_TRUE(reply.IsFault());
    const auto fault = Channels::MessageFault::CreateFault(reply);
    const auto infos = EventsAt("INFO", before);
    // Only channel 3 comes here: SensorError is raised in the operation itself and has a matching
    // fault contract, so the detail is typed and no Info record explains anything.
    if (c.reason == nullptr) {
      EXPECT_EQ(fault.GetDetail<ContractChecks::SensorFault>().Message(), "sensor 3 is gone");
      EXPECT_TRUE(infos.empty());
    } else {
      // The generic fault is recognised by its subcode. The client learns no reason from it, which
      // is why the Info record has to give one.
      EXPECT_EQ(fault.Code().SubCode()->Name(), "InternalServiceFault");
      ASSERT_EQ(infos.size(), 1U);
      EXPECT_EQ(infos[0].logger, HandlerLogger);
      // The record is checked in two parts, the fixed text shared by all unpromoted exceptions and
      // then the reason particular to this channel.
      EXPECT_THAT(infos[0].message, HasSubstr(std::string(WCF::WCFErrorHandlerBehaviorAttribute::UnpromotedMessage)));
      EXPECT_THAT(infos[0].message, HasSubstr(c.reason));
    }
    // Holds for all five channels, promoted or not: the Info record comes in addition to the
    // single error record and never replaces it.
    EXPECT_EQ(EventsAt("ERROR", before).size(), 1U);  // the exception itself, as before
  }
}

}  // namespace
