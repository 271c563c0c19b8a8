// A ServiceHost serving the Shop over net.tcp, plain and with the TLS
// upgrade, called through the library's connector; and the TLS upgrade's
// failures on both sides.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/http/TlsTestSupport.h"
#include "platform/http/support/HttpShop.h"
#include "platform/tcp/TcpTestSupport.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/SecurityNegotiationException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpListener.h"
#include "valdra/platform/servicemodel/channels/tcp/TcpSessionConnector.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Cert;
using Reflection::Type;
using TcpTests::GetRequest;
using TcpTests::RecordingReceiver;
using TcpTests::RecordingSink;

// The result goes to both ends of a test: the host reads the chain and key from it, and the
// connector reads the CA file that vouches for that chain. A change here therefore moves client
// and server together.
NetTcpBinding Binding(SecurityMode mode) {
  NetTcpBinding binding(mode);
  binding.SetOpenTimeout(10s);
  binding.SetCloseTimeout(2s);
  // Without transport security no file is set, so the plain variant does not depend on the
  // certificates.
  if (mode == SecurityMode::Transport) {
    binding.Security().CertificateChainFile = Cert("server.pem");
    binding.Security().PrivateKeyFile = Cert("server.key");
    binding.Security().CaFile = Cert("ca.pem");
  }
  return binding;
}

// ShopHost: the Shop served at net.tcp://127.0.0.1:0/shop.
struct ShopHost {
  // Members are built in declaration order, so sink already exists when the body hands it to the
  // host. Thread count and sink are given before Open, so that they are in place when the first
  // connection arrives.
  explicit ShopHost(const NetTcpBinding& binding) : host(Type::Of<HttpShop::ShopService>()) {
    host.SetTransportThreadCount(2);
    host.SetTransportEventSink(sink);
    // Port 0 lets the system choose a free port, so that parallel runs do not collide; Address()
    // gives the real one.
    host.AddServiceEndpoint(Type::Of<HttpShop::IShopService>(), binding, "net.tcp://127.0.0.1:0/shop");
    host.Open();
  }
  ~ShopHost() { host.Close(); }
  // Holds the chosen port only once the host is open, which the constructor guarantees.
  std::string Address() const { return host.Description().Endpoints()[0]->ListenUri(); }

  // Declared before host, so it is destroyed after it and can still take events while the host
  // goes down.
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  ServiceHost host;
};

// The parameter is the security mode: each test of this suite runs once plain and once over TLS,
// with the same expectations.
class ShopOverNetTcp : public testing::TestWithParam<SecurityMode> {};

// Sends three requests on one session without waiting in between, then matches the replies to the
// requests by RelatesTo. Id 7 gives an order, id 42 the promoted fault, and id 8 goes without a
// message id and must stay unanswered.
TEST_P(ShopOverNetTcp, AnswersCallsInOrderAndTheTypedFault) {
  const NetTcpBinding binding = Binding(GetParam());
  ShopHost shop(binding);
  // rfind with position 0 can match only at the start, so this is a prefix test; the port after
  // the colon differs from run to run.
  EXPECT_EQ(shop.Address().rfind("net.tcp://127.0.0.1:", 0), 0u) << shop.Address();
  auto replies = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(binding, shop.Address(), replies, nullptr);
  const std::string first = MessageHeaders::NewMessageId();
  const std::string second = MessageHeaders::NewMessageId();
  session->Send(GetRequest(7, first, shop.Address()));
  session->Send(GetRequest(42, second, shop.Address()));
  session->Send(GetRequest(8, "", shop.Address()));  // one-way: no reply
  // An ASSERT, because the lines below index messages[0] and messages[1].
  ASSERT_TRUE(replies->WaitForMessages(2));
  const auto messages = replies->Messages();
  EXPECT_EQ(messages[0].Headers().RelatesTo(), first);
  EXPECT_FALSE(messages[0].IsFault());
  EXPECT_NE(messages[0].ToXml().find("order 7"), std::string::npos) << messages[0].ToXml();

  EXPECT_EQ(messages[1].Headers().RelatesTo(), second);
  ASSERT_TRUE(messages[1].IsFault());
  const MessageFault fault = MessageFault::CreateFault(messages[1]);
  ASSERT_TRUE(fault.HasDetail());
  // Reads the detail back as the contract type, which shows that the NotFoundError thrown for 42
  // crossed the wire typed and not just as text.
  const auto detail = fault.GetDetail<HttpShop::NotFoundFault>();
  EXPECT_EQ(detail.Message().value_or(""), "Order 42 was not found");

  // The replies are counted again only after the close, so that a wrong reply to the one-way
  // request has had time to arrive. Ids 7 and 42 make 2; a third would belong to id 8.
  session->Close(5s);
  ASSERT_TRUE(replies->WaitForClose());
  EXPECT_EQ(replies->Error(), nullptr);
  EXPECT_EQ(replies->Messages().size(), 2u);
}

