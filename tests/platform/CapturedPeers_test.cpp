// What real .NET peers put on a net.tcp connection, read with the framing
// decoder and the session message codec: the streams in tcp/data/ were
// recorded from Microsoft's NetTcpBinding client (System.ServiceModel 10.1
// on .NET 10), Mono's NetTcpBinding client and Mono's net.tcp service (see
// tcp/data/README.md). Each stream is fed in small pieces, as a socket may
// deliver it, and every record and every message in it must be read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/SessionMessageCodec.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;

std::string ReadCapture(const std::string& name) {
  // VALDRA_TEST_DATA_DIR is this folder's data/; the captures sit in tcp/data/.
  const auto path = std::filesystem::path(VALDRA_TEST_DATA_DIR).parent_path() / "tcp" / "data" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing capture " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Records: every record of `stream`, fed to the decoder `piece` octets at a
// time.
std::vector<FramingRecord> Records(const std::string& stream, std::size_t piece) {
  FramingDecoder decoder;
  std::vector<FramingRecord> records;
  std::string buffered;
  std::size_t fed = 0;
  for (;;) {
    auto next = decoder.Decode(buffered);
    if (next.record) {
      records.push_back(std::move(*next.record));
      buffered.erase(0, next.consumed);
      continue;
    }
    if (fed == stream.size()) break;
    const std::size_t take = std::min(piece, stream.size() - fed);
    buffered.append(stream, fed, take);
    fed += take;
  }
  EXPECT_TRUE(buffered.empty()) << buffered.size() << " octets left over";
  EXPECT_EQ(decoder.Offset(), stream.size());
  return records;
}

constexpr const char* kShopActions = "http://tempuri.org/IShopService/";

// One expected message of a stream: its action, and what marks it.
struct Expected {
  std::string action;      // after kShopActions
  bool fault = false;
  bool request = true;     // a request carries a MessageID, a reply a RelatesTo
  bool related = true;     // false: a reply that names no request
};

// The preamble a client sends, then its messages, then (when it closed the
// session) an End record.
struct ClientCapture {
  const char* file;
  std::optional<std::string> upgrade;  // the Upgrade Request's protocol, if any
  const char* viaPort;
  std::vector<Expected> messages;
  bool ends;
};

void ExpectMessages(const std::vector<FramingRecord>& records, std::size_t first, const std::vector<Expected>& expected) {
  SessionMessageCodec codec;
  ASSERT_GE(records.size(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i) + " " + expected[i].action);
    const FramingRecord& record = records[first + i];
    ASSERT_EQ(record.type, FramingRecordType::SizedEnvelope);
    const Message message = codec.Decode(record.payload, {});
    EXPECT_EQ(message.Version(), MessageVersion::Soap12WSAddressing10);
    EXPECT_EQ(message.Headers().Action(), kShopActions + expected[i].action);
    EXPECT_EQ(message.IsFault(), expected[i].fault);
    EXPECT_EQ(message.Headers().MessageId().empty(), !expected[i].request);
    EXPECT_EQ(message.Headers().RelatesTo().empty(), expected[i].request || !expected[i].related);
    if (expected[i].request) {
      EXPECT_EQ(message.Headers().ReplyTo(), MessageHeaders::AnonymousAddress);
      EXPECT_EQ(message.Headers().To().rfind("net.tcp://127.0.0.1:", 0), 0u) << message.Headers().To();
    }
    if (expected[i].fault) {
      const MessageFault fault = MessageFault::CreateFault(message);
      EXPECT_TRUE(fault.Code().IsSenderFault());
      EXPECT_EQ(fault.Reason().GetMatchingTranslation().Text(), "Order 42 not found");
      ASSERT_TRUE(fault.HasDetail());
      EXPECT_EQ(fault.Detail()->LocalName(), "NotFoundFault");
    }
  }
}

