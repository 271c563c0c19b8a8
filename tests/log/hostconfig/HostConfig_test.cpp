// The host application's configuration file, end to end: this test program's
// own "<executable>.config" is written before the facade's first use, then
// changed while the program runs.
//
// The program holds this one test, so that nothing uses the facade before
// the file is in place and no other process of it shares the file.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "log/support/TempDirectory.h"
#include "valdra/log/ValdraLogger.h"

namespace LogTests {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using Valdra::Common::Toolkit::Log::ValdraLogger;

// Polls `condition` until it holds or the time limit passes.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Replaces a file's content so that its modification time moves on, however
// coarse the file system's clock is.
void Rewrite(const std::filesystem::path& path, const std::string& content) {
  const auto before = std::filesystem::last_write_time(path);
  while (std::filesystem::file_time_type::clock::now() < before + 30ms) std::this_thread::sleep_for(5ms);
  WriteFile(path, content);
}

// Sends standard error to a file for the object's lifetime, so a test can
// read what the back end reports from its own thread.
class StderrToFile {
 public:
  explicit StderrToFile(const std::filesystem::path& file) : saved_(dup(STDERR_FILENO)) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~StderrToFile() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_;
};

class RemovedAtEnd {
 public:
  explicit RemovedAtEnd(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemovedAtEnd() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  RemovedAtEnd(const RemovedAtEnd&) = delete;
  RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

 private:
  std::filesystem::path path_;
};

TEST(HostConfigFileTest, IsReadAtFirstUseAndReloadedAfterEachChange) {
  const std::filesystem::path host = ValdraLogger::HostConfigFile();
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  ASSERT_EQ(host.parent_path(), executable.parent_path());
  ASSERT_EQ(host.filename().string(), executable.filename().string() + ".config");

  TempDirectory directory;
  const auto first = directory / "first.log";
  const auto second = directory / "second.log";
  const auto third = directory / "third.log";
  WriteFile(host, FileAppenderConfig(first));
  const RemovedAtEnd removeHost(host);

  // First use: configured from the host file.
  ValdraLogger::WriteLog("LogTests.HostConfig", "first record");
  EXPECT_EQ(ReadFile(first), "LogTests.HostConfig|INFO|first record\n");

  // A change is picked up by the watch.
  Rewrite(host, FileAppenderConfig(second));
  int probe = 0;
  const auto probeReaches = [&](const std::filesystem::path& file) {
    return Eventually([&] {
      const std::string text = "probe " + std::to_string(++probe);
      ValdraLogger::WriteLog("LogTests.HostConfig", text);
      return ReadFile(file).find(text) != std::string::npos;
    });
  };
  ASSERT_TRUE(probeReaches(second)) << "the changed host configuration was not applied";
  EXPECT_THAT(ReadFile(first), Not(HasSubstr("probe " + std::to_string(probe))));

  // A malformed change is reported by the back end; the program keeps
  // running on the last good configuration.
  {
    const auto report = directory / "stderr.txt";
    const StderrToFile redirect(report);
    Rewrite(host, "<log4j:configuration><appender name=");
    EXPECT_TRUE(Eventually([&] {
      const std::string text = ReadFile(report);
      return text.find("log4cxx") != std::string::npos && text.find(host.string()) != std::string::npos;
    })) << "the back end did not report the malformed file";
  }
  ValdraLogger::WriteLog("LogTests.HostConfig", "after the malformed change");
  EXPECT_THAT(ReadFile(second), HasSubstr("LogTests.HostConfig|INFO|after the malformed change\n"));

  // Mended, it is applied again.
  Rewrite(host, FileAppenderConfig(third));
  EXPECT_TRUE(probeReaches(third)) << "the mended host configuration was not applied";
}

}  // namespace LogTests
