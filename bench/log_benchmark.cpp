// ValdraLogger against direct log4cxx code doing the same job: the direct
// code looks the logger up by name (log4cxx::Logger::getLogger) and then
// makes the guarded LOG4CXX_* call, with the same logger name and message.
//
//   Disabled        a record whose level the logger does not let through
//   Enabled         a record that reaches an appender which discards it
//   CallingClass    the overload without a logger name, from a member
//                   function of a class whose logger has the same name
//
// Also for scale: getLogger alone, and the guarded disabled call on a
// logger pointer the caller already holds.
#include <benchmark/benchmark.h>
#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <memory>
#include <string>

#include "valdra/log/ValdraLogger.h"

namespace Bench {

using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;

const std::string kLogger = "Bench.OrderService";
constexpr const char* kMessage = "order 42 placed for customer 7";

namespace helpers = log4cxx::helpers;

// Receives every record and throws it away.
class DiscardingAppender : public log4cxx::AppenderSkeleton {
 public:
  DECLARE_LOG4CXX_OBJECT(DiscardingAppender)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(DiscardingAppender)
  LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::AppenderSkeleton)
  END_LOG4CXX_CAST_MAP()

  void close() override {}
  bool requiresLayout() const override { return false; }

 protected:
  void append(const log4cxx::spi::LoggingEventPtr&, log4cxx::helpers::Pool&) override {}
};

// Its records go to the logger "Bench.OrderService", like kLogger.
class OrderService {
 public:
  static void Disabled() { ValdraLogger::WriteLog(kMessage, LogLevel::Debug); }
  static void Enabled() { ValdraLogger::WriteLog(kMessage, LogLevel::Info); }
};

// Root at info with one discarding appender; the facade's first use has run.
void Configure() {
  static const bool configured = [] {
    ValdraLogger::WriteLog(kLogger, "", LogLevel::OFF);
    log4cxx::LogManager::resetConfiguration();
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    root->setLevel(log4cxx::Level::getInfo());
    root->addAppender(std::make_shared<DiscardingAppender>());
    return true;
  }();
  benchmark::DoNotOptimize(configured);
}

void BM_Direct_GetLogger(benchmark::State& state) {
  Configure();
  for (auto _ : state) benchmark::DoNotOptimize(log4cxx::Logger::getLogger(kLogger));
}
BENCHMARK(BM_Direct_GetLogger);

void BM_Direct_HeldLogger_Disabled(benchmark::State& state) {
  Configure();
  const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(kLogger);
  for (auto _ : state) {
    LOG4CXX_DEBUG(logger, kMessage);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Direct_HeldLogger_Disabled);

void BM_Direct_Disabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(kLogger);
    LOG4CXX_DEBUG(logger, kMessage);
  }
}
BENCHMARK(BM_Direct_Disabled);

void BM_Facade_Disabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    ValdraLogger::WriteLog(kLogger, kMessage, LogLevel::Debug);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Facade_Disabled);

void BM_Facade_CallingClass_Disabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    OrderService::Disabled();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Facade_CallingClass_Disabled);

void BM_Direct_Enabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(kLogger);
    LOG4CXX_INFO(logger, kMessage);
  }
}
BENCHMARK(BM_Direct_Enabled);

void BM_Facade_Enabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) ValdraLogger::WriteLog(kLogger, kMessage, LogLevel::Info);
}
BENCHMARK(BM_Facade_Enabled);

void BM_Facade_CallingClass_Enabled(benchmark::State& state) {
  Configure();
  for (auto _ : state) OrderService::Enabled();
}
BENCHMARK(BM_Facade_CallingClass_Enabled);

}  // namespace Bench

using Bench::DiscardingAppender;
IMPLEMENT_LOG4CXX_OBJECT(DiscardingAppender)

BENCHMARK_MAIN();
