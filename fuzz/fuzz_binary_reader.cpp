// Drives the binary XML reader with arbitrary bytes, as a message alone (over
// HTTP) and as a session message that begins with its string table.
//
// Every input must either be refused with a CommunicationException (the
// documented read errors) or read into a tree whose text form the text
// reader accepts, and which the binary writer writes back to a document
// that reads as the very same text. Anything else (another exception, a
// crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"
#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"
#include "valdra/platform/servicemodel/CommunicationException.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Binary::XmlBinaryReaderSession;
using Binary::XmlBinaryWriter;
using Binary::XmlDictionaryReaderQuotas;
using Binary::internal::BinaryXmlReader;

constexpr XmlReaderQuotas Relaxed{std::numeric_limits<std::size_t>::max(), XmlReaderQuotas::MaxDepthLimit};

XmlDictionaryReaderQuotas RelaxedBinary() {
  XmlDictionaryReaderQuotas quotas;
  quotas.MaxDocumentSize = std::numeric_limits<std::size_t>::max();
  quotas.MaxDepth = XmlReaderQuotas::MaxDepthLimit;
  quotas.MaxStringContentLength = quotas.MaxArrayLength = quotas.MaxBytesPerRead = quotas.MaxNameTableCharCount =
      std::numeric_limits<std::size_t>::max();
  return quotas;
}

void Check(std::string_view bytes, const XmlBinaryReaderSession* session) {
  (void)BinaryXmlReader::Read(bytes, {}, session, BinaryXmlReader::Payloads::Soap);
  // Read: so the text form is namespace-well-formed too.
  const std::string text = BinaryXmlReader::ToText(bytes, {}, session);
  (void)internal::XmlTreeReader::Read(text, Relaxed, internal::XmlTreeReader::Payloads::None);
  const std::string again = XmlBinaryWriter::FromText(text, nullptr, Relaxed);
  if (BinaryXmlReader::ToText(again, RelaxedBinary(), nullptr) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    Check(bytes, nullptr);
  } catch (const CommunicationException&) {
  }
  try {
    XmlBinaryReaderSession session;
    const std::size_t used = session.ReadStringTable(bytes);
    Check(bytes.substr(used), &session);
  } catch (const CommunicationException&) {
  }
  return 0;
}
