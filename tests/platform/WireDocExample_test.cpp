// The example of docs/wire.md, as it stands there.
#include <gtest/gtest.h>

#include <string>

#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

// A detail type and its data contract "NotFoundFault" in namespace Shop.
struct NotFoundDetail {
  std::string Message;
  std::string ItemKey;
};

// SendFault calls ToElement directly. The two methods mirror each other, so a change to the root
// name, a child name or Ns in one must be made in the other.
template <>
struct Valdra::Common::Toolkit::Platform::Serialization::DataContractTraits<NotFoundDetail> {
  static inline const std::string Ns = DataContractNames::NamespaceForClrNamespace("Shop");

  static DataContractElement ToElement(const NotFoundDetail& detail) {
    DataContractBuilder builder("NotFoundFault", Ns);
    builder.AddText("Message", detail.Message).AddText("ItemKey", detail.ItemKey);  // sorted on Build
    return builder.Build();
  }
  static NotFoundDetail FromElement(const DataContractElement& element) {
    // The root is checked before any child is read, so a detail of another contract is turned away
    // by its name and namespace.
    element.ExpectName("NotFoundFault", Ns);
    // The braces fill NotFoundDetail by position. Both fields are strings, so reordering them in
    // the struct would still compile but swap their values here and in SendFault.
    return {element.GetChild("Message", Ns).ReadText(), element.GetChild("ItemKey", Ns).ReadText()};
  }
};

std::string SendFault() {
  const NotFoundDetail detail{"order 42 & more not found", "42"};
  // The same text serves as the fault's reason and as the detail's Message. It is passed
  // unescaped; the "&" becomes "&amp;" only in the written XML.
  const MessageFault fault = MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason(detail.Message),
                                                       DataContractTraits<NotFoundDetail>::ToElement(detail));
  // An empty action is the default fault action in SOAP 1.2.
  return Message::CreateMessage(MessageVersion::Soap12WSAddressing10, fault, "").ToXml();
}

std::string ReceiveFault(const std::string& xml) {
  try {
    const Message message = Message::ReadFrom(xml);
    const MessageFault fault = MessageFault::CreateFault(message);  // ProtocolException if not a fault
    return fault.GetDetail<NotFoundDetail>().ItemKey;               // "42"
  } catch (const CommunicationException& error) {                   // unreadable, too large, not a SOAP fault
    return "unreadable: " + error.Message();
  } catch (const SerializationException& error) {  // no detail, or another detail
    return "other fault: " + error.Message();
  }
}

TEST(WireDocExampleTest, SendsAndReceivesATypedFault) {
  const std::string xml = SendFault();
  // The match is one unbroken run of text, so it also pins the attribute order, the lack of
  // whitespace between elements, and ItemKey coming before Message although it was added second.
  EXPECT_NE(xml.find("<s:Detail><NotFoundFault xmlns=\"http://schemas.datacontract.org/2004/07/Shop\" "
                     "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><ItemKey>42</ItemKey>"
                     "<Message>order 42 &amp; more not found</Message></NotFoundFault></s:Detail>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(ReceiveFault(xml), "42");
  // The tag is never closed, so the text cannot be read as a message and the first handler
  // answers.
  EXPECT_TRUE(ReceiveFault("<oops").starts_with("unreadable: "));
  // This fault is well formed but carries no detail, so reading gets as far as GetDetail and the
  // second handler answers. It is also written as SOAP 1.1, while ReceiveFault is told no version.
  EXPECT_TRUE(
      ReceiveFault(Message::CreateMessage(
                       MessageVersion::Soap11,
                       MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("no detail")), "")
                       .ToXml())
          .starts_with("other fault: "));
}
