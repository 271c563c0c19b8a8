// The client channel's transport against small servers of the test's own:
// what goes on the wire, kept-alive connections, many threads, and each
// transport failure as its documented exception.
#include "valdra/platform/servicemodel/channels/http/HttpRequestChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/TestHttpServer.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/servicemodel/EndpointNotFoundException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/http/Soap12HttpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Valdra::Common::Toolkit::Tests::TestHttpServer;
using namespace std::chrono_literals;

// Quoted in the SOAPAction header for SOAP 1.1; for SOAP 1.2 it goes into the Content-Type and the
// message headers.
constexpr const char* kAction = "http://tempuri.org/IShopService/Get";

const char* EnvelopeNs(const MessageVersion& version) {
  // Every version other than Soap11 gets the SOAP 1.2 namespace, whatever addressing it uses.
  return version == MessageVersion::Soap11 ? "http://schemas.xmlsoap.org/soap/envelope/"
                                           : "http://www.w3.org/2003/05/soap-envelope";
}

// A reply envelope as a service writes it.
std::string ReplyEnvelope(const MessageVersion& version, const std::string& result) {
  // The result goes in unescaped, so callers must pass text without markup characters. "order 7"
  // ends up as <GetResult>order 7</GetResult>.
  return std::string("<s:Envelope xmlns:s=\"") + EnvelopeNs(version) +
         "\"><s:Body><GetResponse xmlns=\"http://tempuri.org/\"><GetResult>" + result +
         "</GetResult></GetResponse></s:Body></s:Envelope>";
}

Message GetRequest(const MessageVersion& version, int id) {
  // The id element is in the same namespace as Get. Echo looks it up by both name and namespace,
  // so the two must be changed together.
  return Message::CreateMessage(version, kAction,
                                DataContractElement::WithChildren("Get", "http://tempuri.org/",
                                                                  {DataContractElement::WithText("id", "http://tempuri.org/",
                                                                                                 std::to_string(id))}));
}

// The result text of a reply envelope.
std::string ResultOf(const Message& reply) {
  // This records a failure but doesn't stop, so for a fault the lookup below still runs on the
  // fault's body.
  EXPECT_FALSE(reply.IsFault());
  return reply.Body()->GetChild("GetResult", "http://tempuri.org/").ReadText();
}

// Answers Get(id) with "order <id>", taking the id out of the request body.
TestHttpServer::Response Echo(const MessageVersion& version, const TestHttpServer::Request& request) {
  // Reads the request with the library's own parser, so a malformed envelope from the channel
  // shows up as a failed call.
  const Message message = Message::ReadFrom(request.body());
  const std::string id = message.Body()->GetChild("id", "http://tempuri.org/").ReadText();
  // Has to fit the version, because the channel refuses a reply whose content type belongs to the
  // other SOAP version.
  const std::string contentType = version == MessageVersion::Soap11 ? "text/xml; charset=utf-8"
                                                                      : "application/soap+xml; charset=utf-8";
  return TestHttpServer::Reply(200, contentType, ReplyEnvelope(version, "order " + id));
}

struct BindingCase {
  const char* name;
  // Held as a plain Binding, so the loops below can only use what that type offers, such as
  // MessageVersion().
  Binding binding;
};

std::vector<BindingCase> BothBindings() { return {{"soap11", BasicHttpBinding()}, {"soap12", Soap12HttpBinding()}}; }

