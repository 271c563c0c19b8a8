// The WSDL served over HTTP by a host with a ServiceMetadataBehavior: what
// GET <address>?wsdl answers on each binding, that the document names the
// address the host listens at whatever Host header the client sent, what
// other GETs still get, and that nothing is served without the behaviour.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <thread>
#include <vector>

#include "platform/http/SoapCalls.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
namespace http = boost::beast::http;

using HttpTests::GetAction;

std::uint16_t PortOf(const std::string& uri) { return static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1))); }

// Makes an HTTP/1.1 request (11) without a body, so the connection stays open by default and
// several of these can go through one KeepAliveClient. The host is set as given, which lets a case
// send a Host header that does not match the server.
http::request<http::string_body> Get(std::string target, std::string host = "127.0.0.1") {
  http::request<http::string_body> request{http::verb::get, std::move(target), 11};
  request.set(http::field::host, std::move(host));
  return request;
}

// Location: the soap:address (or soap12:address) of the document's only port.
std::string Location(const std::string& wsdl) {
  pugi::xml_document document;
  const auto parsed = document.load_string(wsdl.c_str());
  // A failed parse comes back as text, so the comparison with the expected address fails and
  // prints the parser's reason.
  if (!parsed) return "unparsable: " + std::string(parsed.description());
  // pugixml compares names as written, prefix included, so the document has to use exactly these
  // prefixes. A missing element gives a null node whose children are empty, which ends in "no
  // address".
  const auto port = document.child("wsdl:definitions").child("wsdl:service").child("wsdl:port");
  for (const auto& child : port.children()) {
    const std::string name = child.name();
    if (name == "soap:address" || name == "soap12:address") return child.attribute("location").value();
  }
  return "no address";
}

// The parameter picks the binding: true is SOAP 1.2, false is SOAP 1.1. Each test gets its own
// open host with one endpoint at /shop and HTTP GET of the metadata enabled.
class ServiceMetadata : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    host_ = std::make_unique<ServiceHost>(Type::Of<HttpShop::ShopService>());
    host_->SetTransportThreadCount(2);
    if (GetParam()) {
      // Port 0 lets the system choose a free port, so the tests read the real one from ListenUri
      // after Open.
      host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "http://127.0.0.1:0/shop");
    } else {
      host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/shop");
    }
    auto metadata = std::make_shared<ServiceMetadataBehavior>();
    metadata->SetHttpGetEnabled(true);
    // The behaviour joins the description before Open, so it is in place when the host starts to
    // listen.
    host_->Description().Behaviors().push_back(metadata);
    host_->Open();
  }
  void TearDown() override { host_->Close(); }

  const ServiceEndpoint& Endpoint() const { return *host_->Description().Endpoints()[0]; }

  std::unique_ptr<ServiceHost> host_;
};

TEST_P(ServiceMetadata, GetWsdlServesTheExportersDocumentAtTheListenedAddress) {
  const std::string uri = Endpoint().ListenUri();
  const std::string expected = WsdlExporter::ExportWsdl(host_->Description(), Endpoint(), uri);
  // Checks the exporter's own output first. Otherwise a wrong address in it could match the same
  // wrong address in the served document.
  ASSERT_EQ(Location(expected), uri);
  struct Case {
    const char* name;
    std::string target;
    std::string host;
  };
  const Case cases[] = {
      {"?wsdl", "/shop?wsdl", "127.0.0.1"},
      {"?singleWsdl", "/shop?singleWsdl", "127.0.0.1"},
      {"another case, trailing slash", "/SHOP/?WSDL", "127.0.0.1"},
      // The Host header is the client's text: it does not reach the document.
      {"a Host header of another server", "/shop?wsdl", "attacker.example:8080"},
      {"a Host header with markup", "/shop?wsdl", "a\"><x y=\""},
  };
  // One connection carries all the cases and the SOAP call after them, so each answer has to leave
  // it open.
  HttpTests::KeepAliveClient client(PortOf(uri));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = Get(c.target, c.host);
    const auto response = client.Send(request);
    EXPECT_EQ(response.result_int(), 200u);
    EXPECT_EQ(response[http::field::content_type], "text/xml; charset=utf-8");
    EXPECT_EQ(response.body(), expected);
    EXPECT_EQ(Location(response.body()), uri);
  }
  // The SOAP calls go on, on the same kept-alive connection.
  const auto reply = client.Call("/shop", HttpTests::GetRequestBody(7, GetParam()), GetParam(), GetAction);
  EXPECT_EQ(reply.result_int(), 200u);
}

