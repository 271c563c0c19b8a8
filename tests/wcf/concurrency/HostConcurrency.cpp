// One opened host answers calls from many threads at once: the error
// handler's ProvideFault and HandleError then run concurrently, as the
// service framework may call them. Run under ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "wcf/support/Shop.h"

namespace {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Platform::Reflection::Type;

class HostConcurrencyTest : public LogTests::LogCaptureTest {};

TEST_F(HostConcurrencyTest, ConcurrentCallsEachGetTheirOwnFaultAndLogRecord) {
  ServiceHost host(Type::Of<Shop::ShopService>());
  host.AddServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop");
  host.Open();

  constexpr int Threads = 8;
  constexpr int CallsPerThread = 25;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&host, &wrong, t] {
      for (int i = 0; i < CallsPerThread; ++i) {
        // Alternate the mapped detail class (2) and the declared exception (3).
        const int id = (t + i) % 2 == 0 ? 2 : 3;
        const MessageFault fault = MessageFault::CreateFault(host.Dispatch("Get", {id}));
        const char* expected = id == 2 ? "NotFoundFault" : "OtherError";
        if (!fault.HasDetail() || fault.Detail()->LocalName() != expected) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(Events().size(), static_cast<std::size_t>(Threads * CallsPerThread));
}

}  // namespace
