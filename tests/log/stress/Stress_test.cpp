// Many threads writing through one file appender: no record is lost, none is
// torn, and each thread's records keep their order.
#include <gtest/gtest.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/xml/domconfigurator.h>

#include <charconv>
#include <cstddef>
#include <latch>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/support/TempDirectory.h"
#include "valdra/log/ValdraLogger.h"

namespace LogTests::Stress {

using Valdra::Common::Toolkit::Log::ValdraLogger;

constexpr int kThreads = 8;
constexpr int kRecordsPerThread = 20000;
const std::string kPadding(64, 'x');

std::string RecordText(int thread, int number) {
  std::string digits = std::to_string(number);
  return "t" + std::to_string(thread) + " n" + std::string(6 - digits.size(), '0') + digits + " " + kPadding + " end";
}

// Writes half of its records through the calling-class overload (logger
// "LogTests.Stress.Worker") and half to a named logger.
class Worker {
 public:
  explicit Worker(int id) : id_(id) {}
  void Run() const {
    for (int n = 0; n < kRecordsPerThread; ++n) {
      const std::string text = RecordText(id_, n);
      if (n % 2 == 0) {
        ValdraLogger::WriteLog(text);
      } else {
        ValdraLogger::WriteLog("LogTests.Stress.Named", text);
      }
    }
  }

 private:
  int id_;
};

TEST(StressTest, EightThreadsLoseAndTearNoRecord) {
  TempDirectory directory;
  const auto config = directory / "logging.xml";
  const auto logFile = directory / "stress.log";
  WriteFile(config, FileAppenderConfig(logFile, "info"));
  // The back end is configured directly, so that the facade's own first use
  // happens in the racing threads.
  log4cxx::xml::DOMConfigurator::configure(config.string());

  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &start] {
      start.arrive_and_wait();
      Worker(t).Run();
    });
  }
  for (std::thread& thread : threads) thread.join();
  log4cxx::LogManager::resetConfiguration();  // closes the file

  std::vector<int> next(kThreads, 0);
  std::size_t lines = 0;
  std::size_t malformed = 0;
  std::istringstream in(ReadFile(logFile));
  for (std::string line; std::getline(in, line);) {
    ++lines;
    // "<logger>|INFO|t<thread> n<number> <padding> end"
    const std::size_t bar = line.find('|');
    const std::string_view logger = std::string_view(line).substr(0, bar);
    const std::string_view rest = bar == std::string::npos ? std::string_view() : std::string_view(line).substr(bar);
    int thread = -1;
    int number = -1;
    if (rest.size() > 7 && rest.starts_with("|INFO|t")) {
      std::from_chars(rest.data() + 7, rest.data() + 8, thread);
      if (rest.size() > 11) std::from_chars(rest.data() + 10, rest.data() + 16, number);
    }
    const bool wellFormed = thread >= 0 && thread < kThreads && number >= 0 &&
                            rest == "|INFO|" + RecordText(thread, number) &&
                            logger == (number % 2 == 0 ? "LogTests.Stress.Worker" : "LogTests.Stress.Named");
    if (!wellFormed) {
      if (++malformed <= 5) ADD_FAILURE() << "torn or unexpected line: " << line;
      continue;
    }
    if (number != next[thread]) ADD_FAILURE() << "thread " << thread << ": expected " << next[thread] << ", got " << number;
    next[thread] = number + 1;
  }

  EXPECT_EQ(malformed, 0U);
  EXPECT_EQ(lines, static_cast<std::size_t>(kThreads) * kRecordsPerThread);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kRecordsPerThread) << "thread " << t;
}

}  // namespace LogTests::Stress
