// Drives the message reader with arbitrary bytes.
//
// Every input must either be refused with a CommunicationException (the
// documented read errors) or read into a message that writes back to a
// document the reader accepts again and that writes the very same text: a
// read message is always one the writer can carry. Typed detail reading may
// refuse with SerializationException. Anything else (another exception, a
// crash, a sanitizer report) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

// The written form may be longer than the input (namespace declarations are
// repeated where prefixes were shared), so the second read is not held to
// the size quota.
constexpr XmlReaderQuotas Relaxed{std::numeric_limits<std::size_t>::max(), XmlReaderQuotas::MaxDepthLimit};

void CheckMessage(std::string_view text) {
  const Message message = Message::ReadFrom(text);
  const std::string written = message.ToXml();
  const Message again = Message::ReadFrom(written, Relaxed);
  if (again.ToXml() != written) std::abort();
  if (message.IsFault()) {
    const MessageFault fault = MessageFault::CreateFault(message);
    if (fault.HasDetail()) {
      try {
        const ExceptionDataContract error = fault.GetDetail<ExceptionDataContract>();
        if (ExceptionDataContract::FromElement(error.ToElement()) != error) std::abort();
      } catch (const SerializationException&) {
      }
    }
  }
}

void CheckDataContract(std::string_view text) {
  const DataContractElement element = DataContractElement::ReadFrom(text);
  const std::string written = element.ToXml();
  const DataContractElement again = DataContractElement::ReadFrom(written, Relaxed);
  if (!(again == element) || again.ToXml() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    CheckMessage(text);
  } catch (const CommunicationException&) {
  }
  try {
    CheckDataContract(text);
  } catch (const CommunicationException&) {
  }
  return 0;
}
