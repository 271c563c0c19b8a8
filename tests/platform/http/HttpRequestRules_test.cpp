// HTTP's rules for requests, as the listener applies them before a handler
// sees anything: the framing of a body (Transfer-Encoding against
// Content-Length: a request a server and a proxy frame differently smuggles
// its body in as a request of its own), Host, the absolute-form target, the
// empty line a client may send before a request, and HEAD. Every server runs
// on 127.0.0.1 on a port of its own choosing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/RawHttpConnection.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

namespace {

using namespace std::chrono_literals;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using HttpTests::Post;
using HttpTests::RawHttpConnection;
namespace http = boost::beast::http;

// EchoWithoutAction: answers "METHOD PATH?QUERY|BODY".
HttpListenerResponse EchoWithoutAction(const HttpListenerRequest& request) {
  HttpListenerResponse reply;
  reply.ContentType = "text/plain";
  reply.Body = request.Method + " " + request.Path + "?" + request.Query + "|" + request.Body;
  return reply;
}

// Responses: the whole responses in `bytes`, in order; a HEAD's reply is
// read as a header alone when `firstIsHead`.
std::vector<http::response<http::string_body>> Responses(std::string_view bytes, bool firstIsHead = false) {
  std::vector<http::response<http::string_body>> responses;
  while (!bytes.empty()) {
    http::response_parser<http::string_body> parser;
    parser.eager(true);
    parser.skip(firstIsHead && responses.empty());
    boost::system::error_code error;
    const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    if (error == http::error::need_more && !parser.is_done()) parser.put_eof(error);
    if (error || !parser.is_done()) break;
    bytes.remove_prefix(used);
    responses.push_back(parser.release());
  }
  return responses;
}

class RequestRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    listener_ = std::make_unique<HttpListener>("http://127.0.0.1:0/shop", BasicHttpBinding(), EchoWithoutAction, 2);
    listener_->Open();
  }
  void TearDown() override { listener_->Close(2s); }

  // Exchange: what comes back for `bytes` on a fresh connection until the
  // listener closes it (requests that should be served end with
  // "Connection: close").
  std::string Exchange(const std::string& bytes, bool& closed) {
    RawHttpConnection client(listener_->Port());
    client.Send(bytes);
    return client.ReadUntilClosed(closed, 5s);
  }

  std::unique_ptr<HttpListener> listener_;
};

const std::string Smuggled = "POST /smuggled HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n";

// Each is one request whose framing a server must refuse; what follows its
// header is a second request that a server framing it as bodiless (or by
// its Content-Length) would answer as well.
struct Framing {
  const char* name;
  std::string headers;
  std::string body;
};

TEST_F(RequestRulesTest, TransferEncodingOtherThanChunkedAloneIsRefusedWith400AndTheConnectionCloses) {
  const std::string lastChunk = "0\r\n\r\n";
  const Framing cases[] = {
      {"identity", "Transfer-Encoding: identity\r\n", Smuggled},
      {"chunked, identity", "Transfer-Encoding: chunked, identity\r\n", Smuggled},
      {"chunked, chunked", "Transfer-Encoding: chunked, chunked\r\n", lastChunk + Smuggled},
      {"xchunked", "Transfer-Encoding: xchunked\r\n", Smuggled},
      {"gzip", "Transfer-Encoding: gzip\r\n", Smuggled},
      {"gzip, chunked (a coding the listener does not decode)", "Transfer-Encoding: gzip, chunked\r\n",
       lastChunk + Smuggled},
      {"gzip and chunked in two fields", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
       lastChunk + Smuggled},
      {"chunked with a parameter", "Transfer-Encoding: chunked;x=1\r\n", lastChunk + Smuggled},
      {"an empty Transfer-Encoding", "Transfer-Encoding:\r\n", Smuggled},
      {"identity with a Content-Length", "Transfer-Encoding: identity\r\nContent-Length: 3\r\n", "abc" + Smuggled},
      {"gzip with a Content-Length", "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n", "abc" + Smuggled},
      {"chunked, then a Content-Length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", lastChunk + Smuggled},
      {"a Content-Length, then chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", lastChunk + Smuggled},
  };
  for (const Framing& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    const std::string received =
        Exchange("POST /shop HTTP/1.1\r\nHost: h\r\n" + c.headers + "\r\n" + c.body, closed);
    const auto responses = Responses(received);
    ASSERT_EQ(responses.size(), 1u) << received;
    EXPECT_EQ(responses[0].result_int(), 400);
    EXPECT_FALSE(responses[0].keep_alive());
    EXPECT_TRUE(closed);
    EXPECT_EQ(received.find("smuggled"), std::string::npos) << received;
  }
  // A Transfer-Encoding in HTTP/1.0, which has none, is refused too.
  bool closed = false;
  const auto responses =
      Responses(Exchange("POST /shop HTTP/1.0\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + Smuggled,
                         closed));
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_EQ(responses[0].result_int(), 400);
  EXPECT_TRUE(closed);
}

