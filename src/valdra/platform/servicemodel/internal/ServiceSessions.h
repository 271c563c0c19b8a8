// ServiceSessions: the sessions a host accepted (ServiceHostBase::
// AcceptSession), so that closing the host stops them: their workers may
// be serving calls on the host's dispatchers, which must outlive them.
// Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "valdra/platform/servicemodel/internal/ServiceSession.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

class ServiceSessions {
 public:
  // Add: keeps `session` (weakly: the transport owns it).
  void Add(const std::shared_ptr<ServiceSession>& session) {
    const std::lock_guard lock(mutex_);
    std::erase_if(sessions_, [](const std::weak_ptr<ServiceSession>& kept) { return kept.expired(); });
    sessions_.push_back(session);
  }

  // StopAll: ServiceSession::Stop of each session still alive.
  void StopAll() noexcept {
    std::vector<std::weak_ptr<ServiceSession>> sessions;
    {
      const std::lock_guard lock(mutex_);
      sessions.swap(sessions_);
    }
    for (const auto& kept : sessions) {
      if (const auto session = kept.lock()) session->Stop();
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<ServiceSession>> sessions_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