TEST_P(ShopOverNetTcp, TheHostEndsItsSessionsWhenItCloses) {
  const NetTcpBinding binding = Binding(GetParam());
  // Held by pointer so that the test can end the host while the client's session is still open.
  auto shop = std::make_unique<ShopHost>(binding);
  auto replies = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(binding, shop->Address(), replies, nullptr);
  // Runs ~ShopHost and so host.Close(); the client has not closed its side, hence the close it
  // hears of next was started by the host.
  shop.reset();
  ASSERT_TRUE(replies->WaitForClose());
  // The end must be reported exactly once, even though both sides take part in closing.
  EXPECT_EQ(replies->ClosedCalls(), 1);
}

// The last argument names the instances, since gtest would otherwise number them; such names may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Security, ShopOverNetTcp, testing::Values(SecurityMode::None, SecurityMode::Transport),
                         [](const testing::TestParamInfo<SecurityMode>& info) {
                           return std::string(info.param == SecurityMode::None ? "None" : "Transport");
                         });

// One binding again plays both roles: the authority file is for the listener, which checks the
// client against it, while the client certificate and key are what the connector presents.
TEST(NetTcpTls, TheServiceSeesTheClientCertificateItRequires) {
  NetTcpBinding binding = Binding(SecurityMode::Transport);
  binding.Security().ClientCertificateAuthorityFile = Cert("ca.pem");
  binding.Security().ClientCertificateFile = Cert("client.pem");
  binding.Security().ClientPrivateKeyFile = Cert("client.key");
  std::shared_ptr<IDuplexSessionChannel> accepted;
  std::mutex mutex;
  // The acceptor runs on a thread of the listener, hence the mutex around accepted. Both are
  // declared before the listener, so they outlive it and the references captured here stay valid.
  TcpListener listener("net.tcp://127.0.0.1:0/shop", binding, [&](std::shared_ptr<IDuplexSessionChannel> session) {
    std::lock_guard lock(mutex);
    accepted = session;
    return std::make_shared<RecordingReceiver>(session, true);
  });
  listener.Open();
  auto replies = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(binding, listener.ListenUri(), replies, nullptr);
  session->Send(GetRequest(1));
  // The echo can come back only after the acceptor has run, so accepted is set from here on.
  ASSERT_TRUE(replies->WaitForMessages(1));
  {
    std::lock_guard lock(mutex);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->ClientCertificateSubject(), "CN=operator 7,O=Valdra Test");
  }
  session->Close(2s);
}

// The client's CA did not issue the server's chain and the certificate is for another host name,
// so an ordinary client would refuse it. The flag lets the session open, and the connector must
// report that as a Warning.
TEST(NetTcpTls, DangerousAcceptAnyServerCertificateConnectsToAnyServerAndSaysSo) {
  NetTcpBinding serverBinding = Binding(SecurityMode::Transport);
  serverBinding.Security().CertificateChainFile = Cert("other-name-server-chain.pem");
  serverBinding.Security().PrivateKeyFile = Cert("other-name-server.key");
  TcpListener listener("net.tcp://127.0.0.1:0/shop", serverBinding, [](std::shared_ptr<IDuplexSessionChannel> session) {
    return std::make_shared<RecordingReceiver>(session, true);
  });
  listener.Open();
  NetTcpBinding clientBinding(SecurityMode::Transport);
  clientBinding.Security().CaFile = Cert("other-ca.pem");  // trusts nothing the server has
  clientBinding.Security().DangerousAcceptAnyServerCertificate = true;
  auto sink = std::make_shared<RecordingSink>();
  auto replies = std::make_shared<RecordingReceiver>();
  auto session = TcpSessionConnector::Connect(clientBinding, listener.ListenUri(), replies, sink);
  // ASSERT_TRUE below guards the dereferences of the event that follow it.
  const auto warning = sink->WaitFor("DangerousAcceptAnyServerCertificate is set");
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->level, TransportEventLevel::Warning);
  EXPECT_EQ(warning->source, TcpSessionConnector::EventSource);
  // A full round trip shows that the session carries messages, not merely that Connect returned.
  session->Send(GetRequest(3));
  ASSERT_TRUE(replies->WaitForMessages(1));
  session->Close(2s);
}

