// The recoder's scan of the library's own text gives the very bytes of the
// pugixml way, for messages of every kind and for text it does not take
// (which goes pugixml's way).
#include <gtest/gtest.h>

#include <string>

#include "BinaryTestBytes.h"
#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/binary/internal/TextRecoder.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace BinaryRecoderTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Binary::internal::TextRecoder;
using BinaryTestBytes::Hex;

// Builds sample documents and checks that two entry points of TextRecoder agree on each of them.
// Texts makes four documents through the Message API and adds five written by hand; the test
// passes each to both Recode and RecodeWithPugixml. The check is one of agreement: the expected
// bytes come from the second call, not from a table.
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";

std::vector<std::string> Texts() {
  // One value gathers markup characters, both kinds of quotes, a carriage return with line feed, a
  // tab, a two-byte and a four-byte UTF-8 character, the ]]> sequence and a final number. It
  // serves as fault reason, fault detail and request body, so the same text passes through several
  // message shapes.
  const std::string awkward = "a & <b> \"c\" 'd'\r\n\ttab \xC3\xA9 \xF0\x9F\x98\x80 ]]> 42";
  DataContractElement detail = DataContractElement::WithChildren(
      "NotFoundFault", ShopNs,
      {DataContractElement::Nil("HelpLink", ShopNs), DataContractElement::WithText("Message", ShopNs, awkward),
       DataContractElement::WithText("Id", ShopNs, "42"), DataContractElement::WithText("Empty", ShopNs, ""),
       DataContractElement::WithText("When", ShopNs, "2026-12-25T10:30:15.25Z")});
  detail.SetXsiType(XmlQualifiedName("NotFoundFault", ShopNs));
  const Message fault12 = Message::CreateMessage(
      MessageVersion::Soap12WSAddressing10,
      MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason(awkward), detail), "");
  const Message fault11 = Message::CreateMessage(
      MessageVersion::Soap11, MessageFault::CreateFault(FaultCode::CreateReceiverFaultCode(), FaultReason("r")), "");
  Message request = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, "http://tempuri.org/IShop/Get",
                                           DataContractElement::WithText("Get", "http://tempuri.org/", awkward));
  request.Headers().SetMessageId("urn:uuid:5b1c5b7e-0000-4000-8000-000000000001");
  request.Headers().SetReplyTo("http://www.w3.org/2005/08/addressing/anonymous");
  // The address holds an ampersand and double quotes, so a header value that needs care in
  // escaping is covered too.
  request.Headers().SetTo("http://127.0.0.1:8080/a?b=1&c=\"2\"");
  const Message empty = Message::CreateMessage(MessageVersion::Soap12WSAddressing10, "");
  return {fault12.ToXml(),
          fault11.ToXml(),
          request.ToXml(),
          empty.ToXml(),
          // Not the writer's own forms: pugixml's way.
          "<?xml version=\"1.0\"?>\n<a x='single'>t</a>",
          "<a><!--c--><![CDATA[x<y]]></a>",
          "<a x=\"line\nbreak\">raw\r\ncr</a>",
          "<a>&#65;&#x42;</a>",
          "  <a  b = \"1\" >x</a >  "};
}

TEST(BinaryRecoder, ScanGivesThePugixmlBytes) {
  for (const std::string& text : Texts()) {
    // The loop gives the documents no names, so the trace puts the text itself into a failure
    // message.
    SCOPED_TRACE(text);
    EXPECT_EQ(Hex(TextRecoder::Recode(text, nullptr)), Hex(TextRecoder::RecodeWithPugixml(text, nullptr)));
  }
}

}  // namespace BinaryRecoderTests
