// FramingException: a framing stream that breaks the format or a limit: a
// size that lies or is over its quota, an unknown record type, a record out
// of order. It names the fault a receiver answers with before it closes the
// session (FramingFault; empty where .NET sends none, as for a Via over its
// quota), what went wrong, and the stream offset where it was found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "valdra/platform/servicemodel/ProtocolException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class FramingException : public ProtocolException {
 public:
  FramingException(std::string_view faultName, const std::string& what, std::uint64_t offset)
      : ProtocolException(what + " (at octet " + std::to_string(offset) + " of the framing stream)"),
        faultName_(faultName),
        offset_(offset) {}

  // FaultName: the framing fault to send, or empty for none.
  const std::string& FaultName() const noexcept { return faultName_; }
  // Offset: where in the stream the record that failed began.
  std::uint64_t Offset() const noexcept { return offset_; }

 private:
  std::string faultName_;
  std::uint64_t offset_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
