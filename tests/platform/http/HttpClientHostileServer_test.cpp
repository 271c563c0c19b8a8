// The client channel against servers that break the rules: replies framed
// by anything but Content-Length or a single chunked coding, 1xx replies
// before the final one, error statuses without a body, content types that
// are long or not printable, connections that close with a request in
// flight or while kept idle, and a TLS handshake that never ends. Each
// server is a small one of the test's own that writes exactly the bytes of
// its case.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/http/TestCertificates.h"
#include "platform/http/TestHttpServer.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Valdra::Common::Toolkit::Tests::TestHttpServer;
using namespace std::chrono_literals;
namespace http = boost::beast::http;

constexpr const char* kHostileGetAction = "http://tempuri.org/IShopService/Get";
constexpr const char* kSoap11Type = "text/xml; charset=utf-8";

std::string HostileReplyEnvelope(const MessageVersion& version, const std::string& result) {
  const char* ns = version == MessageVersion::Soap11 ? "http://schemas.xmlsoap.org/soap/envelope/"
                                                     : "http://www.w3.org/2003/05/soap-envelope";
  return std::string("<s:Envelope xmlns:s=\"") + ns +
         "\"><s:Body><GetResponse xmlns=\"http://tempuri.org/\"><GetResult>" + result +
         "</GetResult></GetResponse></s:Body></s:Envelope>";
}

Message HostileGetRequest(const MessageVersion& version, int id) {
  return Message::CreateMessage(
      version, kHostileGetAction,
      DataContractElement::WithChildren(
          "Get", "http://tempuri.org/", {DataContractElement::WithText("id", "http://tempuri.org/", std::to_string(id))}));
}

std::string ReplyResultOf(const Message& reply) {
  EXPECT_FALSE(reply.IsFault());
  return reply.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText();
}

// A 200 reply carrying `result`, framed by Content-Length, kept alive.
std::string Ok(const std::string& result, const MessageVersion& version = MessageVersion::Soap11) {
  const std::string body = HostileReplyEnvelope(version, result);
  return std::string("HTTP/1.1 200 OK\r\nContent-Type: ") +
         (version == MessageVersion::Soap11 ? kSoap11Type : "application/soap+xml; charset=utf-8") +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Chunked(const std::string& body) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return size + std::string("\r\n") + body + "\r\n0\r\n\r\n";
}

// ReadOne: reads one request from the socket; false when the client closed.
bool ReadOne(TestHttpServer::Socket& socket, boost::beast::flat_buffer& buffer) {
  TestHttpServer::Request request;
  boost::system::error_code error;
  http::read(socket, buffer, request, error);
  return !error;
}

// Answers every request of a kept connection with `bytes`, counting them.
TestHttpServer::ConnectionHandler AnsweringWith(std::string bytes, std::atomic<int>& requests) {
  return [bytes = std::move(bytes), &requests](TestHttpServer::Socket& socket) {
    boost::beast::flat_buffer buffer;
    while (ReadOne(socket, buffer)) {
      ++requests;
      boost::system::error_code error;
      boost::asio::write(socket, boost::asio::buffer(bytes), error);
      if (error) return;
    }
  };
}

// Runs `call` and returns the class of what it threw, and its message.
template <class F>
std::pair<std::string, std::string> Outcome(F&& call) {
  try {
    call();
    return {"", ""};
  } catch (const TimeoutException& e) {
    return {"TimeoutException", e.Message()};
  } catch (const ProtocolException& e) {
    return {"ProtocolException", e.Message()};
  } catch (const CommunicationException& e) {
    return {"CommunicationException", e.Message()};
  } catch (const std::exception& e) {
    return {std::string("other: ") + e.what(), ""};
  }
}

