// HttpConnectionIo over plain TCP (see HttpConnectionIo.h).
#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionIoSteps.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

// Both arguments are moved on, so the reply's bytes aren't copied again; `stream` is only
// referenced and must outlive the write.
void HttpConnectionIo::Write(PlainStream& stream, std::string bytes, Done done) {
  HttpConnectionIoSteps::Write(stream, std::move(bytes), std::move(done));
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
