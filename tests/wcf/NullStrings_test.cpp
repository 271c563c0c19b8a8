// Null strings as a .NET peer sends them (i:nil="true" for every string it
// never set): read as "" into std::string, kept null by
// std::optional<std::string>; a typed fault whose detail carries one is
// still its typed fault, and a detail that cannot be read is logged with
// the member that failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace NullStrings {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase;

// Name and Operator receive the same nil markup in the tests, so the field type alone decides
// between "" and null. Tags covers strings held as list items, and Code is the member given text
// that is not a number.
struct Station {
  std::string Name;
  std::optional<std::string> Operator;
  std::vector<std::string> Tags;
  int Code = 0;
};

// Inside this class, Station is the string member and hides the struct of the same name.
class StationFault : public WCFExceptionFaultBase {
 public:
  StationFault() = default;
  std::string Station;
  int Code = 0;
};

// Only the description of this contract is used: the tests hand a reply message straight to the
// formatter, with no implementation or host.
struct IStations {
  virtual ~IStations() = default;
  virtual std::string Open(int id) = 0;
};

}  // namespace NullStrings

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;
}  // namespace

// The names given here are the element names looked for in the XML, and they also appear in the
// error text, as in "(member Station.Code)".
VALDRA_TYPE_DECLARATION(NullStrings::Station, type) {
  type.Attribute(DataContractAttribute())
      .Property("Name", &NullStrings::Station::Name, DataMemberAttribute())
      .Property("Operator", &NullStrings::Station::Operator, DataMemberAttribute())
      .Property("Tags", &NullStrings::Station::Tags, DataMemberAttribute())
      .Property("Code", &NullStrings::Station::Code, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(NullStrings::StationFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Property("Station", &NullStrings::StationFault::Station, DataMemberAttribute())
      .Property("Code", &NullStrings::StationFault::Code, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(NullStrings::IStations, type) {
  // The fault contract ties StationFault to Open. Fault() takes its action from Faults()[0], so a
  // second fault contract placed before this one would change the action it sends.
  type.Interface().Method("Open", &NullStrings::IStations::Open,
                          Platform::ServiceModel::FaultContractAttribute::Of<NullStrings::StationFault>());
}

namespace {

using namespace Platform::ServiceModel;
using namespace Platform::Serialization;
using Platform::Reflection::Object;
using Platform::Reflection::Type;
using testing::HasSubstr;

// The default data contract namespace ends with the type's own namespace, so this must change if
// NullStrings is renamed.
constexpr const char* StationNs = "http://schemas.datacontract.org/2004/07/NullStrings";
constexpr const char* Xsi = "http://www.w3.org/2001/XMLSchema-instance";

DataContractElement Parse(const std::string& xml) { return DataContractElement::ReadFrom(xml); }

// The members go in as raw XML without escaping. The root binds the prefix i, so they can use
// i:nil without declaring it.
std::string StationXml(const std::string& members) {
  return std::string("<Station xmlns=\"") + StationNs + "\" xmlns:i=\"" + Xsi + "\">" + members + "</Station>";
}

TEST(NullStrings, ANilStringIsEmptyAndANilOptionalStringStaysNull) {
  // Members stand in alphabetical order, the data contract default. Array items have a namespace
  // of their own, hence the prefix a declared on Tags.
  const auto station = DataContractSerializer::ReadObject<NullStrings::Station>(
      Parse(StationXml("<Code>3</Code><Name i:nil=\"true\"/><Operator i:nil=\"true\"/><Tags xmlns:a=\"http://"
                       "schemas.microsoft.com/2003/10/Serialization/Arrays\"><a:string>north</a:string><a:string "
                       "i:nil=\"true\"/></Tags>")));
  EXPECT_EQ(station.Name, "");
  EXPECT_EQ(station.Operator, std::nullopt);
  // A nil item keeps its place as "": two elements in, two strings out.
  EXPECT_EQ(station.Tags, (std::vector<std::string>{"north", ""}));
  EXPECT_EQ(station.Code, 3);

  // Text is text; an empty element is "" for both.
  const auto named = DataContractSerializer::ReadObject<NullStrings::Station>(
      Parse(StationXml("<Name>Kiln</Name><Operator/>")));
  EXPECT_EQ(named.Name, "Kiln");
  // Comparing with an engaged optional matters: std::nullopt would not equal it.
  EXPECT_EQ(named.Operator, std::optional<std::string>(""));
}

TEST(NullStrings, AMemberThatCannotBeReadIsNamedWithItsPath) {
  try {
    (void)DataContractSerializer::ReadObject<NullStrings::Station>(Parse(StationXml("<Code>three</Code>")));
    // FAIL returns from the test, so this is reached only when the read did not throw.
    FAIL() << "read";
  } catch (const SerializationException& error) {
    EXPECT_THAT(error.Message(), HasSubstr("'three'"));
    EXPECT_THAT(error.Message(), HasSubstr("(member Station.Code)"));
  }
}

class TypedFaultDetailTest : public LogTests::LogCaptureTest {
 protected:
  const OperationDescription& Open() {
    return *ContractDescription::GetContract(Type::Of<NullStrings::IStations>()).FindOperation("Open");
  }

  // The fault as the service writes it, with one member's element replaced
  // by `member`, as a .NET peer might send it.
  Channels::Message Fault(const std::string& name, const std::string& member) {
    NullStrings::StationFault detail;
    detail.Station = "Kiln";
    detail.Code = 3;
    const FaultException<NullStrings::StationFault> fault(detail, "station down");
    std::string xml = Channels::Message::CreateMessage(Channels::MessageVersion::Soap11, fault.CreateMessageFault(),
                                                       Open().Faults()[0].Action)
                          .ToXml();
    // Any name other than "Station" selects the Code element. Both texts must match the values set
    // on detail above, since the search is for the exact serialized form.
    const std::string written = name == "Station" ? "<Station>Kiln</Station>" : "<Code>3</Code>";
    const auto at = xml.find(written);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a Message.
    EXPECT_NE(at, std::string::npos) << xml;
    if (at != std::string::npos) xml.replace(at, written.size(), member);
    // Parsing the edited text again gives the formatter a message read from XML, not one built in
    // memory.
    return Channels::Message::ReadFrom(xml);
  }
};

TEST_F(TypedFaultDetailTest, ANilStringMemberStillGivesTheTypedFault) {
  // The replacement declares i itself, so it does not depend on which prefixes the envelope has
  // bound around it.
  const auto reply = Fault("Station", std::string("<Station i:nil=\"true\" xmlns:i=\"") + Xsi + "\"/>");
  try {
    (void)DataContractOperationFormatter::DeserializeReply(Open(), reply);
    FAIL() << "no fault";
  } catch (const FaultException<NullStrings::StationFault>& fault) {
    EXPECT_EQ(fault.Detail().Station, "");
    EXPECT_EQ(fault.Detail().Code, 3);
  }
  // An unreadable detail leaves a WARN record, so an empty log shows that the nil was read
  // normally.
  EXPECT_TRUE(Events().empty());
}

TEST_F(TypedFaultDetailTest, ADetailThatCannotBeReadIsLoggedWithTheMember) {
  const auto reply = Fault("Code", "<Code>three</Code>");
  try {
    (void)DataContractOperationFormatter::DeserializeReply(Open(), reply);
    FAIL() << "no fault";
  } catch (const FaultException<NullStrings::StationFault>&) {
    // This handler stands before the one for FaultException<> because C++ takes the first handler
    // that matches.
    FAIL() << "the typed fault, from a detail that does not read";
  } catch (const FaultException<>& fault) {
    // The reason is carried outside the detail, so it survives when the detail cannot be read.
    EXPECT_EQ(fault.Reason().ToString(), "station down");
  }
  const auto events = Events();
  // ASSERT stops the test here, since events[0] below would be out of range on an empty list.
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, "WARN");
  EXPECT_EQ(events[0].logger, "Valdra.Common.Toolkit.Platform.ServiceModel.DataContractOperationFormatter");
  EXPECT_THAT(events[0].message, HasSubstr("'Open'"));
  // The type is logged with a dot between namespace and name, not the C++ "::".
  EXPECT_THAT(events[0].message, HasSubstr("'NullStrings.StationFault'"));
  EXPECT_THAT(events[0].message, HasSubstr("(member StationFault.Code)"));
}

}  // namespace
