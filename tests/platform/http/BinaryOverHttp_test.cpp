// A ServiceHost served in .NET Binary XML over HTTP (NetHttpBinding and the
// custom binding of binary encoding): replies and typed faults as raw
// application/soap+msbin1 exchanges and through ChannelFactory, malformed
// binary requests answered as malformed text is (400, a fault, the next
// call served), and the WSDL's binary-encoding assertion.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/http/SoapCalls.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/serialization/binary/XmlBinaryReader.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "valdra/platform/servicemodel/channels/CustomBinding.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/http/NetHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Serialization::Binary::XmlBinaryReader;
using Serialization::Binary::XmlBinaryWriter;
namespace http = boost::beast::http;

// Sent with the binary requests and expected back on replies, faults included.
constexpr const char* Binary = "application/soap+msbin1";

// Gives each test its own host, opened before and closed after it, so a bad request in one test
// can't disturb another. Raw exchanges go through Post and Read, typed ones through a
// ChannelFactory on uri_.
class BinaryOverHttp : public testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<ServiceHost>(Type::Of<HttpShop::ShopService>());
    host_->SetTransportThreadCount(2);
    host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), NetHttpBinding(), "http://127.0.0.1:0/shop");
    auto metadata = std::make_shared<ServiceMetadataBehavior>();
    metadata->SetHttpGetEnabled(true);
    host_->Description().Behaviors().push_back(metadata);
    host_->Open();
    // Read only after Open: the endpoint asks for port 0, so the system picks the real port when
    // the host starts to listen.
    uri_ = host_->Description().Endpoints()[0]->ListenUri();
    // Takes what follows the last colon; stoi stops at the slash, so "49152/shop" gives 49152.
    port_ = static_cast<std::uint16_t>(std::stoi(uri_.substr(uri_.rfind(':') + 1)));
  }
  void TearDown() override { host_->Close(); }

  http::response<http::string_body> Post(std::string contentType, std::string body) {
    http::request<http::string_body> request{http::verb::post, "/shop", 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, contentType);
    request.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is assigned.
    request.prepare_payload();
    // A new client for each request, so no exchange depends on the connection state an earlier one
    // left behind.
    HttpTests::KeepAliveClient client(port_);
    return client.Send(request);
  }

  // The reply as a message, read through its text form: the binary is
  // checked by the reader the tests of the codec check.
  static Message Read(const http::response<http::string_body>& response) {
    return Message::ReadFrom(XmlBinaryReader::ToText(response.body()));
  }

  std::unique_ptr<ServiceHost> host_;
  std::string uri_;
  // The port within uri_, kept as a number for the raw client.
  std::uint16_t port_ = 0;
};

// Order 7 exists and order 42 does not, which gives one normal reply and one typed fault from the
// same operation. The fault changes the status to 500 but not the encoding, and its detail must
// still read back as the contract's fault type.
TEST_F(BinaryOverHttp, GetRepliesAndFaultsInBinary) {
  const auto reply = Post(Binary, XmlBinaryWriter::FromText(HttpTests::GetRequestBody(7, true)));
  EXPECT_EQ(reply.result_int(), 200);
  EXPECT_EQ(reply[http::field::content_type], Binary);
  const Message message = Read(reply);
  ASSERT_FALSE(message.IsFault());
  EXPECT_EQ(message.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText(), "order 7");
  // Ties the reply to its request: this must equal the message id that the request body carries.
  EXPECT_EQ(message.Headers().RelatesTo(), "urn:uuid:7c9d5b4e-0000-4000-8000-000000000001");

  const auto faulted = Post(Binary, XmlBinaryWriter::FromText(HttpTests::GetRequestBody(42, true)));
  EXPECT_EQ(faulted.result_int(), 500);
  EXPECT_EQ(faulted[http::field::content_type], Binary);
  const Message fault = Read(faulted);
  ASSERT_TRUE(fault.IsFault());
  const auto detail = MessageFault::CreateFault(fault).GetDetail<HttpShop::NotFoundFault>();
  EXPECT_EQ(detail.Type(), "HttpShop.NotFoundError");
  EXPECT_EQ(detail.Message(), "Order 42 was not found");
}

