// The messages of a net.tcp session: strings a message adds to the
// session travel once, and the reader's side resolves them in later
// messages only.
#include <gtest/gtest.h>

#include <string>

#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using ServiceModel::Channels::internal::SessionMessageCodec;

Message Request(int id) {
  const std::string xml =
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
      "<a:Action s:mustUnderstand=\"1\">http://shop.example/orders/IShopService/Get</a:Action>"
      "<a:MessageID>urn:uuid:5f1c8a9e-0000-4000-8000-00000000000" + std::to_string(id) + "</a:MessageID>"
      "</s:Header><s:Body><Get xmlns=\"http://shop.example/orders\"><id>" + std::to_string(id) +
      "</id></Get></s:Body></s:Envelope>";
  return Message::ReadFrom(xml);
}

TEST(SessionMessageCodec, StringsTravelOnceAndAreResolvedInLaterMessages) {
  SessionMessageCodec sender;
  SessionMessageCodec receiver;
  const std::string first = sender.Encode(Request(1));
  const std::string second = sender.Encode(Request(2));
  // The second message names the same strings by their session ids only:
  // its table is empty (one zero byte) and it is shorter.
  EXPECT_NE(first[0], '\0');
  EXPECT_EQ(second[0], '\0');
  EXPECT_LT(second.size(), first.size());

  EXPECT_EQ(receiver.Decode(first, {}), Request(1));
  EXPECT_EQ(receiver.Decode(second, {}), Request(2));
}

TEST(SessionMessageCodec, AReaderThatMissedTheTableCannotReadTheNextMessage) {
  SessionMessageCodec sender;
  SessionMessageCodec receiver;
  (void)sender.Encode(Request(1));
  EXPECT_ANY_THROW(receiver.Decode(sender.Encode(Request(2)), {}));
}

}  // namespace
