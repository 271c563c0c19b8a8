// A ServiceHost served over HTTP: replies and faults of both bindings as a
// .NET client receives them, the errors the transport answers itself, and
// the host's Open and Close with listeners.
#include <gtest/gtest.h>

#include "platform/http/RawHttpConnection.h"
#include "platform/http/SoapCalls.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
namespace http = boost::beast::http;

using HttpTests::GetAction;
// The tags are balanced, so the text is well-formed XML at whatever depth is asked: Nested(2)
// gives "<e><e></e></e>".
std::string Nested(int depth) {
  std::string deep;
  for (int i = 0; i < depth; ++i) deep += "<e>";
  for (int i = 0; i < depth; ++i) deep += "</e>";
  return deep;
}

// The reply's action is the request's action with "Response" added.
constexpr const char* GetResponseAction = "http://tempuri.org/IShopService/GetResponse";

struct ServiceBindingCase {
  const char* name;
  bool soap12;
};

// Runs each test once for each binding against a fresh host with one endpoint at /shop. The
// helpers choose the content type, the envelope and the place of the action from the same
// parameter, so most test bodies need no branch of their own.
class ServiceOverHttp : public testing::TestWithParam<ServiceBindingCase> {
 protected:
  void SetUp() override {
    host_ = std::make_unique<ServiceHost>(Type::Of<HttpShop::ShopService>());
    host_->SetTransportThreadCount(2);
    if (Soap12()) {
      host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "http://127.0.0.1:0/shop");
    } else {
      host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/shop");
    }
    host_->Open();
    // The endpoint was added with port 0, so its real port can be read only after Open.
    port_ = HttpUrlPort(host_->Description().Endpoints()[0]->ListenUri());
  }
  void TearDown() override { host_->Close(); }

  static std::uint16_t HttpUrlPort(const std::string& uri) {
    const auto colon = uri.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(uri.substr(colon + 1)));
  }
  bool Soap12() const { return GetParam().soap12; }
  // Serves both as the type expected of replies and as the correct type for requests sent with
  // Raw. For SOAP 1.2 it has no action parameter, since the envelope's a:Action header already
  // names the operation.
  std::string ContentType() const {
    return Soap12() ? "application/soap+xml; charset=utf-8" : "text/xml; charset=utf-8";
  }

  // Opens a new connection for each call, so the result does not depend on what an earlier request
  // did to its connection.
  http::response<http::string_body> CallGet(int id) {
    HttpTests::KeepAliveClient client(port_);
    return client.Call("/shop", HttpTests::GetRequestBody(id, Soap12()), Soap12(), GetAction);
  }

  // Raw: a POST with the given content type, SOAPAction and body.
  http::response<http::string_body> Raw(std::string contentType, std::string body, std::string target = "/shop",
                                        http::verb verb = http::verb::post) {
    http::request<http::string_body> request{verb, target, 11};
    request.set(http::field::host, "127.0.0.1");
    // An empty type leaves the header out altogether, which is how the case without a content type
    // is made.
    if (!contentType.empty()) request.set(http::field::content_type, contentType);
    // SOAP 1.1 carries its action in this quoted header. It is sent even with a wrong content type
    // or body, so a missing action is not what such a case gets refused for.
    if (!Soap12()) request.set("SOAPAction", std::string("\"") + GetAction + "\"");
    request.body() = std::move(body);
    // Has to follow the body, because it derives Content-Length from the body's size.
    request.prepare_payload();
    HttpTests::KeepAliveClient client(port_);
    return client.Send(request);
  }

  std::unique_ptr<ServiceHost> host_;
  std::uint16_t port_ = 0;
};