TEST_P(ServiceMetadata, OtherGetsKeepTheirAnswers) {
  struct Case {
    const char* target;
    unsigned status;
  };
  // The 405 rows use the endpoint's path with a query that is neither exactly wsdl nor singleWsdl:
  // a value after it or one more letter is enough to miss. The last row has the right query but an
  // unknown path, and the path decides.
  const Case cases[] = {
      {"/shop", 405}, {"/shop?xsd=xsd0", 405}, {"/shop?wsdl=wsdl0", 405}, {"/shop?wsdlx", 405}, {"/other?wsdl", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    HttpTests::KeepAliveClient client(PortOf(Endpoint().ListenUri()));
    auto request = Get(c.target);
    const auto response = client.Send(request);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.status == 405) {
      // GET is listed because the path does serve metadata, even though this query gets none.
      EXPECT_EQ(response[http::field::allow], "POST, GET");
    }
  }
}

// The first GETs race to make the document: each gets all of it, and the
// same one (also run under ThreadSanitizer).
TEST_P(ServiceMetadata, ClientsAskingAtOnceGetTheSameDocument) {
  const std::uint16_t port = PortOf(Endpoint().ListenUri());
  constexpr int Clients = 8;
  // Both vectors have their full size before the threads start, so each thread writes only its own
  // element and needs no lock.
  std::vector<std::string> bodies(Clients);
  std::vector<unsigned> statuses(Clients, 0);
  {
    // The jthreads join when this scope closes, so the checks below read finished results.
    std::vector<std::jthread> threads;
    for (int i = 0; i < Clients; ++i) {
      // The index is captured by value because the loop goes on changing it while the threads run.
      threads.emplace_back([&, i] {
        HttpTests::KeepAliveClient client(port);
        auto request = Get("/shop?wsdl");
        const auto response = client.Send(request);
        statuses[i] = response.result_int();
        bodies[i] = response.body();
      });
    }
  }
  const std::string expected = WsdlExporter::ExportWsdl(host_->Description(), Endpoint(), Endpoint().ListenUri());
  for (int i = 0; i < Clients; ++i) {
    EXPECT_EQ(statuses[i], 200u);
    EXPECT_EQ(bodies[i], expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Bindings, ServiceMetadata, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Soap12HttpBinding" : "BasicHttpBinding"; });

// Without a behaviour that enables it for the endpoint's scheme, as in .NET,
// a GET is refused as any other method is.
TEST(ServiceMetadataOff, NothingIsServedUnlessEnabledForTheScheme) {
  struct Case {
    const char* name;
    // Null stands for a host to which no behaviour is added.
    std::shared_ptr<ServiceMetadataBehavior> behavior;
  };
  auto httpsOnly = std::make_shared<ServiceMetadataBehavior>();
  httpsOnly->SetHttpsGetEnabled(true);
  const Case cases[] = {
      {"no behaviour", nullptr},
      {"a behaviour left as made", std::make_shared<ServiceMetadataBehavior>()},
      {"enabled for https only", httpsOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceHost host(Type::Of<HttpShop::ShopService>());
    host.SetTransportThreadCount(1);
    host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), BasicHttpBinding(), "http://127.0.0.1:0/shop");
    if (c.behavior) host.Description().Behaviors().push_back(c.behavior);
    host.Open();
    HttpTests::KeepAliveClient client(PortOf(host.Description().Endpoints()[0]->ListenUri()));
    auto request = Get("/shop?wsdl");
    const auto response = client.Send(request);
    EXPECT_EQ(response.result_int(), 405u);
    // Unlike the 405 of a host with metadata enabled, this one does not offer GET.
    EXPECT_EQ(response[http::field::allow], "POST");
    host.Close();
  }
}

}  // namespace
