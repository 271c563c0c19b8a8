// IDuplexSessionReceiver: what a session hands its messages to. The
// transport calls it on its own threads, one call at a time per session,
// in the order the messages arrived.
//
// OnMessage must not block: the transport reads the session's next message
// only after it returns, and a call being served may wait for a reply that
// comes on the same session (a callback). Hand the work on instead.
#pragma once

#include "valdra/ToolkitExport.h"

#include <exception>

#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT IDuplexSessionReceiver {
 public:
  virtual ~IDuplexSessionReceiver() = default;

  // OnMessage: the session's next message.
  virtual void OnMessage(IDuplexSessionChannel& session, Message message) = 0;
  // OnClosed: the session ended, the last call for it: `error` is null when
  // the peer ended it cleanly or it was closed here, else what broke it (a
  // CommunicationException, or the framing fault the peer sent).
  virtual void OnClosed(IDuplexSessionChannel& session, std::exception_ptr error) noexcept = 0;

 protected:
  IDuplexSessionReceiver() = default;
  IDuplexSessionReceiver(const IDuplexSessionReceiver&) = default;
  IDuplexSessionReceiver& operator=(const IDuplexSessionReceiver&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
