// The callback side over messages: a callback the service sends as a
// request message reaches the duplex client's callback object through the
// client's callback dispatcher, and its exception comes back as the typed
// fault message its callback contract declares, as on the service side;
// the service reads it back as FaultException<TDetail>.
#include <gtest/gtest.h>

#include <memory>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/DuplexClientEndpoint.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "wcf/support/Shop.h"

namespace {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

class CallbackMessageTest : public LogTests::LogCaptureTest {};

TEST_F(CallbackMessageTest, ACallbackExceptionComesBackAsTheTypedFaultMessage) {
  for (const MessageVersion& version : {MessageVersion::Soap11, MessageVersion::Soap12WSAddressing10}) {
    SCOPED_TRACE(std::string(version.ToString()));
    const std::size_t before = Events().size();
    DuplexClientEndpoint client(Object::FromShared(std::make_shared<Shop::ShopClient>()),
                                ServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop", version,
                                                &Type::Of<Shop::IShopCallback>()));
    client.Open();
    const OperationDescription& stockChanged =
        *ContractDescription::GetCallbackContract(Type::Of<Shop::IShopService>(), Type::Of<Shop::IShopCallback>())
             .FindOperation("StockChanged");
    // A callback's action is named as the service contract's, as .NET names it.
    EXPECT_EQ(stockChanged.Action(), "http://tempuri.org/IShopService/StockChanged");

    // What the service sends, as text on the wire, and what the client's
    // callback dispatcher answers.
    const Message request = DataContractOperationFormatter::SerializeRequest(version, stockChanged, {Object(5)});
    Message received = Message::ReadFrom(request.ToXml());
    if (version == MessageVersion::Soap11) received.Headers().SetAction(request.Headers().Action());  // SOAPAction
    const Message reply = client.CallbackDispatcher().DispatchMessage(received);
    ASSERT_TRUE(reply.IsFault()) << reply.ToXml();

    try {
      DataContractOperationFormatter::DeserializeReply(stockChanged, Message::ReadFrom(reply.ToXml()));
      ADD_FAILURE() << "no fault";
    } catch (const FaultException<Shop::NotFoundFault>& fault) {
      EXPECT_EQ(fault.Detail().Type(), "Shop.NotFoundError");
      EXPECT_EQ(fault.Detail().Message(), "stock 5");
      EXPECT_EQ(fault.Detail().ItemKey(), "5");
      ASSERT_TRUE(fault.Detail().StackTrace().has_value());
      EXPECT_NE(fault.Detail().StackTrace()->find("Shop.ShopClient::StockChanged"), std::string::npos)
          << *fault.Detail().StackTrace();
      EXPECT_TRUE(fault.Code().IsSenderFault());
    }
    // The callback behaviour logged the exception once, as the service's does.
    ASSERT_EQ(Events().size(), before + 1);
    EXPECT_EQ(Events().back().level, "ERROR");
  }
}

}  // namespace
