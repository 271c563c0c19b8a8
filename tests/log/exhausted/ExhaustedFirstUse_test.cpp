// The host configuration file when the process has no descriptor free at
// the facade's first use (a server flooded with connections): the file
// cannot be opened then. The back end must say so on standard error and
// apply the file once descriptors are free again, rather than leave the
// process unlogged for good.
//
// The program holds this one test: the file is named after the program and
// the first use must happen inside the test, under the exhausted limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <log4cxx/logger.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "log/support/TempDirectory.h"
#include "valdra/log/ValdraLogger.h"

namespace LogTests {

using namespace std::chrono_literals;
using Valdra::Common::Toolkit::Log::ValdraLogger;

// Eventually: polls `condition` for up to 20 s.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Exhausted: for its lifetime, no descriptor is free (the soft limit
// lowered to 64, the rest taken); standard error stays open.
class Exhausted {
 public:
  Exhausted() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; taken_.size() < 64 && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }
  ~Exhausted() {
    for (const int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  Exhausted(const Exhausted&) = delete;
  Exhausted& operator=(const Exhausted&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> taken_;
};

TEST(ExhaustedFirstUse, TheHostConfigurationIsReportedAndAppliedOnceDescriptorsAreFree) {
  const std::filesystem::path host = ValdraLogger::HostConfigFile();
  TempDirectory directory;
  const auto log = directory / "out.log";
  const auto report = directory / "stderr.txt";
  WriteFile(host, FileAppenderConfig(log));
  struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  } removeHost{host};

  const int savedStderr = ::dup(STDERR_FILENO);
  const int reportFd = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(reportFd, STDERR_FILENO);
  ::close(reportFd);
  // UndefinedBehaviorSanitizer checks a type's vptr through a pipe the
  // first time it meets it, which needs two free descriptors: meet the
  // back end's logger types here, before none is free (this does not
  // configure anything).
  (void)log4cxx::Logger::getRootLogger();
  (void)log4cxx::Logger::isInfoEnabledFor(log4cxx::Logger::getLogger("LogTests.Warm"));
  (void)log4cxx::Level::getInfo();
  {
    const Exhausted exhausted;
    ValdraLogger::WriteLog("LogTests.Exhausted", "while exhausted");  // the first use
  }
  int probe = 0;
  const bool applied = Eventually([&] {
    const std::string text = "probe " + std::to_string(++probe);
    ValdraLogger::WriteLog("LogTests.Exhausted", text);
    return ReadFile(log).find(text) != std::string::npos;
  });
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  const std::string reported = ReadFile(report);
  EXPECT_TRUE(applied) << "the host configuration was never applied; standard error:\n" << reported;
  EXPECT_NE(reported.find(host.string()), std::string::npos) << reported;
  EXPECT_NE(reported.find("Too many open files"), std::string::npos) << reported;
  EXPECT_NE(reported.find("tried again"), std::string::npos) << reported;
}

}  // namespace LogTests