TEST(HttpClientHostileServer, TakesNoTransferCodingButASingleChunkedAndDropsTheConnection) {
  // Each reply is readable under some reading of its framing; any but a
  // single "chunked" (or with a Content-Length beside it) leaves where the
  // reply ends, and so where the next begins, to guesswork.
  const std::string soap = HostileReplyEnvelope(MessageVersion::Soap11, "order 7");
  const std::string length = "Content-Length: " + std::to_string(soap.size()) + "\r\n";
  struct Case {
    const char* name;
    std::string headers;
    std::string body;
    bool refused;
  };
  const Case cases[] = {
      {"chunked", "Transfer-Encoding: chunked\r\n", Chunked(soap), false},
      {"Chunked in capitals", "Transfer-Encoding: Chunked\r\n", Chunked(soap), false},
      {"identity with a length", "Transfer-Encoding: identity\r\n" + length, soap, true},
      {"gzip with a length", "Transfer-Encoding: gzip\r\n" + length, soap, true},
      {"chunked, identity", "Transfer-Encoding: chunked, identity\r\n", Chunked(soap), true},
      {"chunked, chunked", "Transfer-Encoding: chunked, chunked\r\n", Chunked(Chunked(soap)), true},
      {"xchunked", "Transfer-Encoding: xchunked\r\n", Chunked(soap), true},
      {"gzip, chunked", "Transfer-Encoding: gzip, chunked\r\n", Chunked(soap), true},
      {"identity, then chunked in a second field", "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n",
       Chunked(soap), true},
      {"chunked, then a length", "Transfer-Encoding: chunked\r\n" + length, Chunked(soap), true},
      {"a length, then chunked", length + "Transfer-Encoding: chunked\r\n", Chunked(soap), true},
      {"chunked in two fields", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", Chunked(soap), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> requests{0};
    TestHttpServer server(AnsweringWith(
        std::string("HTTP/1.1 200 OK\r\nContent-Type: ") + kSoap11Type + "\r\n" + c.headers + "\r\n" + c.body, requests));
    BasicHttpBinding binding;
    binding.SetSendTimeout(2s);
    HttpRequestChannel channel(binding, server.Url());
    for (int call = 1; call <= 2; ++call) {
      SCOPED_TRACE(call);
      std::string result;
      const auto [caught, message] = Outcome([&] { result = ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 7))); });
      if (c.refused) {
        EXPECT_EQ(caught, "ProtocolException") << message;
        EXPECT_NE(message.find("is not a valid HTTP response"), std::string::npos) << message;
        EXPECT_EQ(channel.IdleConnections(), 0u);
      } else {
        EXPECT_EQ(caught, "") << message;
        EXPECT_EQ(result, "order 7");
        EXPECT_EQ(channel.IdleConnections(), 1u);
      }
    }
    // A refused reply's connection is never used again.
    EXPECT_EQ(server.Connections(), c.refused ? 2 : 1);
    EXPECT_EQ(requests.load(), 2);
  }
}

TEST(HttpClientHostileServer, SkipsInterimRepliesBeforeTheFinalOne) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* caught;
    const char* inMessage;
  };
  const Case cases[] = {
      {"100 Continue", "HTTP/1.1 100 Continue\r\n\r\n" + Ok("order 7"), "", ""},
      {"three interim replies", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n"
                                "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n" + Ok("order 7"),
       "", ""},
      {"100 Continue, then the connection closes", "HTTP/1.1 100 Continue\r\n\r\n", "CommunicationException",
       "was closed while receiving the reply"},
      // Nobody asked to switch protocols: 101 is no interim reply here.
      {"101 Switching Protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
       "ProtocolException", "unexpected response: (101)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(TestHttpServer::Raw(c.bytes));
    BasicHttpBinding binding;
    binding.SetSendTimeout(5s);
    HttpRequestChannel channel(binding, server.Url());
    std::string result;
    const auto [caught, message] = Outcome([&] { result = ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 7))); });
    EXPECT_EQ(caught, c.caught) << message;
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    if (caught.empty()) {
      EXPECT_EQ(result, "order 7");
    }
  }
}

TEST(HttpClientHostileServer, AnErrorStatusWithoutABodyIsReportedByItsStatus) {
  // A SOAP content type on an empty reply promises no envelope: what the
  // caller needs is the status (a proxy asking for credentials, a redirect).
  struct Case {
    const char* name;
    std::string bytes;
    const char* inMessage;
  };
  const std::string soap = std::string("Content-Type: ") + kSoap11Type + "\r\n";
  const Case cases[] = {
      {"401", "HTTP/1.1 401 Unauthorized\r\n" + soap + "WWW-Authenticate: Basic realm=\"shop\"\r\nContent-Length: 0\r\n\r\n",
       "unexpected response: (401) Unauthorized"},
      {"302", "HTTP/1.1 302 Found\r\n" + soap + "Location: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n",
       "unexpected response: (302) Found"},
      {"500", "HTTP/1.1 500 Internal Server Error\r\n" + soap + "Content-Length: 0\r\n\r\n",
       "unexpected response: (500) Internal Server Error"},
      {"401, chunked and empty", "HTTP/1.1 401 Unauthorized\r\n" + soap + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "unexpected response: (401) Unauthorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(TestHttpServer::Raw(c.bytes));
    HttpRequestChannel channel(BasicHttpBinding(), server.Url());
    const auto [caught, message] = Outcome([&] { channel.Request(HostileGetRequest(MessageVersion::Soap11, 7)); });
    EXPECT_EQ(caught, "ProtocolException") << message;
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
  }
}

TEST(HttpClientHostileServer, AContentTypeMismatchNamesBothTypesAndQuotesTheServersShortAndPrintable) {
  struct Case {
    const char* name;
    Binding binding;
    const char* bindingType;
  };
  const Case cases[] = {{"soap11", BasicHttpBinding(), "(text/xml; charset=utf-8)"},
                        {"soap12", Soap12HttpBinding(), "(application/soap+xml; charset=utf-8)"}};
  // 20 KB of content type with a tab and bytes outside ASCII in it, and a
  // page of several lines.
  const std::string contentType = "text/html; charset=utf-8; x=\"" + std::string(20000, 'a') + "\t\xff\xfe\"";
  const std::string page = "<html>\r\n<body>Welcome\tin\xc3\xa9</body>\r\n</html>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server(TestHttpServer::Raw("HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                              std::to_string(page.size()) + "\r\n\r\n" + page));
    HttpRequestChannel channel(c.binding, server.Url());
    const auto [caught, message] = Outcome([&] { channel.Request(HostileGetRequest(c.binding.MessageVersion(), 7)); });
    EXPECT_EQ(caught, "ProtocolException") << message;
    EXPECT_NE(message.find("The content type 'text/html; charset=utf-8; x=\"aaaa"), std::string::npos) << message;
    EXPECT_NE(message.find("does not match the content type of the binding " + std::string(c.bindingType)),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("<html> <body>Welcome in?" "?</body> </html>"), std::string::npos) << message;
    EXPECT_LT(message.size(), 1000u);
    for (char ch : message) {
      EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "byte " << static_cast<int>(static_cast<unsigned char>(ch));
    }
  }
}