TEST_P(ServiceOverHttp, GetRepliesAsTheDataContractFormatterWritesIt) {
  const auto response = CallGet(7);
  EXPECT_EQ(response.result_int(), 200);
  EXPECT_EQ(response[http::field::content_type], ContentType());
  const Message reply = Message::ReadFrom(response.body());
  // Stops the test here on a fault, since the next line looks for a result element.
  ASSERT_FALSE(reply.IsFault());
  EXPECT_EQ(reply.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText(), "order 7");
  // Only the SOAP 1.2 envelope has addressing headers: the reply names its action and relates to
  // the fixed MessageID that GetRequestBody writes. A SOAP 1.1 reply must not contain the word
  // Action anywhere.
  if (Soap12()) {
    EXPECT_EQ(reply.Headers().Action(), GetResponseAction);
    EXPECT_EQ(reply.Headers().RelatesTo(), "urn:uuid:7c9d5b4e-0000-4000-8000-000000000001");
  } else {
    EXPECT_EQ(response.body().find("Action"), std::string::npos);
  }
}

// Id 42 is the order the service reports as not found. The fault has to arrive in the binding's
// normal content type, name the sender as its cause, and carry a detail that reads back as the
// NotFoundFault type.
TEST_P(ServiceOverHttp, ATypedFaultIsAnHttp500WithItsDetail) {
  const auto response = CallGet(42);
  EXPECT_EQ(response.result_int(), 500);
  EXPECT_EQ(response[http::field::content_type], ContentType());
  const Message reply = Message::ReadFrom(response.body());
  ASSERT_TRUE(reply.IsFault());
  const MessageFault fault = MessageFault::CreateFault(reply);
  EXPECT_TRUE(fault.Code().IsSenderFault());
  EXPECT_EQ(fault.Reason().GetMatchingTranslation().Text(), "Order 42 was not found");
  const auto detail = fault.GetDetail<HttpShop::NotFoundFault>();
  EXPECT_EQ(detail.Type(), "HttpShop.NotFoundError");
  EXPECT_EQ(detail.Message(), "Order 42 was not found");
}

// What the transport answers before the dispatch, and the dispatch's own
// faults for requests it cannot serve.
TEST_P(ServiceOverHttp, RequestsThatCannotBeServedGetTheirHttpErrors) {
  const std::string good = HttpTests::GetRequestBody(7, Soap12());
  // The content type of the other binding, which this endpoint has to refuse even though the
  // envelope itself is right.
  const std::string otherType = Soap12() ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8";
  struct Case {
    const char* name;
    // Holds the finished response: the requests are sent one after the other, in the order of the
    // rows, while the array is being filled. The loop below only checks what came back.
    http::response<http::string_body> response;
    unsigned status;
    const char* bodyHas;
  };
  const Case cases[] = {
      {"another path", Raw(ContentType(), good, "/other"), 404, "Not Found"},
      {"GET without ?wsdl", Raw("", "", "/shop", http::verb::get), 405, ""},
      {"PUT", Raw(ContentType(), good, "/shop", http::verb::put), 405, ""},
      {"the other binding's content type", Raw(otherType, good), 415, "was not the expected type"},
      {"another charset", Raw(Soap12() ? "application/soap+xml; charset=iso-8859-1" : "text/xml; charset=utf-16", good),
       415, ""},
      {"no content type", Raw("", good), 415, ""},
      {"not XML", Raw(ContentType(), "this is not xml"), 400, "not a readable SOAP message"},
      {"a DTD", Raw(ContentType(), "<!DOCTYPE x [<!ENTITY a \"b\">]>" + good), 400, "not a readable SOAP message"},
      {"XML that is no envelope", Raw(ContentType(), "<Get xmlns=\"http://tempuri.org/\"/>"), 400,
       "not a readable SOAP message"},
      {"deeper than the reader quotas", Raw(ContentType(), Nested(100)), 400, "not a readable SOAP message"},
      {"the other SOAP version's envelope", Raw(ContentType(), HttpTests::GetRequestBody(7, !Soap12())), 500,
       "VersionMismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.response.result_int(), c.status);
    // The text may stand anywhere in the body, and a failed check prints the whole body.
    EXPECT_NE(c.response.body().find(c.bodyHas), std::string::npos) << c.response.body();
    // Text that cannot be read as a message is still answered with a SOAP fault, and it blames the
    // sender. The 404, 405 and 415 answers are not parsed as messages.
    if (c.status == 400) {
      const Message fault = Message::ReadFrom(c.response.body());
      ASSERT_TRUE(fault.IsFault());
      EXPECT_TRUE(MessageFault::CreateFault(fault).Code().IsSenderFault());
    }
  }
  // Still serving.
  EXPECT_EQ(CallGet(7).result_int(), 200);
}

// The action has to be changed where each version carries it. SOAP 1.1 sends it in the SOAPAction
// header, which Call sets from its last argument; SOAP 1.2 also has it in the envelope's a:Action,
// so the body is edited too.
TEST_P(ServiceOverHttp, AnActionOfNoOperationIsActionNotSupported) {
  HttpTests::KeepAliveClient client(port_);
  std::string body = HttpTests::GetRequestBody(7, Soap12());
  // GetRequestBody writes the same text as GetAction for its default contract, so the search finds
  // it. If the two came apart, replace would throw std::out_of_range.
  if (Soap12()) body.replace(body.find(GetAction), std::string_view(GetAction).size(), "http://tempuri.org/IShopService/Nope");
  const auto response = client.Call("/shop", body, Soap12(), "http://tempuri.org/IShopService/Nope");
  EXPECT_EQ(response.result_int(), 500);
  EXPECT_NE(response.body().find("ActionNotSupported"), std::string::npos) << response.body();
}

INSTANTIATE_TEST_SUITE_P(Bindings, ServiceOverHttp,
                         testing::Values(ServiceBindingCase{"BasicHttpBinding", false}, ServiceBindingCase{"Soap12HttpBinding", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceHostOverHttp, ServesEndpointsOfBothBindingsAtOnce) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  // A single transport thread has to serve both listeners.
  host.SetTransportThreadCount(1);
  // Each endpoint asks for port 0 on its own, so each one's port is read from its own ListenUri.
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/basic");
  host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "http://127.0.0.1:0/soap12");
  host.Open();
  const auto& endpoints = host.Description().Endpoints();
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string uri = endpoints[i]->ListenUri();
    const auto port = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
    ASSERT_NE(port, 0);
    // Endpoints keep the order in which they were added, so index 1 is the SOAP 1.2 one.
    const bool soap12 = i == 1;
    HttpTests::KeepAliveClient client(port);
    const auto response = client.Call(soap12 ? "/soap12" : "/basic", HttpTests::GetRequestBody(5, soap12), soap12, GetAction);
    EXPECT_EQ(response.result_int(), 200) << uri;
  }
  host.Close();
  EXPECT_EQ(host.State(), CommunicationState::Closed);
}