TEST_F(RequestRulesTest, ChunkedAloneIsReadInAnyCaseAndAcrossListElements) {
  for (const char* encoding : {"chunked", "Chunked", "CHUNKED", " chunked ", ", chunked"}) {
    SCOPED_TRACE(encoding);
    bool closed = false;
    const auto responses = Responses(Exchange(std::string("POST /shop HTTP/1.1\r\nHost: h\r\nConnection: close\r\n") +
                                                  "Transfer-Encoding:" + encoding + "\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                                              closed));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].result_int(), 200);
    EXPECT_EQ(responses[0].body(), "POST /shop?|abc");
  }
}

// The rules for Host, the target and leading empty lines: what each
// request gets (statuses and bodies in order) and whether the connection
// closes for a refusal.
struct Rule {
  const char* name;
  std::string bytes;
  std::vector<std::pair<unsigned, std::string>> answers;  // status, body (empty: not checked)
};

TEST_F(RequestRulesTest, HostTargetAndLeadingEmptyLineFollowHttp) {
  const std::string close = "Connection: close\r\n";
  const Rule cases[] = {
      {"HTTP/1.1 without Host", "POST /shop HTTP/1.1\r\nContent-Length: 0\r\n\r\n", {{400, ""}}},
      {"two Host headers", "POST /shop HTTP/1.1\r\nHost: a\r\nHost: b\r\nContent-Length: 0\r\n\r\n", {{400, ""}}},
      {"two Host headers in HTTP/1.0", "POST /shop HTTP/1.0\r\nHost: a\r\nHost: a\r\nContent-Length: 0\r\n\r\n",
       {{400, ""}}},
      {"HTTP/1.0 without Host, which it need not send", "POST /shop HTTP/1.0\r\nContent-Length: 2\r\n\r\nok",
       {{200, "POST /shop?|ok"}}},
      {"absolute-form target", "POST http://127.0.0.1:1/shop?wsdl HTTP/1.1\r\nHost: h\r\n" + close +
           "Content-Length: 2\r\n\r\nok",
       {{200, "POST /shop?wsdl|ok"}}},
      {"absolute-form target, scheme in capitals, https",
       "POST HTTPS://example.org/shop HTTP/1.1\r\nHost: h\r\n" + close + "Content-Length: 0\r\n\r\n",
       {{200, "POST /shop?|"}}},
      {"absolute-form target without a path", "GET http://127.0.0.1:1 HTTP/1.1\r\nHost: h\r\n" + close + "\r\n",
       {{200, "GET /?|"}}},
      {"one CRLF before the request line", "\r\n" + Post("/shop", "after", close), {{200, "POST /shop?|after"}}},
      {"a CRLF after a body, before the next request", Post("/shop", "first") + "\r\n" + Post("/shop", "second", close),
       {{200, "POST /shop?|first"}, {200, "POST /shop?|second"}}},
      {"two CRLFs before the request line", "\r\n\r\n" + Post("/shop", "after"), {{400, ""}}},
  };
  for (const Rule& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    const std::string received = Exchange(c.bytes, closed);
    const auto responses = Responses(received);
    ASSERT_EQ(responses.size(), c.answers.size()) << received;
    for (std::size_t i = 0; i < responses.size(); ++i) {
      EXPECT_EQ(responses[i].result_int(), c.answers[i].first) << i;
      if (!c.answers[i].second.empty()) {
        EXPECT_EQ(responses[i].body(), c.answers[i].second) << i;
      }
    }
    EXPECT_TRUE(closed);
  }
}

TEST_F(RequestRulesTest, AnEmptyLineArrivingByteByByteIsSkippedToo) {
  RawHttpConnection client(listener_->Port());
  client.Send("\r");
  std::this_thread::sleep_for(50ms);
  client.Send("\n");
  std::this_thread::sleep_for(50ms);
  client.Send(Post("/shop", "late"));
  auto reply = client.ReadResponse(5s);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
  EXPECT_EQ(reply->body(), "POST /shop?|late");
}

TEST_F(RequestRulesTest, AHeadReplyCarriesItsLengthButNoBody) {
  bool closed = false;
  const std::string received =
      Exchange("HEAD /shop HTTP/1.1\r\nHost: h\r\n\r\n" + Post("/shop", "next", "Connection: close\r\n"), closed);
  const auto responses = Responses(received, true);
  ASSERT_EQ(responses.size(), 2u) << received;
  EXPECT_EQ(responses[0].result_int(), 200);
  EXPECT_EQ(responses[0][http::field::content_length], std::to_string(std::string("HEAD /shop?|").size()));
  // The body the handler gave is not sent: the next reply follows the header.
  EXPECT_EQ(received.find("HEAD /shop?|"), std::string::npos) << received;
  EXPECT_EQ(responses[1].body(), "POST /shop?|next");
  EXPECT_TRUE(closed);
}

}  // namespace