TEST(CapturedPeers, ClientPreamblesMessagesAndEndAreRead) {
  const Expected get{"Get"}, place{"Place"};
  const ClientCapture captures[] = {
      // Microsoft's client, security None: Get(7), Place, then Close.
      {"dotnet-none-client.bin", std::nullopt, "18190", {get, place}, true},
      // Microsoft's client, security None: Get(42) (it could not read
      // Mono's fault, and aborted: no End).
      {"dotnet-none-fault-client.bin", std::nullopt, "18190", {get}, false},
      // Mono's client, security None: Get(7), Get(42), Place, then Close.
      {"mono-none-client.bin", std::nullopt, "18190", {get, get, place}, true},
      // Microsoft's client, Transport security: the records before TLS.
      {"dotnet-transport-preamble.bin", std::string(kFramingUpgradeTls), "18200", {}, false},
      // Microsoft's client, Windows credentials (NetTcpBinding's default).
      {"dotnet-windows-preamble.bin", std::string(kFramingUpgradeNegotiate), "18200", {}, false},
  };
  for (const ClientCapture& capture : captures) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
      SCOPED_TRACE(std::string(capture.file) + " in pieces of " + std::to_string(piece));
      const auto records = Records(ReadCapture(capture.file), piece);
      ASSERT_GE(records.size(), 4u);
      EXPECT_EQ(records[0].type, FramingRecordType::Version);
      EXPECT_EQ(records[0].value, 1);
      EXPECT_EQ(records[0].minor, 0);
      EXPECT_EQ(records[1].type, FramingRecordType::Mode);
      EXPECT_EQ(records[1].value, static_cast<std::uint8_t>(FramingMode::Duplex));
      EXPECT_EQ(records[2].type, FramingRecordType::Via);
      EXPECT_EQ(records[2].payload, std::string("net.tcp://127.0.0.1:") + capture.viaPort + "/shop");
      EXPECT_EQ(records[3].type, FramingRecordType::KnownEncoding);
      EXPECT_EQ(records[3].value, static_cast<std::uint8_t>(FramingKnownEncoding::BinarySession));
      std::size_t next = 4;
      if (capture.upgrade) {
        // The initiator waits for the Upgrade Response before anything else.
        ASSERT_EQ(records.size(), 5u);
        EXPECT_EQ(records[4].type, FramingRecordType::UpgradeRequest);
        EXPECT_EQ(records[4].payload, *capture.upgrade);
        continue;
      }
      ASSERT_GT(records.size(), next);
      EXPECT_EQ(records[next++].type, FramingRecordType::PreambleEnd);
      ExpectMessages(records, next, capture.messages);
      next += capture.messages.size();
      ASSERT_EQ(records.size(), next + (capture.ends ? 1 : 0));
      if (capture.ends) {
        EXPECT_EQ(records[next].type, FramingRecordType::End);
      }
    }
  }
}

TEST(CapturedPeers, TheRecordsInsideTlsStartWithThePreambleEnd) {
  // What Microsoft's client sends once TLS stands: the Preamble End, then
  // (after the ack) its first request, in a session dictionary of its own.
  const auto records = Records(ReadCapture("dotnet-transport-inner.bin"), 5);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, FramingRecordType::PreambleEnd);
  ExpectMessages(records, 1, {{"Get"}});
}

TEST(CapturedPeers, MonosServiceAcksAndRepliesWithoutAnEndRecord) {
  // Mono's service to Mono's client: the ack, the reply of Get(7), the
  // typed fault of Get(42), the reply of Place; and to Microsoft's client
  // the ack and the replies of Get(7) and Place. It answers the client's End
  // by closing the connection, without an End of its own. Its fault names
  // no request (no RelatesTo): Microsoft's client cannot match it to its
  // call, and fails the call ("did not provide a meaningful reply").
  struct Case {
    const char* file;
    std::vector<Expected> messages;
  };
  const Case cases[] = {
      {"mono-service.bin",
       {{"GetResponse", false, false}, {"GetNotFoundFaultFault", true, false, false}, {"PlaceResponse", false, false}}},
      {"mono-service-to-dotnet.bin", {{"GetResponse", false, false}, {"PlaceResponse", false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto records = Records(ReadCapture(c.file), 3);
    ASSERT_EQ(records.size(), 1 + c.messages.size());
    EXPECT_EQ(records[0].type, FramingRecordType::PreambleAck);
    ExpectMessages(records, 1, c.messages);
  }
}

}  // namespace