// One row describes both ends of a failing connection: how each is set up, which exception the
// client gets with which text, and what the listener reports.
struct TlsFailure {
  const char* name;
  const char* serverCertificate;  // the listener's chain and key ("" for a plain listener)
  const char* serverKey;
  SecurityMode clientMode;
  const char* clientCa;           // the client's trusted CA file
  bool negotiation;               // SecurityNegotiationException (else ProtocolException)
  const char* contains;
  const char* serverEvent;        // in a Warning of the listener's sink
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TlsFailure& c, std::ostream* out) { *out << c.name; }

class NetTcpTlsFails : public testing::TestWithParam<TlsFailure> {};

TEST_P(NetTcpTlsFails, OnBothSides) {
  const TlsFailure& c = GetParam();
  // Looks at the first character: for "" that is the terminating zero, so the listener stays plain
  // and no file is set.
  NetTcpBinding serverBinding(*c.serverCertificate ? SecurityMode::Transport : SecurityMode::None);
  if (*c.serverCertificate) {
    serverBinding.Security().CertificateChainFile = Cert(c.serverCertificate);
    serverBinding.Security().PrivateKeyFile = Cert(c.serverKey);
  }
  auto sink = std::make_shared<RecordingSink>();
  TcpListener listener("net.tcp://127.0.0.1:0/shop", serverBinding, [](std::shared_ptr<IDuplexSessionChannel> session) {
    return std::make_shared<RecordingReceiver>(session);
  });
  // Set before Open, so that the event of the very first connection is not missed.
  listener.SetEventSink(sink);
  listener.Open();
  NetTcpBinding clientBinding(c.clientMode);
  clientBinding.SetOpenTimeout(10s);
  if (*c.clientCa) clientBinding.Security().CaFile = Cert(c.clientCa);
  try {
    // Preamble and upgrade both happen within Connect, so the failure must surface here, before a
    // message is sent.
    TcpSessionConnector::Connect(clientBinding, listener.ListenUri(), std::make_shared<RecordingReceiver>(), nullptr);
    FAIL() << "opened";
  } catch (const SecurityNegotiationException& error) {
    // Which handler runs is itself the check: negotiation must be true here and false in the other
    // one. An exception of another type escapes both, and gtest reports the test as failed.
    EXPECT_TRUE(c.negotiation) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.contains), std::string::npos) << error.what();
  } catch (const ProtocolException& error) {
    EXPECT_FALSE(c.negotiation) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.contains), std::string::npos) << error.what();
  }
  // The listener reports from its own thread, perhaps after the client has already failed, so the
  // test waits for the event instead of looking once.
  EXPECT_TRUE(sink->WaitFor(c.serverEvent)) << c.serverEvent;
}

// The first two rows fail in the TLS handshake, over the issuer and over the host name. The last
// two have TLS on one side only, so the handshake never starts and the client gets the framing
// fault UpgradeInvalid as a ProtocolException.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetTcpTlsFails,
    testing::Values(
        TlsFailure{"untrustedServer", "server.pem", "server.key", SecurityMode::Transport, "other-ca.pem", true,
                   "certificate", "TLS handshake failed"},
        TlsFailure{"otherHostName", "other-name-server-chain.pem", "other-name-server.key", SecurityMode::Transport,
                   "ca.pem", true, "certificate", "TLS handshake failed"},
        TlsFailure{"plainClientOfATlsEndpoint", "server.pem", "server.key", SecurityMode::None, "", false,
                   "faults/UpgradeInvalid", "requires the TLS upgrade"},
        TlsFailure{"tlsClientOfAPlainEndpoint", "", "", SecurityMode::Transport, "ca.pem", false,
                   "faults/UpgradeInvalid", "no transport security"}),
    [](const testing::TestParamInfo<TlsFailure>& info) { return std::string(info.param.name); });

}  // namespace
