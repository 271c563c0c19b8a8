// The net.tcp framing codec: record sizes, the records .NET sends as the
// decoder reads them whole and byte by byte, the faults of bad records, the
// order a receiver and an initiator accept, and the encoder read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingDecoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingEncoder.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingException.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingFault.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSequence.h"
#include "valdra/platform/servicemodel/channels/tcp/internal/FramingSize.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal;

// The values are given as int so that octets from 0x80 up need no cast in the list. The string is
// built by length, so a zero octet does not end it.
std::string Bytes(std::initializer_list<int> octets) {
  std::string out;
  for (int octet : octets) out += static_cast<char>(octet);
  return out;
}

// Builds a record of type octet, size and payload: Sized(0x06, "m") gives 06 01 6D. The size comes
// from the codec itself, so the boundary table below is what pins its form.
std::string Sized(int type, const std::string& payload) {
  std::string out(1, static_cast<char>(type));
  FramingSize::Append(out, static_cast<std::uint32_t>(payload.size()));
  return out + payload;
}

// The preamble of a NetTcpBinding client: version 1.0, duplex, the via,
// binary with the in-band dictionary, then the end of the preamble.
const std::string kVia = "net.tcp://127.0.0.1:808/shop";
// The via has 28 octets, so its record starts 02 1C. The closing 0x0C is a record of its own;
// tests that need an open preamble cut off this last octet.
const std::string kPreamble = Bytes({0x00, 0x01, 0x00, 0x01, 0x02}) + Sized(0x02, kVia) + Bytes({0x03, 0x08, 0x0C});

// Runs one decoder over the stream, and errors pass through to the caller. An incomplete record at
// the end stops the loop without an error, so callers check the number of records where it
// matters.
std::vector<FramingRecord> DecodeAll(std::string stream, FramingLimits limits = {}) {
  FramingDecoder decoder(limits);
  std::vector<FramingRecord> records;
  while (!stream.empty()) {
    FramingDecoder::Result next = decoder.Decode(stream);
    if (!next.record) break;
    records.push_back(*next.record);
    // The decoder reads from the start of what it is given, so the octets it used must be dropped
    // before the next call.
    stream.erase(0, next.consumed);
  }
  return records;
}

TEST(FramingSize, EachBoundaryHasItsOneForm) {
  struct Case {
    std::uint32_t size;
    std::string encoded;
  };
  // Each octet carries seven bits, lowest first, and its high bit says that another follows. 0x80
  // has seven zero bits and then a 1, hence 80 01. For 0x7FFFFFFF four octets take 28 bits, and
  // the three left over give the last 07.
  const Case cases[] = {
      {0x01, Bytes({0x01})},
      {0x7F, Bytes({0x7F})},
      {0x80, Bytes({0x80, 0x01})},
      {0x3FFF, Bytes({0xFF, 0x7F})},
      {0x4000, Bytes({0x80, 0x80, 0x01})},
      {0x1FFFFF, Bytes({0xFF, 0xFF, 0x7F})},
      {0x200000, Bytes({0x80, 0x80, 0x80, 0x01})},
      {0x0FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
      {0x10000000, Bytes({0x80, 0x80, 0x80, 0x80, 0x01})},
      {0x7FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string out;
    FramingSize::Append(out, c.size);
    EXPECT_EQ(out, c.encoded);
    std::size_t length = 0;
    // The octets after the size belong to the payload. Read must stop by itself and report just
    // the length of the size.
    EXPECT_EQ(FramingSize::Read(c.encoded + "tail", length), c.size);
    EXPECT_EQ(length, c.encoded.size());
    // Cut anywhere inside, it asks for more.
    for (std::size_t cut = 0; cut < c.encoded.size(); ++cut) {
      // The cut at 0 counts too: an empty input is incomplete, not malformed.
      EXPECT_FALSE(FramingSize::Read(c.encoded.substr(0, cut), length));
    }
  }
}

TEST(FramingSize, MalformedSizesAreRefused) {
  // In the five-octet rows the last octet is shifted by 28 bits. 08 gives 0x8FFFFFFF with the
  // others, above the signed limit, and 10 needs a 33rd bit. 80 00 would be a second way to write
  // zero.
  const std::string cases[] = {
      Bytes({0x00}),                                // zero
      Bytes({0x80, 0x00}),                          // an empty last octet
      Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x08}),        // over 0x7FFFFFFF
      Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x10}),        // over 32 bits
      Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01}),  // six octets
  };
  for (const std::string& c : cases) {
    std::size_t length = 0;
    EXPECT_THROW(FramingSize::Read(c, length), std::invalid_argument);
  }
  std::size_t length = 0;
  // Zero is accepted on request. The 00 that ends the chunks of an unsized envelope is such a
  // size.
  EXPECT_EQ(FramingSize::Read(Bytes({0x00}), length, /*allowZero=*/true), 0u);
}