TEST(HttpRequestChannel, SendsTheRequestAsEachBindingSpeaksIt) {
  for (const BindingCase& c : BothBindings()) {
    SCOPED_TRACE(c.name);
    const MessageVersion version = c.binding.MessageVersion();
    // Declared before the server, which writes to it through the handler, so it outlives the
    // server. The checks read it only after Request has returned, by which time the handler has
    // filled it in.
    TestHttpServer::Request seen;
    TestHttpServer server(TestHttpServer::Answering([&](const TestHttpServer::Request& request) {
      seen = request;
      return Echo(version, request);
    }));
    // The query is part of the address here and has to arrive unchanged in the request target.
    HttpRequestChannel channel(c.binding, server.Url("/shop?x=1"));
    EXPECT_EQ(ResultOf(channel.Request(GetRequest(version, 7))), "order 7");

    EXPECT_EQ(seen.method(), boost::beast::http::verb::post);
    EXPECT_EQ(seen.target(), "/shop?x=1");
    // The port is included, as HTTP requires for a port that isn't the scheme's default.
    EXPECT_EQ(seen[boost::beast::http::field::host], "127.0.0.1:" + std::to_string(server.Port()));
    if (version == MessageVersion::Soap11) {
      EXPECT_EQ(seen[boost::beast::http::field::content_type], "text/xml; charset=utf-8");
      EXPECT_EQ(seen["SOAPAction"], std::string("\"") + kAction + "\"");
    } else {
      // SOAP 1.2 has no SOAPAction header: the action travels as a parameter of the content type,
      // and the count below checks that the old header isn't sent as well.
      EXPECT_EQ(seen[boost::beast::http::field::content_type],
                std::string("application/soap+xml; charset=utf-8; action=\"") + kAction + "\"");
      EXPECT_EQ(seen.count("SOAPAction"), 0u);
    }
    // Parsing the body and comparing the parts keeps the test independent of prefixes and other
    // details of how the XML is written.
    const Message sent = Message::ReadFrom(seen.body());
    EXPECT_EQ(sent.Version(), version);
    // SOAP 1.1 carries the action in the SOAPAction header only.
    EXPECT_EQ(sent.Body(), GetRequest(version, 7).Body());
    if (version != MessageVersion::Soap11) {
      EXPECT_EQ(sent.Headers().Action(), kAction);
    }
  }
}

TEST(HttpRequestChannel, ReturnsAFaultReplyAsAMessage) {
  for (const BindingCase& c : BothBindings()) {
    SCOPED_TRACE(c.name);
    const MessageVersion version = c.binding.MessageVersion();
    // Built once and serialised in the handler, so the reply is a real fault envelope in the
    // version under test.
    const Message fault = Message::CreateMessage(
        version, MessageFault::CreateFault(FaultCode::CreateSenderFaultCode("NotFound", "urn:shop"), FaultReason("gone")), "");
    TestHttpServer server(TestHttpServer::Answering([&](const TestHttpServer::Request&) {
      // Status 500 alone mustn't turn into an exception: with a matching content type and a fault
      // in the body, the channel returns the message and leaves the fault to its caller.
      return TestHttpServer::Reply(500, version == MessageVersion::Soap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8", fault.ToXml());
    }));
    HttpRequestChannel channel(c.binding, server.Url());
    const Message reply = channel.Request(GetRequest(version, 42));
    ASSERT_TRUE(reply.IsFault());
    // Turns the reply back into a MessageFault, so the reason text has gone through both writing
    // and reading.
    EXPECT_EQ(MessageFault::CreateFault(reply).Reason().GetMatchingTranslation().Text(), "gone");
  }
}

TEST(HttpRequestChannel, KeepsOneConnectionAliveForSequentialCalls) {
  TestHttpServer server(TestHttpServer::Answering(
      [](const TestHttpServer::Request& request) { return Echo(MessageVersion::Soap11, request); }));
  HttpRequestChannel channel(BasicHttpBinding(), server.Url());
  // Each call ends before the next begins, so the connection is back among the idle ones in time
  // to be used again.
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, id))), "order " + std::to_string(id));
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_EQ(channel.IdleConnections(), 1u);
  // Drops the kept connection but doesn't end the channel: the next call opens a second
  // connection, which is why the server counts 2.
  channel.Close();
  EXPECT_EQ(channel.IdleConnections(), 0u);
  EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, 9))), "order 9");
  EXPECT_EQ(server.Connections(), 2);
}

TEST(HttpRequestChannel, ReplacesAKeptConnectionTheServerClosed) {
  // The server closes every connection after one reply, without saying so
  // (no "Connection: close"), as an idle timeout on its side looks.
  TestHttpServer server(TestHttpServer::Answering(
      [](const TestHttpServer::Request& request) { return Echo(MessageVersion::Soap11, request); }, 1));
  HttpRequestChannel channel(BasicHttpBinding(), server.Url());
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, id))), "order " + std::to_string(id));
    std::this_thread::sleep_for(20ms);  // lets the close arrive before the next call
  }
  // One reply per connection makes three connections for three calls. That every call succeeded
  // means the channel noticed the dead connection and replaced it without telling its caller.
  EXPECT_EQ(server.Connections(), 3);
}

