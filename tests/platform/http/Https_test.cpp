// A ServiceHost over HTTPS: both bindings over TLS, client certificates on
// the operation's context and in the error handler's record, handshakes
// that fail (each for that connection alone, with a Warn record naming the
// reason), and TLS files that Open refuses, naming the file. The
// certificates are made when the tests run.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "log/support/LogCaptureTest.h"
#include "platform/http/RawHttpConnection.h"
#include "platform/http/SoapCalls.h"
#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/ServiceMetadataBehavior.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Cert;
using HttpTests::TlsClientOptions;
using HttpTests::TlsKeepAliveClient;

using HttpTests::GetAction;
constexpr const char* ClientAction = "http://tempuri.org/IShopService/Client";

// Turns a Get request into one for Client by replacing the operation element. With SOAP 1.2 the
// action stands inside the envelope too, so it is replaced there; with SOAP 1.1 passing
// ClientAction to Call is enough. Both searches need an exact match: given npos, replace throws
// std::out_of_range.
std::string ClientRequest(bool soap12) {
  std::string body = HttpTests::GetRequestBody(0, soap12);
  const std::string get = "<Get xmlns=\"http://tempuri.org/\"><id>0</id></Get>";
  body.replace(body.find(get), get.size(), "<Client xmlns=\"http://tempuri.org/\"/>");
  if (soap12) body.replace(body.find(GetAction), std::string_view(GetAction).size(), ClientAction);
  return body;
}

