#include "valdra/platform/threading/Monitor.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/internal/MonitorRegistry.h"

namespace Valdra::Common::Toolkit::Platform::Threading {

void Monitor::Enter(const void* obj) {
  if (obj == nullptr) throw ArgumentNullException("obj", "Cannot enter the monitor of a null object.");
  internal::MonitorRegistry::Instance().Enter(obj);
}

void Monitor::Exit(const void* obj) {
  if (obj == nullptr) throw ArgumentNullException("obj", "Cannot exit the monitor of a null object.");
  internal::MonitorRegistry::Instance().Exit(obj);
}

bool Monitor::IsEntered(const void* obj) {
  if (obj == nullptr) return false;
  return internal::MonitorRegistry::Instance().IsEnteredByCurrentThread(obj);
}

std::size_t Monitor::LiveMonitorCount() { return internal::MonitorRegistry::Instance().LiveCount(); }

}  // namespace Valdra::Common::Toolkit::Platform::Threading