TEST(HttpRequestChannel, RetriesOnAFreshConnectionWhenEveryKeptOneIsStale) {
  // Four overlapping calls leave four kept connections, all of which the
  // server then closes: the next call fails on one and succeeds on a new
  // one rather than on a second stale one.
  TestHttpServer server(TestHttpServer::Answering([](const TestHttpServer::Request& request) {
    // Keeps each call open long enough for the four to overlap. Calls that ran one after the other
    // could share connections, and there wouldn't be four to keep.
    std::this_thread::sleep_for(100ms);
    return Echo(MessageVersion::Soap11, request);
  }, 1));
  HttpRequestChannel channel(BasicHttpBinding(), server.Url());
  std::vector<std::thread> threads;
  // t is copied because the loop changes it while the threads run; the channel is shared by
  // reference on purpose.
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { channel.Request(GetRequest(MessageVersion::Soap11, t)); });
  for (auto& thread : threads) thread.join();
  // The server ends each connection after its one reply, yet all four still count as idle: the
  // channel doesn't find out until it uses one. The test can't go on without them, hence ASSERT.
  ASSERT_EQ(channel.IdleConnections(), 4u);
  // Lets the closes reach the client, so that all four are stale when the next call picks one.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, 9))), "order 9");
  // Four from the threads and one fresh one for the last call.
  EXPECT_EQ(server.Connections(), 5);
}

TEST(HttpRequestChannel, DropsAConnectionTheServerAsksToClose) {
  TestHttpServer server(TestHttpServer::Answering([](const TestHttpServer::Request& request) {
    auto response = Echo(MessageVersion::Soap11, request);
    // Here the server announces the close, so the channel must not keep the connection at all. In
    // the tests above it closes silently and the connection is kept until a later call finds it
    // dead.
    response.set(boost::beast::http::field::connection, "close");
    return response;
  }, 1));
  HttpRequestChannel channel(BasicHttpBinding(), server.Url());
  EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, 1))), "order 1");
  EXPECT_EQ(channel.IdleConnections(), 0u);
}