TEST(HttpClientHostileServer, TheBodyOfA415NamingTheExpectedTypeReachesTheCaller) {
  // A real service over SOAP 1.2, called with SOAP 1.1: it answers 415
  // naming the type it expects.
  ServiceHost host(Reflection::Type::Of<HttpShop::ShopService>());
  host.SetTransportThreadCount(1);
  host.AddServiceEndpoint(Reflection::Type::Of<HttpShop::IShopService>(), Soap12HttpBinding(), "http://127.0.0.1:0/shop");
  host.Open();
  ChannelFactory<HttpShop::IShopService> shop(BasicHttpBinding(), host.Description().Endpoints()[0]->ListenUri());
  const auto [caught, message] = Outcome([&] { shop.Invoke<std::string>("Get", 7); });
  host.Close();
  EXPECT_EQ(caught, "ProtocolException") << message;
  EXPECT_NE(message.find("(415) Unsupported Media Type"), std::string::npos) << message;
  EXPECT_NE(message.find("was not the expected type 'application/soap+xml; charset=utf-8'"), std::string::npos)
      << message;
}

TEST(HttpClientHostileServer, ARequestTheServerMayHaveReadIsNeverSentAgain) {
  // The first connection answers one call, then reads the next request and
  // closes (or resets) without a reply, as a server that crashed in the
  // operation does. Any later connection would answer.
  struct Case {
    const char* name;
    bool reset;
  };
  for (const Case c : {Case{"closed", false}, Case{"reset", true}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> requests{0}, connections{0};
    std::atomic<bool> closed{false};
    TestHttpServer server([&](TestHttpServer::Socket& socket) {
      const bool first = connections++ == 0;
      boost::beast::flat_buffer buffer;
      for (int served = 0; ReadOne(socket, buffer); ++served) {
        ++requests;
        if (first && served == 1) {
          boost::system::error_code ignored;
          if (c.reset) socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
          socket.close(ignored);
          closed = true;
          return;
        }
        boost::system::error_code error;
        boost::asio::write(socket, boost::asio::buffer(Ok("order " + std::to_string(requests.load()))), error);
      }
    });
    BasicHttpBinding binding;
    binding.SetSendTimeout(5s);
    HttpRequestChannel channel(binding, server.Url());
    EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 1))), "order 1");
    const auto [caught, message] = Outcome([&] { channel.Request(HostileGetRequest(MessageVersion::Soap11, 2)); });
    EXPECT_EQ(caught, "CommunicationException") << message;
    EXPECT_NE(message.find("not sent again"), std::string::npos) << message;
    // The operation ran once per call: the second request went out once.
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(server.Connections(), 1);
    // The next call takes a new connection.
    EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 3))), "order 3");
    // The server's close is over before its destructor shuts the sockets.
    for (int wait = 0; wait < 500 && !closed; ++wait) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(closed.load());
  }
}

