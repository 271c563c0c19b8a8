// A shared library of the application's own that links the toolkit too,
// loaded with dlopen by PluginHost_test.cpp. Its entry points are C
// functions, so the host finds them with dlsym.
#include <string>

#include "shared/SharedTypes.h"
#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/threading/Monitor.h"

namespace PluginTests {
// Known to the plugin alone; the host finds it by name.
struct Stamp {
  std::string Code;
};

class Packer {
 public:
  static void Pack() { Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("packed in the plugin"); }
};
}  // namespace PluginTests

VALDRA_TYPE(PluginTests::Stamp, (), Code)

using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::Platform::Threading::Monitor;

extern "C" {

__attribute__((visibility("default"))) const void* PluginParcelType() { return &Type::Of<PluginTests::Parcel>(); }
__attribute__((visibility("default"))) const void* PluginStampType() { return &Type::Of<PluginTests::Stamp>(); }
__attribute__((visibility("default"))) const void* PluginFindType(const char* fullName) {
  return Type::GetType(fullName);
}

__attribute__((visibility("default"))) bool PluginIsEntered(const void* object) { return Monitor::IsEntered(object); }
__attribute__((visibility("default"))) void PluginEnter(const void* object) { Monitor::Enter(object); }
__attribute__((visibility("default"))) void PluginExit(const void* object) { Monitor::Exit(object); }
__attribute__((visibility("default"))) std::size_t PluginLiveMonitorCount() { return Monitor::LiveMonitorCount(); }

__attribute__((visibility("default"))) void PluginLog() { PluginTests::Packer::Pack(); }
__attribute__((visibility("default"))) const void* PluginWriteLogEntry() {
  return reinterpret_cast<const void*>(
      static_cast<void (*)(std::string_view, Valdra::Common::Toolkit::Platform::SourceLocation)>(
          &Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog));
}

__attribute__((visibility("default"))) void PluginThrow() {
  throw Valdra::Common::Toolkit::Platform::ArgumentNullException("parcel", "The plugin needs a parcel.");
}

}  // extern "C"