TEST(HttpRequestChannel, ServesManyThreadsAtOnceOnTheirOwnConnections) {
  TestHttpServer server(TestHttpServer::Answering(
      [](const TestHttpServer::Request& request) { return Echo(MessageVersion::Soap12WSAddressing10, request); }));
  HttpRequestChannel channel(Soap12HttpBinding(), server.Url());
  constexpr int kThreads = 8, kCalls = 100;
  // Counted by all threads at once, hence atomic.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // Gives every call its own id: thread 3, call 42 asks for 3042. With i below 1000 no two
        // threads share an id, so a reply that reached the wrong thread is counted as wrong.
        const int id = t * 1000 + i;
        try {
          if (ResultOf(channel.Request(GetRequest(MessageVersion::Soap12WSAddressing10, id))) != "order " + std::to_string(id)) ++wrong;
        } catch (const std::exception&) {
          // An exception that left the thread's function would end the whole test program, so it's
          // counted instead.
          ++wrong;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // A thread has one call under way at a time, so 8 threads never need more than 8 connections for
  // their 800 calls. More would mean that idle ones aren't reused.
  EXPECT_LE(server.Connections(), kThreads);
  EXPECT_LE(channel.IdleConnections(), static_cast<std::size_t>(kThreads));
}

// Runs `call` and returns the exception it threw, with its message.
template <class E, class F>
std::string MessageOf(F&& call) {
  // E also matches types derived from it. Another exception, or none, is reported with
  // ADD_FAILURE, since the fatal FAIL can't be used in a function that returns a value.
  try {
    call();
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "another exception: " << e.what();
    return {};
  }
  ADD_FAILURE() << "no exception";
  return {};
}

TEST(HttpRequestChannel, ARefusedConnectionIsEndpointNotFound) {
  // Declared outside the block, whose end closes the acceptor and leaves the port without a
  // listener.
  unsigned short port;
  {
    // A port that was free a moment ago, and now has no listener.
    boost::asio::io_context io;
    // Port 0 lets the system choose a free port, which is then read back from the acceptor.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }
  HttpRequestChannel channel(BasicHttpBinding(), "http://127.0.0.1:" + std::to_string(port) + "/shop");
  const std::string message =
      MessageOf<EndpointNotFoundException>([&] { channel.Request(GetRequest(MessageVersion::Soap11, 7)); });
  // The message has to name the full address with port and path, so that a caller can tell which
  // endpoint is missing.
  EXPECT_NE(message.find("Could not connect to http://127.0.0.1:" + std::to_string(port) + "/shop"), std::string::npos)
      << message;
}

TEST(HttpRequestChannel, AServerThatNeverAnswersTimesOut) {
  TestHttpServer server(TestHttpServer::Silent());
  BasicHttpBinding binding;
  // Set before the channel is built from the binding.
  binding.SetSendTimeout(300ms);
  HttpRequestChannel channel(binding, server.Url());
  const auto start = std::chrono::steady_clock::now();
  const std::string message = MessageOf<TimeoutException>([&] { channel.Request(GetRequest(MessageVersion::Soap11, 7)); });
  // The timeout is printed with seven decimals of a second, so 300 ms reads 00:00:00.3000000.
  EXPECT_NE(message.find("after 00:00:00.3000000"), std::string::npos) << message;
  // Bounded by the timeout, not by the server: far below the 60 s default.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // The per-call timeout wins over the binding's.
  const std::string shorter = MessageOf<TimeoutException>(
      [&] { channel.Request(GetRequest(MessageVersion::Soap11, 7), 100ms); });
  // Names the 100 ms of the call and not the binding's 300. It also shows that the channel can
  // still be used after a call that timed out.
  EXPECT_NE(shorter.find("after 00:00:00.1000000"), std::string::npos) << shorter;
}

struct ReplyCase {
  const char* name;
  std::string bytes;  // the whole HTTP response as the server writes it
  std::string expected;  // the exception's class
  std::string inMessage;  // a part of its message
};

std::string Http(const std::string& statusLine, const std::string& contentType, const std::string& body,
                 const std::string& extraHeaders = "") {
  // Leaves the Content-Type line out when none is given, and works out Content-Length from the
  // body: "busy" gets 4. Each line in extraHeaders has to bring its own line end.
  return statusLine + "\r\n" + (contentType.empty() ? "" : "Content-Type: " + contentType + "\r\n") + extraHeaders +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HttpRequestChannel, EachBadReplyIsItsDocumentedException) {
  // A good reply in itself, so the cases that use it whole fail for their status or content type
  // and not for their body.
  const std::string soap = ReplyEnvelope(MessageVersion::Soap11, "order 7");
  // The limit is the default 65536. The chunked case reaches it exactly with two chunks of 0x8000
  // bytes, and the third chunk of 16 goes over, so the channel has to count across chunks. In "cut
  // off" the status line and headers take 79 of the 90 bytes, so the connection ends 11 bytes into
  // the envelope. The 404 is judged by its status before its HTML type matters, whereas HTML with
  // a 200 is a content type error.
  const ReplyCase cases[] = {
      {"html with status 200", Http("HTTP/1.1 200 OK", "text/html; charset=utf-8", "<html><body>Welcome</body></html>"),
       "ProtocolException", "The content type 'text/html; charset=utf-8' of the response message does not match"},
      {"no content type", Http("HTTP/1.1 200 OK", "", soap), "ProtocolException", "does not match"},
      {"soap 1.2 type to a soap 1.1 call", Http("HTTP/1.1 200 OK", "application/soap+xml; charset=utf-8", soap),
       "ProtocolException", "does not match"},
      {"404", Http("HTTP/1.1 404 Not Found", "text/html", "<html/>"), "EndpointNotFoundException",
       "There was no endpoint listening at"},
      {"503 html", Http("HTTP/1.1 503 Service Unavailable", "text/html", "busy"), "ProtocolException",
       "unexpected response: (503) Service Unavailable"},
      {"400 soap, no fault", Http("HTTP/1.1 400 Bad Request", "text/xml; charset=utf-8", soap), "ProtocolException",
       "(400) Bad Request, with a message that is not a fault"},
      {"oversized", Http("HTTP/1.1 200 OK", "text/xml; charset=utf-8", std::string(70000, ' ')),
       "QuotaExceededException", "The maximum message size quota for incoming messages (65536) has been exceeded"},
      {"oversized chunks", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
                               std::string("8000\r\n") + std::string(0x8000, ' ') + "\r\n8000\r\n" +
                               std::string(0x8000, ' ') + "\r\n10\r\n" + std::string(16, ' ') + "\r\n0\r\n\r\n",
       "QuotaExceededException", "(65536) has been exceeded"},
      {"not http", "SSH-2.0-OpenSSH_9.2\r\n\r\n", "ProtocolException", "is not a valid HTTP response"},
      {"cut off", Http("HTTP/1.1 200 OK", "text/xml; charset=utf-8", soap).substr(0, 90), "CommunicationException",
       "was closed while receiving the reply"},
      {"nothing at all", "", "CommunicationException", "was closed while receiving the reply"},
      {"not xml", Http("HTTP/1.1 200 OK", "text/xml; charset=utf-8", "order 7"), "XmlReadException", ""},
      {"xml, not soap", Http("HTTP/1.1 200 OK", "text/xml; charset=utf-8", "<order>7</order>"), "ProtocolException", ""},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One server and one channel per case, so no connection left by one bad reply can affect the
    // next.
    TestHttpServer server(TestHttpServer::Raw(c.bytes));
    HttpRequestChannel channel(BasicHttpBinding(), server.Url());
    std::string caught, message;
    // The order of the handlers matters: the general CommunicationException comes after the more
    // specific types, so it's recorded only when none of those matched. If nothing is thrown,
    // caught stays empty and the comparison below fails.
    try {
      channel.Request(GetRequest(MessageVersion::Soap11, 7));
    } catch (const EndpointNotFoundException& e) {
      caught = "EndpointNotFoundException", message = e.Message();
    } catch (const QuotaExceededException& e) {
      caught = "QuotaExceededException", message = e.Message();
    } catch (const ProtocolException& e) {
      caught = "ProtocolException", message = e.Message();
    } catch (const XmlReadException& e) {
      caught = "XmlReadException", message = e.Message();
    } catch (const CommunicationException& e) {
      caught = "CommunicationException", message = e.Message();
    } catch (const std::exception& e) {
      // An unexpected type is recorded by its text, which the failed comparison then prints.
      caught = e.what();
    }
    EXPECT_EQ(caught, c.expected);
    EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
  }
}

TEST(HttpRequestChannel, AReplyUpToTheSizeLimitIsRead) {
  // The body limit counts the body only, as .NET's MaxReceivedMessageSize.
  std::string filler(1000, 'x');
  const std::string soap = ReplyEnvelope(MessageVersion::Soap11, filler);
  TestHttpServer server(TestHttpServer::Raw(Http("HTTP/1.1 200 OK", "text/xml; charset=utf-8", soap)));
  BasicHttpBinding binding;
  // Exactly the size of the envelope, so the limit is inclusive. A channel that counted the status
  // line or headers too would refuse this reply.
  binding.SetMaxReceivedMessageSize(soap.size());
  HttpRequestChannel channel(binding, server.Url());
  EXPECT_EQ(ResultOf(channel.Request(GetRequest(MessageVersion::Soap11, 7))), filler);
}

TEST(HttpRequestChannel, RefusesAddressesAndMessagesItCannotSend) {
  // These four are thrown by the constructor, without a connection. As for the listener, the
  // scheme and the security mode have to agree in both directions. Port 0 can be listened on but
  // not called, and a line break in the path would split the request line.
  EXPECT_THROW(HttpRequestChannel(BasicHttpBinding(), "https://127.0.0.1:1/shop"), ArgumentException);
  EXPECT_THROW(HttpRequestChannel(BasicHttpBinding(BasicHttpSecurityMode::Transport), "http://127.0.0.1:1/shop"),
               ArgumentException);
  EXPECT_THROW(HttpRequestChannel(BasicHttpBinding(), "http://127.0.0.1:0/shop"), ArgumentException);
  EXPECT_THROW(HttpRequestChannel(BasicHttpBinding(), "http://127.0.0.1:1/a\nb"), ArgumentException);

  // Building the channel doesn't connect. The calls below expect argument errors and not
  // EndpointNotFoundException, so the checks have to come before any attempt to reach the address.
  HttpRequestChannel channel(BasicHttpBinding(), "http://127.0.0.1:1/shop");
  // A SOAP 1.2 message on a SOAP 1.1 binding, and an action that would
  // break out of its header.
  EXPECT_THROW(channel.Request(GetRequest(MessageVersion::Soap12WSAddressing10, 7)), ArgumentException);
  // Put between quotes in SOAPAction, this action would end the value at its own quote, and the
  // line break would start a header "X: 1".
  EXPECT_THROW(channel.Request(Message::CreateMessage(MessageVersion::Soap11, "urn:a\"\r\nX: 1")), ArgumentException);
  // A timeout of zero is refused as out of range; it doesn't mean waiting without limit.
  EXPECT_THROW(channel.Request(GetRequest(MessageVersion::Soap11, 7), 0ms), ArgumentOutOfRangeException);
}

}  // namespace
