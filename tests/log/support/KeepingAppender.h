// KeepingAppender: a log4cxx appender of the tests that keeps every event it
// receives, so a test can check the logger name, level, text and location
// of what reached the back end.
#pragma once

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/helpers/object.h>

#include <mutex>
#include <string>
#include <vector>

namespace LogTests {

namespace helpers = log4cxx::helpers;

struct KeptEvent {
  std::string logger;
  std::string level;  // "FATAL", "ERROR", "WARN", "INFO", "DEBUG"
  std::string message;
  std::string fileName;
  int line = 0;
  std::string methodName;
};

class KeepingAppender : public log4cxx::AppenderSkeleton {
 public:
  DECLARE_LOG4CXX_OBJECT(KeepingAppender)
  BEGIN_LOG4CXX_CAST_MAP()
  LOG4CXX_CAST_ENTRY(KeepingAppender)
  LOG4CXX_CAST_ENTRY_CHAIN(log4cxx::AppenderSkeleton)
  END_LOG4CXX_CAST_MAP()

  std::vector<KeptEvent> Events() const;

  void close() override {}
  bool requiresLayout() const override { return false; }

 protected:
  void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool& pool) override;

 private:
  mutable std::mutex mutex_;
  std::vector<KeptEvent> events_;
};

}  // namespace LogTests