// Runs one ServiceHost at a time. Start must come before Served or any client, since it sets port_
// and soap12_; a test that calls Start again closes the previous host first.
class HttpsTest : public LogTests::LogCaptureTest {
 protected:
  void Start(bool soap12, bool requireClientCertificate = false, std::shared_ptr<IServiceBehavior> behavior = nullptr) {
    soap12_ = soap12;
    std::unique_ptr<Binding> binding;
    if (soap12) {
      binding = std::make_unique<Soap12HttpBinding>(BasicHttpSecurityMode::Transport);
    } else {
      binding = std::make_unique<BasicHttpBinding>(BasicHttpSecurityMode::Transport);
    }
    binding->SetReceiveTimeout(500ms);
    binding->Security().CertificateChainFile = Cert("server-chain.pem");
    binding->Security().PrivateKeyFile = Cert("server.key");
    // Only with this file does the listener demand a client certificate; otherwise a client that
    // has none is served.
    if (requireClientCertificate) binding->Security().ClientCertificateAuthorityFile = Cert("ca.pem");
    host_ = std::make_unique<ServiceHost>(Type::Of<HttpShop::ShopService>());
    host_->SetTransportThreadCount(2);
    host_->AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), *binding, "https://127.0.0.1:0/shop");
    if (behavior) host_->Description().Behaviors().push_back(std::move(behavior));
    host_->Open();
    const std::string uri = host_->Description().Endpoints()[0]->ListenUri();
    // With port 0 in the address, the chosen port is read back from the listen URI: if that ends
    // in :45678/shop, the text after the last colon is 45678/shop, and stoi stops at the slash and
    // gives 45678.
    port_ = static_cast<std::uint16_t>(std::stoi(uri.substr(uri.rfind(':') + 1)));
  }
  void TearDown() override {
    // host_ is null if Start never created it, and already closed in tests that close it
    // themselves, so Close runs a second time there. The host goes before the base class is torn
    // down.
    if (host_) host_->Close();
    LogCaptureTest::TearDown();
  }

  TlsClientOptions WithClient(const char* name) const {
    TlsClientOptions options;
    options.certificateFile = Cert((std::string(name) + ".pem").c_str());
    options.keyFile = Cert((std::string(name) + ".key").c_str());
    return options;
  }

  // Served: a good client (with the test client certificate) gets Get(7).
  bool Served() {
    // Opens a new connection, so a true result says that the listener still accepts, not just that
    // an old connection lives. The client certificate is offered even to a listener that may not
    // ask for one.
    TlsKeepAliveClient client(port_, WithClient("client"));
    if (client.Handshake()) return false;
    return client.Call("/shop", HttpTests::GetRequestBody(7, soap12_), soap12_, GetAction).result_int() == 200;
  }

  // WarnedAbout: a Warn record of the listener contains `reason` (waits a
  // little: the server logs after the client saw the failure).
  bool WarnedAbout(const std::string& reason) {
    // Polls up to 100 times with 20 ms between, so a missing record costs about two seconds before
    // the answer is false.
    for (int i = 0; i < 100; ++i) {
      for (const auto& event : Events()) {
        if (event.level == "WARN" && event.message.find(reason) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  bool soap12_ = false;
  std::unique_ptr<ServiceHost> host_;
  std::uint16_t port_ = 0;
};

TEST_F(HttpsTest, BothBindingsServeRepliesAndFaultsOverTls) {
  for (const bool soap12 : {false, true}) {
    SCOPED_TRACE(soap12 ? "Soap12HttpBinding" : "BasicHttpBinding");
    // Each round replaces host_ and port_, which is why the round ends with Close and the client
    // is created inside it.
    Start(soap12);
    TlsKeepAliveClient client(port_);
    ASSERT_FALSE(client.Handshake());
    auto reply = client.Call("/shop", HttpTests::GetRequestBody(7, soap12), soap12, GetAction);
    EXPECT_EQ(reply.result_int(), 200);
    EXPECT_EQ(Message::ReadFrom(reply.body()).Body()->GetChild("GetResult", "http://tempuri.org/").ReadText(),
              "order 7");
    auto fault = client.Call("/shop", HttpTests::GetRequestBody(42, soap12), soap12, GetAction);
    EXPECT_EQ(fault.result_int(), 500);
    // Order 42 is the one the service reports as missing; the typed detail is read back to show
    // that the fault's content, not only status 500, survives the transport.
    EXPECT_EQ(MessageFault::CreateFault(Message::ReadFrom(fault.body())).GetDetail<HttpShop::NotFoundFault>().Message(),
              "Order 42 was not found");
    // Without a client-certificate authority there is no subject.
    auto who = client.Call("/shop", ClientRequest(soap12), soap12, ClientAction);
    EXPECT_NE(who.body().find("<ClientResult>none</ClientResult>"), std::string::npos) << who.body();
    host_->Close();
  }
}

// HttpsGetEnabled serves the WSDL over TLS, naming the https:// address;
// HttpGetEnabled alone is for plain endpoints and serves nothing here.
TEST_F(HttpsTest, HttpsGetEnabledServesTheWsdlOverTls) {
  struct Case {
    bool http, https;
    unsigned status;
  };
  for (const Case c : {Case{false, true, 200}, Case{true, false, 405}}) {
    SCOPED_TRACE(c.https ? "HttpsGetEnabled" : "HttpGetEnabled");
    auto metadata = std::make_shared<ServiceMetadataBehavior>();
    metadata->SetHttpGetEnabled(c.http);
    metadata->SetHttpsGetEnabled(c.https);
    Start(false, false, metadata);
    TlsKeepAliveClient client(port_);
    ASSERT_FALSE(client.Handshake());
    boost::beast::http::request<boost::beast::http::string_body> get{boost::beast::http::verb::get, "/shop?wsdl", 11};
    get.set(boost::beast::http::field::host, "127.0.0.1");
    const auto response = client.Send(get);
    EXPECT_EQ(response.result_int(), c.status);
    if (c.status == 200) {
      EXPECT_EQ(response[boost::beast::http::field::content_type], "text/xml; charset=utf-8");
      // The WSDL must show the port really bound, not the 0 the endpoint was configured with.
      EXPECT_NE(response.body().find("location=\"https://127.0.0.1:" + std::to_string(port_) + "/shop\""),
                std::string::npos)
          << response.body();
    }
    host_->Close();
  }
}

TEST_F(HttpsTest, TheVerifiedClientSubjectReachesTheOperationAndTheErrorRecord) {
  Start(false, true);
  TlsKeepAliveClient client(port_, WithClient("client"));
  ASSERT_FALSE(client.Handshake());
  auto who = client.Call("/shop", ClientRequest(false), false, ClientAction);
  EXPECT_NE(who.body().find("<ClientResult>CN=operator 7,O=Valdra Test</ClientResult>"), std::string::npos)
      << who.body();
  EXPECT_EQ(client.Call("/shop", HttpTests::GetRequestBody(42, false), false, GetAction).result_int(), 500);
  bool named = false;
  // The record is looked for at once, without WarnedAbout's wait, so the test relies on the error
  // being logged before the client has the 500 reply.
  for (const auto& event : Events()) {
    if (event.level == "ERROR" && event.message.find("Client certificate: CN=operator 7,O=Valdra Test") != std::string::npos) {
      named = true;
    }
  }
  EXPECT_TRUE(named);
}

// Connections that must fail, each alone: the listener logs the reason at
// Warn and goes on serving.
TEST_F(HttpsTest, FailedHandshakesFailThatConnectionAloneWithAWarning) {
  Start(false, true);
  struct Refused {
    const char* name;
    TlsClientOptions options;
    const char* reason;
  };
  // Carries a good certificate, so that the protocol version is the only thing left to refuse.
  TlsClientOptions oldProtocol = WithClient("client");
  oldProtocol.onlyTls11 = true;
  const Refused cases[] = {
      {"no client certificate", TlsClientOptions{}, "peer did not return a certificate"},
      {"a client certificate of another CA", WithClient("other-client"), "certificate verify failed"},
      {"an expired client certificate", WithClient("expired-client"), "certificate has expired"},
      {"a client offering only TLS 1.0 and 1.1", oldProtocol, "unsupported protocol"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    TlsKeepAliveClient client(port_, c.options);
    // With TLS 1.3 a refused client certificate shows on the first read.
    boost::system::error_code error = client.Handshake();
    // An error here already is the expected refusal. If the client's side of the handshake
    // succeeded, the call must throw, and system_error is caught without a check because the
    // reason is looked up in the server's log.
    if (!error) {
      try {
        client.Call("/shop", HttpTests::GetRequestBody(7, false), false, GetAction);
        ADD_FAILURE() << "the call went through";
      } catch (const boost::system::system_error&) {
      }
    }
    EXPECT_TRUE(WarnedAbout(c.reason));
    EXPECT_TRUE(Served());
  }
}

TEST_F(HttpsTest, PlainHttpGarbageAndStalledHandshakesAreDropped) {
  Start(true);
  {
    HttpTests::RawHttpConnection plain(port_);
    // The bytes start with POST where TLS expects a record, which OpenSSL recognises and reports
    // as an HTTP request.
    plain.Send(HttpTests::Post("/shop", "plain text"));
    EXPECT_TRUE(plain.ClosedByPeer(5s));
    EXPECT_TRUE(WarnedAbout("http request"));
  }
  {
    HttpTests::RawHttpConnection garbage(port_);
    garbage.Send(std::string(64, '\x16'));
    EXPECT_TRUE(garbage.ClosedByPeer(5s));
    EXPECT_TRUE(WarnedAbout("TLS handshake failed"));
  }
  {
    HttpTests::RawHttpConnection stalled(port_);  // never says hello
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(stalled.ClosedByPeer(5s));
    // Less than 4 s shows that the listener ended the wait by itself, clearly before the client's
    // own limit of five.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_TRUE(WarnedAbout("the TLS handshake timed out"));
  }
  EXPECT_TRUE(Served());
}

// A client that closes its connection without TLS's close_notify, as .NET's
// HttpClient closes idle connections: between requests that cuts nothing
// and is no warning; within a request it is one.
TEST_F(HttpsTest, ClosingWithoutCloseNotifyWarnsOnlyWithinARequest) {
  Start(false);
  TlsKeepAliveClient idle(port_);
  ASSERT_FALSE(idle.Handshake());
  EXPECT_EQ(idle.Call("/shop", HttpTests::GetRequestBody(7, false), false, GetAction).result_int(), 200);
  // The full reply has been read, so the server is between requests when the connection drops.
  idle.CloseWithoutCloseNotify();
  TlsKeepAliveClient cut(port_);
  ASSERT_FALSE(cut.Handshake());
  // Promises 500 body bytes and sends the 11 of <s:Envelope, so the server is still waiting for
  // 489 when the connection drops.
  cut.WriteRaw("POST /shop HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\n\r\n<s:Envelope");
  cut.CloseWithoutCloseNotify();
  // The server warns before it closes, and both connections are closed.
  int truncations = 0;
  for (const auto& event : Events()) {
    if (event.level == "WARN" && event.message.find("stream truncated") != std::string::npos) ++truncations;
  }
  // Exactly one: zero would mean the cut request went unnoticed, two that the idle close was
  // reported as well.
  EXPECT_EQ(truncations, 1);
  EXPECT_TRUE(Served());
}

// Open refuses TLS files it cannot use, naming the file, and starts nothing.
TEST(HttpsOpen, RefusesUnusableCertificateAndKeyFilesNamingThem) {
  const std::filesystem::path folder = HttpTests::Certificates();
  const std::string notPem = (folder / "not-pem.txt").string();
  // The temporary stream is closed at the end of this statement, so the text has been written out
  // before a host tries to read it.
  std::ofstream(notPem) << "this is no PEM file\n";
  struct Bad {
    const char* name;
    std::string chain, key, clientCa;
    std::string named;
  };
  const std::string missing = (folder / "missing.pem").string();
  // Each case spoils one setting and keeps the rest usable, so the message can only be about that
  // one. For a key of another certificate the key file is named, and with no chain set there is no
  // path, so the setting's description is expected.
  const Bad cases[] = {
      {"missing chain", missing, Cert("server.key"), "", missing},
      {"chain not PEM", notPem, Cert("server.key"), "", notPem},
      {"chain is a folder", folder.string(), Cert("server.key"), "", folder.string()},
      {"missing key", Cert("server-chain.pem"), missing, "", missing},
      {"key not PEM", Cert("server-chain.pem"), notPem, "", notPem},
      {"key of another certificate", Cert("server-chain.pem"), Cert("client.key"), "", Cert("client.key")},
      {"client CA not PEM", Cert("server-chain.pem"), Cert("server.key"), notPem, notPem},
      {"no chain set", "", Cert("server.key"), "", "certificate chain file"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
    binding.Security().CertificateChainFile = c.chain;
    binding.Security().PrivateKeyFile = c.key;
    binding.Security().ClientCertificateAuthorityFile = c.clientCa;
    ServiceHost host(Type::Of<HttpShop::ShopService>());
    // Stands outside the try block: adding the endpoint must succeed even with unusable files, and
    // the refusal has to come from Open.
    host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding, "https://127.0.0.1:0/shop");
    try {
      host.Open();
      ADD_FAILURE() << "opened";
    } catch (const CommunicationException& error) {
      EXPECT_NE(error.Message().find(c.named), std::string::npos) << error.Message();
      EXPECT_EQ(error.Message().find("PRIVATE KEY"), std::string::npos) << error.Message();
    }
    // A failed Open leaves the host Faulted, so each case builds a host of its own and the test
    // does not close it.
    EXPECT_EQ(host.State(), CommunicationState::Faulted);
  }
}

}  // namespace
