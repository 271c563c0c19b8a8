// FaultException and FaultException<TDetail>: the message fault they make
// (code, reason, detail) and the action of the fault message built from
// them.
#include "valdra/platform/servicemodel/FaultException.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Till {
// The detail type of the typed faults. Remark is optional, so an unset one can be told from an
// empty text.
struct Receipt {
  std::string Number;
  std::optional<std::string> Remark;
};
}  // namespace Till

// Gives the serialiser the member names and how to reach them. The attributes set no name or
// namespace, so the contract is called Receipt and its namespace ends in the C++ namespace, as
// TillNs spells out.
VALDRA_TYPE_DECLARATION(Till::Receipt, type) {
  using Valdra::Common::Toolkit::Platform::Serialization::DataContractAttribute;
  using Valdra::Common::Toolkit::Platform::Serialization::DataMemberAttribute;
  type.Attribute(DataContractAttribute())
      .Property("Number", &Till::Receipt::Number, DataMemberAttribute())
      .Property("Remark", &Till::Receipt::Remark, DataMemberAttribute());
}

namespace FaultExceptionTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

const std::string TillNs = "http://schemas.datacontract.org/2004/07/Till";
const std::string DefaultFaultAction = "http://www.w3.org/2005/08/addressing/soap/fault";

TEST(FaultExceptionTest, CreateMessageFaultCarriesDetailAndReason) {
  // The same text with & and < goes into detail and reason. Both must hold it unescaped, since
  // escaping belongs to the written XML.
  const FaultException<Till::Receipt> error(Till::Receipt{"R-7 & <8>", std::nullopt}, "receipt R-7 & <8> refused");
  EXPECT_EQ(error.Message(), "receipt R-7 & <8> refused");
  EXPECT_EQ(error.Detail().Number, "R-7 & <8>");

  const MessageFault fault = error.CreateMessageFault();
  // No code was passed, so the fault falls back to a sender code.
  EXPECT_TRUE(fault.Code().IsSenderFault());
  // A reason given as a plain string is stored with the language en-US.
  EXPECT_EQ(fault.Reason(), FaultReason("receipt R-7 & <8> refused", "en-US"));
  ASSERT_TRUE(fault.HasDetail());
  // The unset Remark is still present as a nil element after Number; it is not left out.
  EXPECT_EQ(*fault.Detail(),
            DataContractElement::WithChildren("Receipt", TillNs,
                                              {DataContractElement::WithText("Number", TillNs, "R-7 & <8>"),
                                               DataContractElement::Nil("Remark", TillNs)}));
  const Till::Receipt detail = fault.GetDetail<Till::Receipt>();
  EXPECT_EQ(detail.Number, "R-7 & <8>");
  EXPECT_EQ(detail.Remark, std::nullopt);
}

TEST(FaultExceptionTest, EveryPartGivenIsKept) {
  // A receiver code with a subcode differs from the sender default, so losing the argument on the
  // way would show.
  const FaultCode code = FaultCode::CreateReceiverFaultCode("TillClosed", "urn:till/codes");
  const FaultException<Till::Receipt> error(Till::Receipt{"R-1", "late"}, FaultReason("closed"), code,
                                            "urn:till/ClosedFault");
  EXPECT_EQ(error.Action(), "urn:till/ClosedFault");
  const MessageFault fault = error.CreateMessageFault();
  EXPECT_EQ(fault.Code(), code);
  EXPECT_EQ(fault.GetDetail<Till::Receipt>().Remark, "late");
}

TEST(FaultExceptionTest, TheUntypedFaultHasNoDetail) {
  const FaultException<> error("plain");
  EXPECT_EQ(error.Action(), "");
  const MessageFault fault = error.CreateMessageFault();
  EXPECT_TRUE(fault.Code().IsSenderFault());
  EXPECT_EQ(fault.Reason().ToString(), "plain");
  EXPECT_FALSE(fault.HasDetail());
  // Asking for a detail that is not there throws and does not hand back an empty Receipt.
  EXPECT_THROW(fault.GetDetail<Till::Receipt>(), SerializationException);
  // A typed fault is caught as the untyped one.
  const FaultException<>& asBase = FaultException<Till::Receipt>(Till::Receipt{}, "typed");
  // The call goes through the base reference and still yields the detail, so it must reach the
  // typed version. The temporary lives as long as asBase, because a const reference is bound to
  // it.
  EXPECT_TRUE(asBase.CreateMessageFault().HasDetail());
}

// One row of the table for the action test. The version is kept by address and read when the test
// body runs, so building the table copies no version object.
struct ActionCase {
  const char* name;
  const MessageVersion* version;
  const char* action;         // of the fault exception
  const char* messageAction;  // of the message built from it
  bool actionHeader;          // whether the envelope carries a:Action
};

class FaultActionTest : public testing::TestWithParam<ActionCase> {};

TEST_P(FaultActionTest, TheMessageTakesTheFaultsActionOrTheDefault) {
  const ActionCase& c = GetParam();
  const FaultException<Till::Receipt> error(Till::Receipt{"R-2", std::nullopt}, FaultReason("refused"),
                                            FaultCode::CreateSenderFaultCode(), c.action);
  EXPECT_EQ(error.Action(), c.action);
  // The fault and its action are handed over separately: the message fault holds code, reason and
  // detail, and the action ends up in the headers.
  const Message message = Message::CreateMessage(*c.version, error.CreateMessageFault(), error.Action());
  // For Soap11Given this is still urn:till/RefusedFault, although the envelope does not carry it.
  // For Soap12Default the empty action has become the addressing fault URI.
  EXPECT_EQ(message.Headers().Action(), c.messageAction);
  // The header closes right after the action, so this text matches just when a:Action is the sole
  // header.
  const std::string header =
      std::string("<s:Header><a:Action s:mustUnderstand=\"1\">") + c.messageAction + "</a:Action></s:Header>";
  // Comparing the search result with the flag tests presence and absence in one statement.
  EXPECT_EQ(message.ToXml().find(header) != std::string::npos, c.actionHeader) << message.ToXml();
  // The exact text above would also be missing if the header were written in another form.
  // Searching for the bare word makes the SOAP 1.1 rows prove that there is none.
  EXPECT_EQ(message.ToXml().find("Action") != std::string::npos, c.actionHeader) << message.ToXml();

  const Message read = Message::ReadFrom(message.ToXml());
  // Reading starts from the XML alone, so an action that was kept beside the envelope is gone:
  // Soap11Given comes back empty.
  EXPECT_EQ(read.Headers().Action(), c.actionHeader ? c.messageAction : "");
  // The detail lies in the body and must survive in both versions, with or without the header.
  EXPECT_EQ(MessageFault::CreateFault(read).GetDetail<Till::Receipt>().Number, "R-2");
}

// The rows pair each version with an empty and a given action. The lambda turns the row's name
// into the test name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Versions, FaultActionTest,
                         testing::Values(ActionCase{"Soap12Default", &MessageVersion::Soap12WSAddressing10, "",
                                                    "http://www.w3.org/2005/08/addressing/soap/fault", true},
                                         ActionCase{"Soap12Given", &MessageVersion::Soap12WSAddressing10,
                                                    "urn:till/RefusedFault", "urn:till/RefusedFault", true},
                                         // SOAP 1.1 has no addressing header; a given action stays with the
                                         // message for the transport.
                                         ActionCase{"Soap11Default", &MessageVersion::Soap11, "", "", false},
                                         ActionCase{"Soap11Given", &MessageVersion::Soap11, "urn:till/RefusedFault",
                                                    "urn:till/RefusedFault", false}),
                         [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

}  // namespace FaultExceptionTests
