// The client channel over HTTPS: the server's certificate verified by
// default (CA file, host name or IP address), a client certificate
// presented, and each failed handshake as SecurityNegotiationException
// naming its reason. Peers: the toolkit's HttpListener over TLS, and
// openssl s_server for the certificates a listener refuses to serve.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <vector>

#include "platform/http/TestCertificates.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"
#include "wcf/client/ChildProcess.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::TestCertificates;
using namespace std::chrono_literals;

constexpr const char* kHttpsGetAction = "http://tempuri.org/IShopService/Get";

Message HttpsGetRequest(const MessageVersion& version) {
  return Message::CreateMessage(version, kHttpsGetAction,
                                DataContractElement::WithChildren("Get", "http://tempuri.org/",
                                                                  {DataContractElement::WithText("id", "http://tempuri.org/", "7")}));
}

std::string MediaType(const MessageVersion& version) {
  return version == MessageVersion::Soap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8";
}

// Answers every request with "order 7", and the client certificate's
// subject when there is one.
HttpListener::RequestHandler Answer(const MessageVersion& version) {
  // The version is captured by value because the listener calls this handler after Answer has
  // returned, when its reference parameter may no longer be valid.
  return [version](const HttpListenerRequest& request) {
    // The subject replaces the order text, so a caller can read from the result whether its
    // certificate reached the handler.
    const std::string result = request.ClientCertificateSubject.empty() ? "order 7" : request.ClientCertificateSubject;
    const Message reply = Message::CreateMessage(
        version, "",
        DataContractElement::WithChildren("GetResponse", "http://tempuri.org/",
                                          {DataContractElement::WithText("GetResult", "http://tempuri.org/", result)}));
    HttpListenerResponse response;
    response.ContentType = MediaType(version);
    response.Body = reply.ToXml();
    return response;
  };
}

std::string HttpsResultOf(const Message& reply) {
  EXPECT_FALSE(reply.IsFault());
  return reply.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText();
}

// Tests share one set of certificates and build a binding for each side from it: Serving for a
// listener, Trusting for a channel. Both return a binding by value, which a test may change
// further before it constructs the listener or channel.
class HttpsClientTest : public ::testing::Test {
 protected:
  // The tests only read the files, so one set made before the first test serves them all.
  static void SetUpTestSuite() { certificates_ = new TestCertificates(); }
  static void TearDownTestSuite() {
    delete certificates_;
    certificates_ = nullptr;
  }
  static const TestCertificates& Certs() { return *certificates_; }

  // A binding of the client trusting the test CA.
  template <class B>
  static B Trusting() {
    B binding(BasicHttpSecurityMode::Transport);
    binding.Security().CaFile = Certs().Path("ca.pem");
    binding.SetSendTimeout(10s);
    return binding;
  }
  // A listener over TLS with the test server certificate.
  template <class B>
  static B Serving(bool askClientCertificate = false) {
    B binding(BasicHttpSecurityMode::Transport);
    binding.Security().CertificateChainFile = Certs().Path("server.pem");
    binding.Security().PrivateKeyFile = Certs().Path("server.key");
    // Naming an authority is what makes the listener ask for a client certificate; left unset, the
    // request carries no subject and Answer says "order 7".
    if (askClientCertificate) binding.Security().ClientCertificateAuthorityFile = Certs().Path("ca.pem");
    return binding;
  }

  static inline TestCertificates* certificates_ = nullptr;
};

TEST_F(HttpsClientTest, CallsAnHttpsListenerOnBothBindingsByIpAddressAndHostName) {
  struct Case {
    const char* name;
    Binding server;
    Binding client;
  };
  const Case cases[] = {{"soap11", Serving<BasicHttpBinding>(), Trusting<BasicHttpBinding>()},
                        {"soap12", Serving<Soap12HttpBinding>(), Trusting<Soap12HttpBinding>()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpListener listener("https://127.0.0.1:0/shop", c.server, Answer(c.server.MessageVersion()), 2);
    listener.Open();
    // Port 0 in the address lets the system choose, so the real port is known only after Open.
    const std::string port = std::to_string(listener.Port());
    // One listener is reached under both names, so its certificate has to match the IP address as
    // well as the host name.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
      SCOPED_TRACE(host);
      HttpRequestChannel channel(c.client, "https://" + host + ":" + port + "/shop");
      EXPECT_EQ(HttpsResultOf(channel.Request(HttpsGetRequest(c.client.MessageVersion()))), "order 7");
      // The TLS connection is kept for the next call.
      EXPECT_EQ(HttpsResultOf(channel.Request(HttpsGetRequest(c.client.MessageVersion()))), "order 7");
      // One idle connection after two calls means that the second reused the first's; a connection
      // per call would leave two, or none if they were dropped.
      EXPECT_EQ(channel.IdleConnections(), 1u);
    }
    listener.Close();
  }
}

