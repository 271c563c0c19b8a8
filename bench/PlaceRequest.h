// PlaceRequest: the Place request the message benchmarks read and write, as
// a .NET client sends it: the addressing headers and an order of `lines`
// lines (each a data contract of two members) with as many quantities in an
// ArrayOfint.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace BenchMessages {

// Builds the message from the inside out: one loop fills two parallel lists, the first goes into
// the order, and the order and the second list become the body that gets its action and addressing
// headers last. All values are fixed or derived from the loop index, so equal `lines` give equal
// content and a benchmark's message varies in size with that count alone.
inline Valdra::Common::Toolkit::Platform::ServiceModel::Channels::Message PlaceRequest(int lines) {
  using Valdra::Common::Toolkit::Platform::Serialization::DataContractElement;
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
  const std::string shop = "http://schemas.datacontract.org/2004/07/Shop";
  const std::string arrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
  const std::string tempuri = "http://tempuri.org/";
  std::vector<DataContractElement> lineElements;
  std::vector<DataContractElement> quantities;
  // A count of zero or less leaves both lists empty. Index 3 gives Count "3", Sku "SKU-1003" and
  // quantity "21".
  for (int i = 0; i < lines; ++i) {
    lineElements.push_back(DataContractElement::WithChildren(
        "Line", shop,
        {DataContractElement::WithText("Count", shop, std::to_string(i)),
         DataContractElement::WithText("Sku", shop, "SKU-" + std::to_string(1000 + i))}));
    quantities.push_back(DataContractElement::WithText("int", arrays, std::to_string(i * 7)));
  }
  // Members stand in alphabetical order, the data contract default, which .NET readers rely on.
  // The wrapper takes the operation's namespace, its members the contract's.
  DataContractElement order = DataContractElement::WithChildren(
      "order", tempuri,
      {DataContractElement::WithText("Id", shop, "7"),
       DataContractElement::WithChildren("Lines", shop, std::move(lineElements)),
       DataContractElement::Nil("Note", shop), DataContractElement::WithText("State", shop, "Shipped")});
  Message request = Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10, "http://tempuri.org/IOrderService/Place",
      DataContractElement::WithChildren("Place", tempuri,
                                        {std::move(order),
                                         DataContractElement::WithChildren("quantities", tempuri, std::move(quantities)),
                                         DataContractElement::WithText("state", tempuri, "Open")}));
  // A constant id keeps the encoded size the same from run to run.
  request.Headers().SetMessageId("urn:uuid:5b1c5b7e-0000-4000-8000-000000000001");
  request.Headers().SetReplyTo("http://www.w3.org/2005/08/addressing/anonymous");
  request.Headers().SetTo("http://127.0.0.1:8080/orders");
  return request;
}

}  // namespace BenchMessages
