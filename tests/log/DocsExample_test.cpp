// The complete example of the logging documentation, compiled and run
// against a real file appender.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <log4cxx/logmanager.h>

#include <sstream>
#include <string>
#include <vector>

#include "log/support/TempDirectory.h"
#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/Exception.h"

// --- as in the documentation ------------------------------------------------
namespace Shop {

using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;

// The inherited constructors are enough for the log to print this class's own name,
// Shop.NotFoundError, in front of the text.
class NotFoundError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};

class OrderService {
 public:
  void Place(int order) {
    ValdraLogger::WriteLog("placing order " + std::to_string(order));  // logger "Shop.OrderService", Info
    try {
      // The trace names the function that constructs the exception, here Place, which the test
      // expects in the fourth line.
      throw NotFoundError("customer 7 not found");
    } catch (const std::exception& error) {
      ValdraLogger::WriteLog("order failed", &error, LogLevel::Error);  // the exception follows the message
    }
    ValdraLogger::WriteLog("Shop.Audit", "order checked", LogLevel::Debug);  // a named logger
  }
};

}  // namespace Shop
// ----------------------------------------------------------------------------

namespace LogTests {

TEST(DocsExampleTest, WritesTheRecordsTheDocumentationShows) {
  TempDirectory directory;
  const auto config = directory / "logging.xml";
  const auto logFile = directory / "shop.log";
  // The threshold must be debug, or the last record of the example would be dropped.
  WriteFile(config, FileAppenderConfig(logFile, "debug"));

  Valdra::Common::Toolkit::Log::ValdraLogger::SetConfigFile(config);
  Shop::OrderService().Place(42);
  // Takes the file appender out of use before the file is read.
  log4cxx::LogManager::resetConfiguration();

  std::vector<std::string> lines;
  std::istringstream in(ReadFile(logFile));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three records give five lines, because the error record adds one line for the exception and
  // one for its trace. The assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 5U) << ReadFile(logFile);
  EXPECT_EQ(lines[0], "Shop.OrderService|INFO|placing order 42");
  EXPECT_EQ(lines[1], "Shop.OrderService|ERROR|order failed");
  EXPECT_EQ(lines[2], "Shop.NotFoundError: customer 7 not found");
  // Path and line number depend on where and how the test is built, so only their shape is
  // matched.
  EXPECT_THAT(lines[3], testing::MatchesRegex("   at Shop\\.OrderService::Place\\(int\\) in .*DocsExample_test\\.cpp:line [0-9]+"));
  EXPECT_EQ(lines[4], "Shop.Audit|DEBUG|order checked");
}

}  // namespace LogTests
