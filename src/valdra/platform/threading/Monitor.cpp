#include "valdra/platform/threading/Monitor.h"

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/internal/MonitorRegistry.h"

namespace Valdra::Common::Toolkit::Platform::Threading {

namespace {

// Out of line, so that Enter and Exit need no stack frame of their own and
// pass straight on to the registry.
[[noreturn, gnu::noinline, gnu::cold]] void ThrowNullObject(const char* message) {
  throw ArgumentNullException("obj", message);
}

}  // namespace

void Monitor::Enter(const void* obj) {
  if (obj == nullptr) [[unlikely]] ThrowNullObject("Cannot enter the monitor of a null object.");
  internal::MonitorRegistry::Enter(obj);
}

void Monitor::Exit(const void* obj) {
  if (obj == nullptr) [[unlikely]] ThrowNullObject("Cannot exit the monitor of a null object.");
  internal::MonitorRegistry::Exit(obj);
}

bool Monitor::IsEntered(const void* obj) {
  if (obj == nullptr) return false;
  return internal::MonitorRegistry::Instance().IsEnteredByCurrentThread(obj);
}

std::size_t Monitor::LiveMonitorCount() { return internal::MonitorRegistry::Instance().LiveCount(); }

}  // namespace Valdra::Common::Toolkit::Platform::Threading
