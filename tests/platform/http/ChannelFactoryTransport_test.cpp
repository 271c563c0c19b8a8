// Transport failures as a ChannelFactory call throws them: a refused port,
// a server that never answers (within the binding's SendTimeout), an HTML
// page with status 200 and a reply over MaxReceivedMessageSize, each its
// documented exception.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "platform/http/TestHttpServer.h"
#include "platform/http/support/HttpShop.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/ChannelFactory.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Valdra::Common::Toolkit::Tests::TestHttpServer;
using namespace std::chrono_literals;

// FreePort: a port that had no listener a moment ago, and has none now.
unsigned short FreePort() {
  // Binding to port 0 lets the system pick an unused port. The acceptor listens on it only until
  // this function returns: the number is read first, then the destructor closes the socket, so a
  // later connect to that port is refused.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

// Content-Length is taken from the body itself, so the reply is complete and well framed whatever
// its size. A failure then comes from the content type or the length, not from a truncated reply.
std::string Page(const std::string& contentType, const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

TEST(ChannelFactoryTransport, EachFailureIsItsDocumentedException) {
  struct Case {
    const char* name;
    std::optional<TestHttpServer::ConnectionHandler> server;  // none: nothing listens
    const char* expected;
    // A fragment that the exception's message must contain, not the whole text.
    const char* inMessage;
  };
  // Two rows depend on values set elsewhere: "00:00:00.3000000" is the 300 ms given to
  // SetSendTimeout below, and the 70,000-space body exceeds the 65,536-byte limit the binding has
  // without being configured. Change one and the other must follow.
  const Case cases[] = {
      {"refused port", std::nullopt, "EndpointNotFoundException", "Could not connect to"},
      {"a server that never answers", TestHttpServer::Silent(), "TimeoutException", "after 00:00:00.3000000"},
      {"an HTML page with status 200",
       TestHttpServer::Raw(Page("text/html; charset=utf-8", "<html><body>Welcome</body></html>")), "ProtocolException",
       "The content type 'text/html; charset=utf-8' of the response message does not match"},
      {"a reply over MaxReceivedMessageSize",
       TestHttpServer::Raw(Page("text/xml; charset=utf-8", std::string(70000, ' '))), "QuotaExceededException",
       "(65536) has been exceeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestHttpServer> server;
    // Declared before the factory, the server is destroyed after it, so it is still there for the
    // whole call.
    if (c.server) server = std::make_unique<TestHttpServer>(*c.server);
    const std::string address = server ? server->Url() : "http://127.0.0.1:" + std::to_string(FreePort()) + "/shop";
    BasicHttpBinding binding;
    binding.SetSendTimeout(300ms);
    ChannelFactory<HttpShop::IShopService> shop(binding, address);

    const auto start = std::chrono::steady_clock::now();
    std::string caught, message;
    bool communication = false;
    try {
      // The result is dropped because the call has to throw. If it returned, `caught` would stay
      // empty and match no row.
      shop.Invoke<std::string>("Get", 7);
    } catch (const TimeoutException& e) {
      caught = "TimeoutException", message = e.Message();
    } catch (const CommunicationException& e) {
      // As .NET's: every failure but the timeout is a CommunicationException.
      communication = true, message = e.Message();
      // dynamic_cast also accepts derived classes, so the first match names the failure. A
      // CommunicationException of no listed kind gets the base name, which no row expects.
      caught = dynamic_cast<const EndpointNotFoundException*>(&e) ? "EndpointNotFoundException"
               : dynamic_cast<const QuotaExceededException*>(&e)  ? "QuotaExceededException"
               : dynamic_cast<const ProtocolException*>(&e)       ? "ProtocolException"
                                                                  : "CommunicationException";
    } catch (const std::exception& e) {
      // Putting the text in `caught` makes the failed comparison below print what was actually
      // thrown.
      caught = e.what();
    }
    EXPECT_EQ(caught, c.expected);
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    // This also fails when nothing or an unrelated exception was thrown, since the flag is then
    // still false.
    EXPECT_EQ(communication, caught != "TimeoutException");
    // The binding's 300 ms, far below the 60 s default, bounds the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  }
}

}  // namespace