TEST_F(HttpsClientTest, PresentsItsClientCertificateWhenTheServerAsks) {
  HttpListener listener("https://127.0.0.1:0/shop", Serving<BasicHttpBinding>(true), Answer(MessageVersion::Soap11), 2);
  listener.Open();
  const std::string address = "https://127.0.0.1:" + std::to_string(listener.Port()) + "/shop";

  BasicHttpBinding withCertificate = Trusting<BasicHttpBinding>();
  withCertificate.Security().ClientCertificateFile = Certs().Path("client.pem");
  withCertificate.Security().ClientPrivateKeyFile = Certs().Path("client.key");
  HttpRequestChannel channel(withCertificate, address);
  EXPECT_EQ(HttpsResultOf(channel.Request(HttpsGetRequest(MessageVersion::Soap11))), "CN=shop-client");

  // Without one, or with one of another authority, the server refuses the
  // handshake (TLS 1.3 tells the client with its first read).
  BasicHttpBinding stranger = Trusting<BasicHttpBinding>();
  // stranger still trusts the test CA, so the server's certificate verifies and the refusal can
  // only concern the client's own.
  stranger.Security().ClientCertificateFile = Certs().Path("stranger.pem");
  stranger.Security().ClientPrivateKeyFile = Certs().Path("stranger.key");
  for (const BasicHttpBinding& binding : {Trusting<BasicHttpBinding>(), stranger}) {
    HttpRequestChannel refused(binding, address);
    EXPECT_THROW(refused.Request(HttpsGetRequest(MessageVersion::Soap11)), SecurityNegotiationException);
  }
  // The listener kept serving.
  EXPECT_EQ(HttpsResultOf(channel.Request(HttpsGetRequest(MessageVersion::Soap11))), "CN=shop-client");
  listener.Close();
}

// Binds to port 0 to learn a free port and releases it on return, when the acceptor is destroyed.
// Another process can take the port before the caller uses it, so a caller has to be ready to try
// again, as OpensslServer is.
unsigned short FreeLoopbackPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

// openssl s_server on a loopback port with the given certificate,
// answering with its HTML status page (-www); the tests here never get past
// its handshake.
struct OpensslServer {
  // Tries up to three ports. process stays null until a server has printed ACCEPT, which ends the
  // loop, and port then holds the number that server listens on. If none of the tries gets that
  // far the constructor throws, so a constructed object has a server that reached ACCEPT.
  OpensslServer(const TestCertificates& certs, const std::string& name) {
    for (int attempt = 0; attempt < 3 && !process; ++attempt) {
      port = FreeLoopbackPort();
      auto started = std::make_unique<ClientTests::ChildProcess>(std::vector<std::string>{
          "openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
          certs.Path(name + ".pem").string(), "-key", certs.Path(name + ".key").string(), "-www"});
      // A child that does not report within 20 seconds is not kept: started still owns it and
      // destroys it before the next try picks another port.
      if (started->WaitForLine("ACCEPT", 20s)) process = std::move(started);
    }
    if (!process) throw std::runtime_error("openssl s_server did not start");
  }
  std::string Address(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port) + "/shop";
  }

  unsigned short port = 0;
  std::unique_ptr<ClientTests::ChildProcess> process;
};

