// One opened host answers calls from many threads at once: the error
// handler's ProvideFault and HandleError then run concurrently, as the
// service framework may call them. Run under ThreadSanitizer (label tsan).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "wcf/support/Shop.h"

// A service per N whose operation throws an exception that its contract
// names as a fault, so that promotion builds FaultException<RaceError<N>>:
// a type that declares itself when first used, here by several service
// threads at once.
namespace RaceModel {

template <int N>
struct RaceError : Valdra::Common::Toolkit::Platform::Exception {
  using Exception::Exception;
  // A data-contract name cannot hold the template's "<3>", so each instance
  // is given a plain name.
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<RaceError>& type) {
    type.template Bases<Valdra::Common::Toolkit::Platform::Exception>().FullName("RaceModel.RaceError" +
                                                                                 std::to_string(N));
  }
};

template <int N>
class IRaceService {
 public:
  virtual ~IRaceService() = default;
  virtual void Op() = 0;
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<IRaceService>& type) {
    type.Interface().Method("Op", &IRaceService::Op,
                            Valdra::Common::Toolkit::Platform::ServiceModel::FaultContractAttribute::Of<RaceError<N>>());
  }
};

template <int N>
class RaceService : public IRaceService<N> {
 public:
  void Op() override { throw RaceError<N>("race " + std::to_string(N)); }
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<RaceService>& type) {
    type.template Bases<IRaceService<N>>().Attribute(
        Valdra::Common::Toolkit::WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
  }
};

}  // namespace RaceModel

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

// Records are made on service threads while another thread changes the cap
// on inner records: each record keeps one value of the cap for its whole
// walk, so its chain is as long as one of the values set, never a mix.
TEST_F(HostConcurrencyTest, RecordsMadeWhileTheCapChangesEachKeepOneValueOfIt) {
  constexpr int Low = 10;
  constexpr int High = 200;
  const auto chain = Shop::MakeLongChain(High + 50);
  std::atomic<bool> done{false};
  std::thread setter([&done] {
    for (int i = 0; !done.load(); ++i) WCF::WCFExceptionFaultBase::SetMaxInnerRecords(i % 2 == 0 ? Low : High);
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&chain, &wrong] {
      for (int i = 0; i < 200; ++i) {
        const Shop::NotFoundError error("outer", "1", chain);
        const WCF::WCFExceptionFaultBase record(error);
        int kept = 0;
        for (const auto* inner = record.InnerException().get(); inner != nullptr; inner = inner->InnerException().get()) {
          ++kept;
        }
        if (kept != Low && kept != High && kept != WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  done = true;
  setter.join();
  WCF::WCFExceptionFaultBase::SetMaxInnerRecords(WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords);
  EXPECT_EQ(wrong.load(), 0);
}

constexpr int RaceThreads = 4;

// Opens the host of service N; the fault type is named (by the contract's
// declaration) but not yet declared.
template <int N>
std::unique_ptr<ServiceHost> OpenRaceHost() {
  // The exception's declaration renames it: run it before any name is made
  // from it (the fault type's).
  (void)Type::Of<RaceModel::RaceError<N>>().GetProperties();
  auto host = std::make_unique<ServiceHost>(Type::Of<RaceModel::RaceService<N>>());
  host->AddServiceEndpoint(Type::Of<RaceModel::IRaceService<N>>(), "urn:race");
  host->Open();
  return host;
}

template <std::size_t... I>
std::vector<std::unique_ptr<ServiceHost>> OpenRaceHosts(std::index_sequence<I...>) {
  std::vector<std::unique_ptr<ServiceHost>> hosts;
  (hosts.push_back(OpenRaceHost<static_cast<int>(I)>()), ...);
  return hosts;
}

TEST_F(HostConcurrencyTest, ServiceThreadsMeetingANewFaultTypeAtOnceEachGetTheTypedFault) {
  const std::vector<std::unique_ptr<ServiceHost>> hosts = OpenRaceHosts(std::make_index_sequence<32>{});
  std::barrier start(RaceThreads);
  std::vector<std::vector<std::string>> wrong(RaceThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < RaceThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t n = 0; n < hosts.size(); ++n) {
        start.arrive_and_wait();
        const MessageFault fault = MessageFault::CreateFault(hosts[n]->Dispatch("Op", {}));
        if (!fault.HasDetail() || fault.Reason().ToString() != "race " + std::to_string(n)) {
          wrong[t].push_back("service " + std::to_string(n) + ": '" + fault.Reason().ToString() + "'");
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (const auto& found : wrong) EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
  EXPECT_EQ(Events().size(), hosts.size() * RaceThreads);
}

}  // namespace