TEST(FramingDecoder, ReadsAClientsSessionWholeAndOctetByOctet) {
  // The hex escapes end at s and m because these are not hex digits. Text starting with a letter
  // from a to f would be drawn into the octet before it.
  const std::string message = "\x56\x02\x0B\x01s\x04message";
  // A payload of 300 octets has the size AC 02, so feeding single octets also cuts inside a size.
  const std::string stream = kPreamble + Sized(0x06, message) + Sized(0x06, std::string(300, 'x')) + Bytes({0x07});

  const std::vector<FramingRecord> whole = DecodeAll(stream);
  ASSERT_EQ(whole.size(), 8u);
  EXPECT_EQ(whole[0].type, FramingRecordType::Version);
  EXPECT_EQ(whole[0].value, 1);
  EXPECT_EQ(whole[1].value, static_cast<int>(FramingMode::Duplex));
  EXPECT_EQ(whole[2].payload, kVia);
  EXPECT_EQ(whole[3].value, static_cast<int>(FramingKnownEncoding::BinarySession));
  EXPECT_EQ(whole[4].type, FramingRecordType::PreambleEnd);
  EXPECT_EQ(whole[5].payload, message);
  EXPECT_EQ(whole[6].payload, std::string(300, 'x'));
  EXPECT_EQ(whole[7].type, FramingRecordType::End);

  // The same records when the stream arrives an octet at a time; each
  // incomplete answer asks for at least one octet and never past the end.
  FramingDecoder decoder;
  std::string buffered;
  std::vector<FramingRecord> piecewise;
  // One check per octet is enough: the buffer held no complete record before, so a new octet can
  // complete one at most.
  for (char octet : stream) {
    buffered += octet;
    FramingDecoder::Result next = decoder.Decode(buffered);
    if (next.record) {
      piecewise.push_back(*next.record);
      buffered.erase(0, next.consumed);
    } else {
      // An answer of 0 would leave a caller that waits for this many octets with nothing to wait
      // for.
      EXPECT_GE(next.needed, 1u);
    }
  }
  EXPECT_TRUE(buffered.empty());
  ASSERT_EQ(piecewise.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(piecewise[i].payload, whole[i].payload);
  // The offset counts consumed octets over all calls, although the buffer was emptied after each
  // record.
  EXPECT_EQ(decoder.Offset(), stream.size());
}

TEST(FramingDecoder, AnUnsizedEnvelopeJoinsItsChunks) {
  // The chunks are 03 abc and 02 de, and 00 closes the envelope. The 07 after it is a separate End
  // record, so two records come out, not one per chunk.
  const std::string stream = Bytes({0x05, 0x03}) + "abc" + Bytes({0x02}) + "de" + Bytes({0x00, 0x07});
  const std::vector<FramingRecord> records = DecodeAll(stream);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, FramingRecordType::UnsizedEnvelope);
  EXPECT_EQ(records[0].payload, "abcde");
  EXPECT_EQ(records[1].type, FramingRecordType::End);
}