// The second host has one address it can bind and one that the first host, still open, is holding.
// Open has to fail as a whole, so the listener that did start must be closed again.
TEST(ServiceHostOverHttp, AnAddressInUseFaultsTheHostAndLeavesNothingListening) {
  ServiceHost first(Type::Of<HttpShop::ShopService>());
  first.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/shop");
  first.Open();
  // Read after Open, so it contains the real port and not 0.
  const std::string taken = first.Description().Endpoints()[0]->ListenUri();

  ServiceHost second(Type::Of<HttpShop::ShopService>());
  second.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/free");
  second.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), taken);
  EXPECT_THROW(second.Open(), CommunicationException);
  EXPECT_EQ(second.State(), CommunicationState::Faulted);
  const std::string freed = second.Description().Endpoints()[0]->ListenUri();
  const auto port = static_cast<std::uint16_t>(std::stoi(freed.substr(freed.rfind(':') + 1)));
  // The connection is made in the constructor, so a port on which nobody listens throws here.
  EXPECT_THROW(HttpTests::RawHttpConnection{port}, boost::system::system_error);
}

// The scheme is checked when the endpoint is added, before any Open. A plain binding refuses
// https, a binding with Transport security refuses http, and an address that is no HTTP URL is
// refused as well.
TEST(ServiceHostOverHttp, RefusesAddressesOfTheWrongScheme) {
  ServiceHost host(Type::Of<HttpShop::ShopService>());
  EXPECT_THROW(host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "https://127.0.0.1:0/"),
               ArgumentException);
  EXPECT_THROW(host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(),
                                       BasicHttpBinding(BasicHttpSecurityMode::Transport), "http://127.0.0.1:0/"),
               ArgumentException);
  EXPECT_THROW(host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "urn:shop"),
               ArgumentException);
}

}  // namespace