TEST_F(BinaryOverHttp, MalformedBinaryIsAnsweredAsMalformedTextIs) {
  const std::string good = XmlBinaryWriter::FromText(HttpTests::GetRequestBody(7, true));
  struct Case {
    const char* name;
    std::string body;
    // A fragment of the fault's reason, so that a case passes only when the request is refused for
    // the intended cause and not merely with some 400.
    const char* reasonHas;
  };
  // The first two cases damage a valid request: one keeps its first half, the other puts a stray
  // byte after the first ten. That byte must land where a record type is read, so a change to how
  // the request begins may call for another offset.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "The document ends inside"},
      {"an unknown record type", good.substr(0, 10) + std::string(1, '\x7F') + good.substr(10), "is unknown"},
      {"a session string over HTTP", "\x42\x01\x01", "refers to a session"},
      {"text sent as binary", HttpTests::GetRequestBody(7, true), "follows no element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto response = Post(Binary, c.body);
    EXPECT_EQ(response.result_int(), 400);
    const Message fault = Read(response);
    ASSERT_TRUE(fault.IsFault());
    const MessageFault parts = MessageFault::CreateFault(fault);
    // The sender is to blame here, unlike the missing order above, which is answered with 500.
    EXPECT_TRUE(parts.Code().IsSenderFault());
    EXPECT_NE(parts.Reason().GetMatchingTranslation().Text().find(c.reasonHas), std::string::npos)
        << parts.Reason().GetMatchingTranslation().Text();
  }
  // Text to the binary endpoint is another content type.
  EXPECT_EQ(Post("application/soap+xml; charset=utf-8", HttpTests::GetRequestBody(7, true)).result_int(), 415);
  // Still serving.
  EXPECT_EQ(Post(Binary, good).result_int(), 200);
}

TEST_F(BinaryOverHttp, ChannelFactoryCallsOverBothBinaryBindings) {
  CustomBinding custom(MessageEncoding::Binary);
  NetHttpBinding net;
  // The casts give both pointers one type, without which the braced list could not be deduced.
  // Going through the base also shows that the factory needs no more than a Binding.
  for (const Binding* binding : {static_cast<const Binding*>(&net), static_cast<const Binding*>(&custom)}) {
    SCOPED_TRACE(binding->Name());
    ChannelFactory<HttpShop::IShopService> shop(*binding, uri_);
    EXPECT_EQ(shop.Invoke<std::string>("Get", 7), "order 7");
    try {
      shop.Invoke<std::string>("Get", 42);
      // Reached only if the call returns normally. It records the failure without leaving the
      // test, so the second binding is still tried; an exception of another type escapes the catch
      // and fails the test.
      ADD_FAILURE() << "no fault";
    } catch (const FaultException<HttpShop::NotFoundFault>& fault) {
      EXPECT_EQ(fault.Detail().Message(), "Order 42 was not found");
    }
  }
  // A text client of the same address gets the 415 as a protocol error.
  ChannelFactory<HttpShop::IShopService> text(Soap12HttpBinding(), uri_);
  EXPECT_THROW(text.Invoke<std::string>("Get", 7), CommunicationException);
}

TEST_F(BinaryOverHttp, TheWsdlAssertsTheBinaryEncoding) {
  const ServiceEndpoint& endpoint = *host_->Description().Endpoints()[0];
  const std::string wsdl = WsdlExporter::ExportWsdl(host_->Description(), endpoint, uri_);
  // Matches the element as text, prefix and the space before the slash included, so a change in
  // how the WSDL is formatted also shows up here.
  const std::size_t binary =
      wsdl.find("<msb:BinaryEncoding xmlns:msb=\"http://schemas.microsoft.com/ws/06/2004/mspolicy/netbinary1\" />");
  // Must stop the test: npos is the largest size_t, so the first order check below would pass with
  // no assertion found.
  ASSERT_NE(binary, std::string::npos) << wsdl;
  // In the binding's policy, before the addressing assertion, as .NET writes it.
  EXPECT_LT(wsdl.find("_policy\""), binary);
  EXPECT_LT(binary, wsdl.find("<wsaw:UsingAddressing />"));

  // The counterpart: a text endpoint must not carry the assertion. This host is never opened, as
  // the export works from its description, and the address is simply passed in.
  ServiceHost textHost(Type::Of<HttpShop::ShopService>());
  const ServiceEndpoint& text =
      textHost.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "http://127.0.0.1:0/shop");
  EXPECT_EQ(WsdlExporter::ExportWsdl(textHost.Description(), text, "http://127.0.0.1/shop").find("BinaryEncoding"),
            std::string::npos);
}

}  // namespace
