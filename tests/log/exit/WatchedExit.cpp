// Exits after the facade has started watching the host configuration file,
// with one more record written by a static destructor during the exit. The
// process must end promptly and cleanly: CTest's time limit catches a hang,
// the exit status a crash. It is a plain program, so that nothing but the
// facade touches the back end before the exit.
#include <cstdio>
#include <filesystem>
#include <string>

#include "log/support/TempDirectory.h"
#include "valdra/log/ValdraLogger.h"

namespace {

using Valdra::Common::Toolkit::Log::ValdraLogger;

// One record to a logger already in use, one to a logger never used before.
struct WritesDuringExit {
  ~WritesDuringExit() {
    ValdraLogger::WriteLog("LogTests.Exit", "written during exit");
    ValdraLogger::WriteLog("LogTests.Exit.New", "written during exit");
  }
} writesDuringExit;

}  // namespace

int main() {
  const LogTests::TempDirectory directory;
  const std::filesystem::path host = ValdraLogger::HostConfigFile();
  const std::filesystem::path logFile = directory / "exit.log";
  LogTests::WriteFile(host, LogTests::FileAppenderConfig(logFile));

  ValdraLogger::WriteLog("LogTests.Exit", "before exit");
  const std::string written = LogTests::ReadFile(logFile);
  std::filesystem::remove(host);
  if (written != "LogTests.Exit|INFO|before exit\n") {
    std::fprintf(stderr, "unexpected log file content: %s\n", written.c_str());
    return 1;
  }
  return 0;
}