TEST(HttpClientHostileServer, AKeptConnectionFoundClosedOrUnreadBeforeTheRequestIsWrittenIsReplaced) {
  // The first connection answers one call, then, idle, is closed or
  // receives an unasked-for reply: the next call must not read that as its
  // own, and may go out on a new connection, since nothing of it was sent.
  struct Case {
    const char* name;
    std::string sent;  // what the server writes on the idle connection
    bool close;
  };
  const std::string timedOut = "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n\r\n";
  const Case cases[] = {
      {"closed", "", true},
      {"a 408, then closed", timedOut, true},
      {"a 408, kept open", timedOut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> requests{0}, connections{0};
    std::atomic<bool> idleDone{false};
    TestHttpServer server([&](TestHttpServer::Socket& socket) {
      const bool first = connections++ == 0;
      boost::beast::flat_buffer buffer;
      for (int served = 0; ReadOne(socket, buffer); ++served) {
        ++requests;
        boost::system::error_code error;
        boost::asio::write(socket, boost::asio::buffer(Ok("order " + std::to_string(requests.load()))), error);
        if (first && served == 0) {
          if (!c.sent.empty()) boost::asio::write(socket, boost::asio::buffer(c.sent), error);
          if (c.close) socket.shutdown(TestHttpServer::Socket::shutdown_both, error);
          idleDone = true;
          if (c.close) return;
        }
      }
    });
    BasicHttpBinding binding;
    binding.SetSendTimeout(5s);
    HttpRequestChannel channel(binding, server.Url());
    EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 1))), "order 1");
    for (int wait = 0; wait < 500 && !idleDone; ++wait) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(20ms);  // lets what the server sent arrive
    ASSERT_TRUE(idleDone.load());
    std::string result;
    const auto [caught, message] = Outcome([&] { result = ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 2))); });
    EXPECT_EQ(caught, "") << message;
    EXPECT_EQ(result, "order 2");
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(server.Connections(), 2);
  }
}

class HttpClientHostileTlsServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certificates_ = new HttpTests::TestCertificates(); }
  static void TearDownTestSuite() {
    delete certificates_;
    certificates_ = nullptr;
  }
  static const HttpTests::TestCertificates& Certs() { return *certificates_; }
  static BasicHttpBinding Trusting() {
    BasicHttpBinding binding(BasicHttpSecurityMode::Transport);
    binding.Security().CaFile = Certs().Path("ca.pem");
    return binding;
  }
  static inline HttpTests::TestCertificates* certificates_ = nullptr;
};

TEST_F(HttpClientHostileTlsServer, OpenTimeoutBoundsTheHandshakeWithinTheCallsTimeout) {
  // A server that takes the connection and never answers the ClientHello.
  TestHttpServer server(TestHttpServer::Silent());
  const std::string address = "https://127.0.0.1:" + std::to_string(server.Port()) + "/shop";
  struct Case {
    const char* name;
    std::chrono::milliseconds open, send;
    const char* inMessage;
  };
  const Case cases[] = {
      {"OpenTimeout first", 300ms, 5s, "within the OpenTimeout of 00:00:00.3000000"},
      {"SendTimeout first", 60s, 300ms, "after 00:00:00.3000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicHttpBinding binding = Trusting();
    binding.SetOpenTimeout(c.open);
    binding.SetSendTimeout(c.send);
    HttpRequestChannel channel(binding, address);
    const auto start = std::chrono::steady_clock::now();
    const auto [caught, message] = Outcome([&] { channel.Request(HostileGetRequest(MessageVersion::Soap11, 7)); });
    EXPECT_EQ(caught, "TimeoutException") << message;
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  }
}

TEST_F(HttpClientHostileTlsServer, AKeptTlsConnectionTheServerClosedWhileIdleIsReplaced) {
  // The listener closes a kept-alive connection that sends nothing within
  // its ReceiveTimeout; the client finds it closed before writing again.
  BasicHttpBinding serving(BasicHttpSecurityMode::Transport);
  serving.Security().CertificateChainFile = Certs().Path("server.pem");
  serving.Security().PrivateKeyFile = Certs().Path("server.key");
  serving.SetReceiveTimeout(400ms);
  std::atomic<int> requests{0};
  std::mutex mutex;
  std::set<std::string> peers;  // one client port per connection
  HttpListener listener("https://127.0.0.1:0/shop", serving, [&](const HttpListenerRequest& request) {
    ++requests;
    {
      std::lock_guard lock(mutex);
      peers.insert(request.RemoteAddress);
    }
    HttpListenerResponse response;
    response.ContentType = kSoap11Type;
    response.Body = HostileReplyEnvelope(MessageVersion::Soap11, "order " + std::to_string(requests.load()));
    return response;
  }, 1);
  listener.Open();
  BasicHttpBinding binding = Trusting();
  binding.SetSendTimeout(10s);
  HttpRequestChannel channel(binding, "https://127.0.0.1:" + std::to_string(listener.Port()) + "/shop");
  EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 1))), "order 1");
  // A call right away reuses the connection (nothing of TLS's own is left
  // unread on it).
  EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 2))), "order 2");
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(ReplyResultOf(channel.Request(HostileGetRequest(MessageVersion::Soap11, 3))), "order 3");
  EXPECT_EQ(requests.load(), 3);
  EXPECT_EQ(channel.IdleConnections(), 1u);
  listener.Close();
  std::lock_guard lock(mutex);
  EXPECT_EQ(peers.size(), 2u);
}

}  // namespace