TEST_F(HttpsClientTest, RefusesServerCertificatesThatDoNotVerifyWithTheReason) {
  struct Case {
    const char* certificate;
    const char* host;
    const char* reason;
  };
  // The same certificate, otherhost, is tried by name and by address because the two checks give
  // different reasons. The other two are reached by IP address and must fail on trust and on
  // validity.
  const Case cases[] = {
      {"otherhost", "localhost", "hostname mismatch"},
      {"otherhost", "127.0.0.1", "IP address mismatch"},
      {"untrusted", "127.0.0.1", "self-signed certificate"},
      {"expired", "127.0.0.1", "certificate has expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.certificate) + " at " + c.host);
    OpensslServer server(Certs(), c.certificate);
    HttpRequestChannel channel(Trusting<BasicHttpBinding>(), server.Address(c.host));
    try {
      channel.Request(HttpsGetRequest(MessageVersion::Soap11));
      ADD_FAILURE() << "no exception";
    } catch (const SecurityNegotiationException& e) {
      // The message has to carry the reason and also the peer as host:port, such as
      // localhost:4433, so that the text alone tells which server was refused.
      EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(std::string(c.host) + ":" + std::to_string(server.port)), std::string::npos)
          << e.Message();
    }
  }
}

TEST_F(HttpsClientTest, TheSystemStoreDoesNotTrustTheTestCaAndOnlyTheLoudSettingSkipsTheCheck) {
  // A listener with a self-signed certificate no store knows.
  BasicHttpBinding untrusted(BasicHttpSecurityMode::Transport);
  untrusted.Security().CertificateChainFile = Certs().Path("untrusted.pem");
  untrusted.Security().PrivateKeyFile = Certs().Path("untrusted.key");
  HttpListener listener("https://127.0.0.1:0/shop", untrusted, Answer(MessageVersion::Soap11), 2);
  listener.Open();
  const std::string address = "https://127.0.0.1:" + std::to_string(listener.Port()) + "/shop";

  // No CA file: the system's store.
  BasicHttpBinding system(BasicHttpSecurityMode::Transport);
  system.SetSendTimeout(10s);
  // strict and lenient call the same listener and differ in one setting, so the second call
  // succeeding shows that the first failed on verification and not on the connection.
  HttpRequestChannel strict(system, address);
  EXPECT_THROW(strict.Request(HttpsGetRequest(MessageVersion::Soap11)), SecurityNegotiationException);

  BasicHttpBinding unchecked(BasicHttpSecurityMode::Transport);
  unchecked.SetSendTimeout(10s);
  unchecked.Security().DangerousAcceptAnyServerCertificate = true;
  HttpRequestChannel lenient(unchecked, address);
  EXPECT_EQ(HttpsResultOf(lenient.Request(HttpsGetRequest(MessageVersion::Soap11))), "order 7");
  listener.Close();
}

TEST_F(HttpsClientTest, TlsFilesThatCannotBeUsedAreNamedWithoutTheirContent) {
  struct Case {
    const char* name;
    // An empty path leaves that setting unset, so each case sets up only the files it is about.
    std::filesystem::path ca, certificate, key;
    std::string named;
  };
  const std::filesystem::path missing = Certs().Path("missing.pem");
  // named is the text the message must contain: the path of the offending file, or "private key"
  // when a certificate is given with no key and there is no path to name. For a key that belongs
  // to another certificate it is the key's path.
  const Case cases[] = {
      {"missing CA file", missing, {}, {}, missing.string()},
      {"CA file not PEM", Certs().Path("server.ext"), {}, {}, Certs().Path("server.ext").string()},
      {"missing client key", {}, Certs().Path("client.pem"), missing, missing.string()},
      {"key of another certificate", {}, Certs().Path("client.pem"), Certs().Path("server.key"),
       Certs().Path("server.key").string()},
      {"certificate without key", {}, Certs().Path("client.pem"), {}, "private key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
    binding.Security().CaFile = c.ca;
    binding.Security().ClientCertificateFile = c.certificate;
    binding.Security().ClientPrivateKeyFile = c.key;
    try {
      // The files are loaded in the constructor, so it is the constructor that must throw; no
      // request is made and nothing needs to listen on port 1.
      HttpRequestChannel channel(binding, "https://127.0.0.1:1/shop");
      ADD_FAILURE() << "no exception";
    } catch (const CommunicationException& e) {
      EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
      // The search is case-sensitive, so the expected words "private key" pass, while the capitals
      // of a PEM header, or its dashes, would show that file content got into the message.
      EXPECT_EQ(e.Message().find("PRIVATE KEY"), std::string::npos) << e.Message();
      EXPECT_EQ(e.Message().find("-----"), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
