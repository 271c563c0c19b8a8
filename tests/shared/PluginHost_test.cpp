// The toolkit's process-wide state stays single when the application and a
// shared library of its own (a plugin, loaded with dlopen) both link the
// shared toolkit: the type registry, the monitor registry and the logging
// back end with its logger cache.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "log/support/LogCaptureTest.h"
#include "shared/SharedTypes.h"
#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/threading/Monitor.h"
#include "valdra/sundry/ThreadLock.h"

namespace PluginTests {

using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::Platform::Threading::Monitor;
using Valdra::Common::Toolkit::Sundry::ThreadLock;

// The plugin, opened once for the test program; its functions by name.
class Plugin {
 public:
  static Plugin& Get() {
    static Plugin plugin;
    return plugin;
  }

  template <class F>
  F* Function(const char* name) {
    void* symbol = dlsym(handle_, name);
    EXPECT_NE(symbol, nullptr) << name << ": " << dlerror();
    return reinterpret_cast<F*>(symbol);
  }

  bool Loaded() const { return handle_ != nullptr; }

 private:
  Plugin() : handle_(dlopen(VALDRA_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL)) {}
  void* handle_;
};

class PluginTest : public LogTests::LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    ASSERT_TRUE(Plugin::Get().Loaded()) << dlerror();
  }
};

TEST_F(PluginTest, BothSeeOneTypeRegistry) {
  // A type both declare: one descriptor.
  const void* pluginParcel = Plugin::Get().Function<const void*()>("PluginParcelType")();
  EXPECT_EQ(pluginParcel, &Type::Of<Parcel>());
  EXPECT_EQ(Type::Of<Parcel>().GetProperties().size(), 2U);

  // A type only the plugin declares: the host finds it by name, and the
  // plugin finds the host's.
  const void* pluginStamp = Plugin::Get().Function<const void*()>("PluginStampType")();
  const Type* stamp = Type::GetType("PluginTests.Stamp");
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp, pluginStamp);
  EXPECT_EQ(Plugin::Get().Function<const void*(const char*)>("PluginFindType")("PluginTests.Parcel"),
            &Type::Of<Parcel>());
}

TEST_F(PluginTest, BothSeeOneMonitorRegistry) {
  const int held = 0;
  const int heldByPlugin = 0;
  {
    auto guard = ThreadLock::Lock(&held);
    EXPECT_TRUE(Plugin::Get().Function<bool(const void*)>("PluginIsEntered")(&held));
    Plugin::Get().Function<void(const void*)>("PluginEnter")(&heldByPlugin);
    EXPECT_TRUE(Monitor::IsEntered(&heldByPlugin));
    EXPECT_EQ(Plugin::Get().Function<std::size_t()>("PluginLiveMonitorCount")(), Monitor::LiveMonitorCount());
    // A monitor entered in the plugin is left in the host, and the other way.
    Monitor::Exit(&heldByPlugin);
  }
  EXPECT_FALSE(Plugin::Get().Function<bool(const void*)>("PluginIsEntered")(&held));
  EXPECT_FALSE(Monitor::IsEntered(&heldByPlugin));
}

TEST_F(PluginTest, BothLogThroughOneBackEnd) {
  // The plugin's records reach the appender the host put in place, under the
  // plugin's calling class.
  Plugin::Get().Function<void()>("PluginLog")();
  const std::vector<LogTests::KeptEvent> events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].logger, "PluginTests.Packer");
  EXPECT_EQ(events[0].message, "packed in the plugin");

  // Both call the one facade (and so the one logger cache): in the shared
  // log library of the toolkit, not in a copy of their own.
  using WriteLog = void (*)(std::string_view, Valdra::Common::Toolkit::Platform::SourceLocation);
  const void* hostEntry = reinterpret_cast<const void*>(
      static_cast<WriteLog>(&Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog));
  EXPECT_EQ(Plugin::Get().Function<const void*()>("PluginWriteLogEntry")(), hostEntry);
  Dl_info where{};
  ASSERT_NE(dladdr(hostEntry, &where), 0);
  EXPECT_NE(std::string_view(where.dli_fname).find("libvaldra-toolkit-log.so"), std::string_view::npos) << where.dli_fname;
}

TEST_F(PluginTest, ExceptionsCrossTheBoundaryWithTheirTypes) {
  try {
    Plugin::Get().Function<void()>("PluginThrow")();
    FAIL() << "no exception";
  } catch (const ArgumentNullException& error) {
    EXPECT_EQ(error.ParamName(), "parcel");
    EXPECT_EQ(error.GetType().FullName(), "Valdra.Common.Toolkit.Platform.ArgumentNullException");
  }
}

}  // namespace PluginTests
