/*
 * Builds a SOAP 1.2 fault with a two-member detail, writes it as XML text and reads that text back
 * into a fault. The last line printed comes from the parsed copy and not from the objects built
 * first, so it shows what came through the round trip.
 */
#include <iostream>

#include "TourSections.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace ValdraTour {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

void WireSection() {
  std::cout << "== Fault messages on the wire\n";
  const std::string shop = DataContractNames::NamespaceForClrNamespace("Shop");
  DataContractBuilder detail("NotFoundFault", shop);
  // A bare ampersand is not allowed in XML text, so this value exercises escaping. HelpLink is
  // added without a value.
  detail.AddText("Message", "order 42 & more not found").AddText("HelpLink", std::nullopt);
  const Message fault =
      Message::CreateMessage(MessageVersion::Soap12WSAddressing10,
                             MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(),
                                                       FaultReason("order 42 & more not found"), detail.Build()),
                             "");
  const std::string xml = fault.ToXml();
  std::cout << "SOAP 1.2 fault: " << xml << "\n";
  const Message received = Message::ReadFrom(xml);
  const MessageFault read = MessageFault::CreateFault(received);
  // Dereferencing the detail relies on the fault having been built with one above.
  std::cout << "read back: action " << received.Headers().Action() << ", reason \"" << read.Reason().ToString()
            << "\", detail <" << read.Detail()->LocalName() << "> with " << read.Detail()->Children().size()
            << " members\n";
}

}  // namespace ValdraTour