TEST(FramingDecoder, BadRecordsNameTheirFaultBeforeTheirPayloadArrives) {
  FramingLimits limits;
  struct Case {
    const char* name;
    std::string stream;  // only the start of the record, where its size shows the fault
    // Empty where the exception carries no fault name.
    std::string_view fault;
    const char* says;
  };
  std::string longSize;
  // The oversized rows are one octet over their quota: 81 10 is 1 + 16 * 128 = 2049, 81 02 is 257,
  // and 81 80 04 is 1 + 4 * 16384 = 65537. In the unsized row the first chunk brings 65535 octets,
  // and the announced 2 would make 65537, so the fault comes before that chunk's data.
  const Case cases[] = {
      {"unknown record type", Bytes({0x0D}), FramingFault::InvalidRecordSequence, "unknown (0x0D)"},
      {"version 2.0", Bytes({0x00, 0x02, 0x00}), FramingFault::UnsupportedVersion, "version 2.0"},
      {"mode 5", Bytes({0x01, 0x05}), FramingFault::UnsupportedMode, "mode 5"},
      {"encoding 9", Bytes({0x03, 0x09}), FramingFault::ContentTypeInvalid, "encoding 9"},
      {"via over its quota", Bytes({0x02, 0x81, 0x10}), FramingFault::ViaTooLong, "2049 octets"},
      {"content type over its quota", Bytes({0x04, 0x81, 0x02}), FramingFault::ContentTypeTooLong, "257 octets"},
      {"upgrade name over its quota", Bytes({0x09, 0x81, 0x02}), FramingFault::UpgradeInvalid, "257 octets"},
      {"fault over its quota", Bytes({0x08, 0x81, 0x02}), "", "257 octets"},
      {"envelope over MaxReceivedMessageSize", Bytes({0x06, 0x81, 0x80, 0x04}), FramingFault::MaxMessageSizeExceeded,
       "65537 octets"},
      {"envelope that lies about its size", Bytes({0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "", "over 2147483647"},
      {"envelope of size 0", Bytes({0x06, 0x00}), "", "size of 0"},
      {"unsized envelope of no chunk", Bytes({0x05, 0x00}), "", "size of 0"},
      {"unsized envelope over MaxReceivedMessageSize", Bytes({0x05, 0xFF, 0xFF, 0x03}) + std::string(65535, 'a') +
                                                           Bytes({0x02}),
       FramingFault::MaxMessageSizeExceeded, "over 65536"},
      {"via that is not UTF-8", Sized(0x02, "net.tcp://\xC0\xAF"), "", "not UTF-8"},
      {"via cut inside a character", Sized(0x02, "net.tcp://\xE2\x82"), "", "not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramingDecoder decoder(limits);
    // The stream starts with one good record, so the offset is that of the bad one.
    const std::string stream = Bytes({0x0B}) + c.stream;
    // This call moves the decoder's own offset to 1. The next call must then get the view without
    // that first octet.
    EXPECT_TRUE(decoder.Decode(stream).record);
    try {
      decoder.Decode(std::string_view(stream).substr(1));
      // Reached when nothing was thrown. It does not end the test, so the remaining rows still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const FramingException& error) {
      EXPECT_EQ(error.FaultName(), c.fault);
      EXPECT_EQ(error.Offset(), 1u);
      EXPECT_NE(error.Message().find(c.says), std::string::npos) << error.Message();
      EXPECT_NE(error.Message().find("at octet 1 of the framing stream"), std::string::npos) << error.Message();
    }
  }
}

TEST(FramingSequence, AReceiverTakesThePreambleInItsOrder) {
  FramingSequence sequence(FramingSequence::Role::Receiver);
  // The upgrade request goes between the encoding and the end of the preamble, so the final octet
  // is cut off and added again after it.
  const std::string stream = kPreamble.substr(0, kPreamble.size() - 1) + Sized(0x09, "application/ssl-tls") +
                             Bytes({0x0C}) + Sized(0x06, "one") + Sized(0x06, "two") + Bytes({0x07});
  FramingDecoder decoder;
  // Accept throws on a record out of turn, so getting past this loop already shows that the order
  // was accepted.
  for (const FramingRecord& record : DecodeAll(stream)) sequence.Accept(record, decoder.Offset());
  EXPECT_EQ(sequence.CurrentStage(), FramingSequence::Stage::Ended);
  // What the preamble announced stays readable after the session has ended.
  EXPECT_EQ(sequence.Mode(), FramingMode::Duplex);
  EXPECT_EQ(sequence.Via(), kVia);
  EXPECT_EQ(sequence.KnownEncoding(), FramingKnownEncoding::BinarySession);
}

TEST(FramingSequence, RecordsOutOfOrderAreInvalidRecordSequence) {
  const std::string version = Bytes({0x00, 0x01, 0x00});
  // This preamble is left open, so the upgrade request in its row meets the check on the mode. The
  // singleton one is closed with 0x0C, because its rows are about envelopes.
  const std::string simplex = version + Bytes({0x01, 0x03}) + Sized(0x02, kVia) + Bytes({0x03, 0x08});
  const std::string singleton = version + Bytes({0x01, 0x01}) + Sized(0x02, kVia) + Bytes({0x03, 0x08, 0x0C});
  struct Case {
    const char* name;
    FramingSequence::Role role;
    std::string stream;
    const char* says;
  };
  // In each row the last record is the wrong one, and says names what the sequence expected in its
  // place. The second unsized envelope, for example, comes where an End record is due.
  const Case cases[] = {
      {"mode before version", FramingSequence::Role::Receiver, Bytes({0x01, 0x02}), "where a Version record"},
      {"envelope in the preamble", FramingSequence::Role::Receiver, version + Bytes({0x01, 0x02}) + Sized(0x06, "m"),
       "where a Via record"},
      {"envelope before the preamble end", FramingSequence::Role::Receiver,
       kPreamble.substr(0, kPreamble.size() - 1) + Sized(0x06, "m"), "an Upgrade Request or Preamble End"},
      {"upgrade in simplex mode", FramingSequence::Role::Receiver, simplex + Sized(0x09, "application/ssl-tls"),
       "Preamble End"},
      {"second unsized envelope", FramingSequence::Role::Receiver,
       singleton + Bytes({0x05, 0x01, 'a', 0x00, 0x05, 0x01, 'b', 0x00}), "an End record"},
      {"sized envelope in singleton mode", FramingSequence::Role::Receiver, singleton + Sized(0x06, "m"),
       "an Unsized Envelope"},
      {"anything after the end", FramingSequence::Role::Receiver, kPreamble + Bytes({0x07}) + Sized(0x06, "m"),
       "nothing more"},
      {"envelope before the ack", FramingSequence::Role::Initiator, Sized(0x06, "m"), "Preamble Ack"},
      {"anything after a fault", FramingSequence::Role::Initiator,
       Sized(0x08, FramingFault::Uri(FramingFault::EndpointNotFound)) + Bytes({0x0B}), "nothing more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The role sets the first record expected: a receiver waits for a Version, an initiator for
    // the answer to its own preamble.
    FramingSequence sequence(c.role);
    try {
      // The stream is decoded in full before the first Accept, so each row must be well formed. A
      // decoder error would land in the same handler, and an unknown record type even has the same
      // fault name; the text in says tells them apart.
      for (const FramingRecord& record : DecodeAll(c.stream)) sequence.Accept(record, 0);
      ADD_FAILURE() << "accepted";
    } catch (const FramingException& error) {
      EXPECT_EQ(error.FaultName(), FramingFault::InvalidRecordSequence);
      EXPECT_NE(error.Message().find(c.says), std::string::npos) << error.Message();
    }
  }
}

TEST(FramingSequence, AnInitiatorSeesTheReceiversFault) {
  FramingSequence sequence(FramingSequence::Role::Initiator);
  // Here the fault follows another record, while in the table above it comes first. Both orders
  // are accepted.
  for (const FramingRecord& record : DecodeAll(Bytes({0x0A}) + Sized(0x08, FramingFault::Uri("UpgradeInvalid")))) {
    sequence.Accept(record, 0);
  }
  EXPECT_EQ(sequence.CurrentStage(), FramingSequence::Stage::Faulted);
  // The sequence keeps the whole fault URI, and NameOf takes the name from it. A URI with another
  // prefix gives an empty name, even if it ends in the same word.
  EXPECT_EQ(FramingFault::NameOf(sequence.Fault()), "UpgradeInvalid");
  EXPECT_EQ(FramingFault::NameOf("urn:other/UpgradeInvalid"), "");
}

TEST(FramingEncoder, WritesWhatTheDecoderReadsBack) {
  std::string stream;
  // Preamble writes up to the encoding and leaves out the end record. That leaves room for the
  // upgrade request, and the caller must write PreambleEnd itself.
  FramingEncoder::Preamble(stream, FramingMode::Duplex, kVia, FramingKnownEncoding::BinarySession);
  FramingEncoder::UpgradeRequest(stream, kFramingUpgradeTls);
  FramingEncoder::Single(stream, FramingRecordType::PreambleEnd);
  FramingEncoder::SizedEnvelope(stream, std::string(200, 'm'));
  FramingEncoder::UnsizedEnvelope(stream, "abcdefg", 3);
  FramingEncoder::Fault(stream, FramingFault::ServerTooBusy);
  FramingEncoder::Single(stream, FramingRecordType::End);
  EXPECT_EQ(stream.substr(0, kPreamble.size() - 1), kPreamble.substr(0, kPreamble.size() - 1));

  const std::vector<FramingRecord> records = DecodeAll(stream);
  // Four records come from Preamble and one from each of the six calls after it. The three chunks
  // of the unsized envelope count as one.
  ASSERT_EQ(records.size(), 10u);
  EXPECT_EQ(records[4].payload, kFramingUpgradeTls);
  EXPECT_EQ(records[6].payload, std::string(200, 'm'));
  EXPECT_EQ(records[7].payload, "abcdefg");
  // The encoder was given the bare name and wrote the full URI.
  EXPECT_EQ(records[8].payload, "http://schemas.microsoft.com/ws/2006/05/framing/faults/ServerTooBusy");
  EXPECT_EQ(records[9].type, FramingRecordType::End);
  // The decoder joins chunks, so the payload above would look the same for a different chunk size.
  // The octets show abc, def and the remainder g, then the closing 00.
  EXPECT_NE(stream.find(Bytes({0x05, 0x03, 'a', 'b', 'c', 0x03, 'd', 'e', 'f', 0x01, 'g', 0x00})), std::string::npos);

  std::string unused;
  // A via or an envelope of no octets would need a size of 0, which the decoder refuses, so the
  // encoder rejects it first.
  EXPECT_THROW(FramingEncoder::Preamble(unused, FramingMode::Duplex, "", FramingKnownEncoding::Binary),
               ArgumentException);
  EXPECT_THROW(FramingEncoder::SizedEnvelope(unused, ""), ArgumentException);
  // Single writes a record that is just its type octet. A Via has a payload, so it cannot be
  // written this way.
  EXPECT_THROW(FramingEncoder::Single(unused, FramingRecordType::Via), ArgumentException);
}

}  // namespace
