// LogCaptureTest: a fixture that points the whole log4cxx back end at one
// KeepingAppender, with every level enabled, for the length of a test.
#pragma once

#include <gtest/gtest.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <memory>
#include <vector>

#include "log/support/KeepingAppender.h"
#include "valdra/log/ValdraLogger.h"

namespace LogTests {

class LogCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    // The facade's first-use configuration runs now, not in the middle of a
    // test after the capture is in place.
    Valdra::Common::Toolkit::Log::ValdraLogger::WriteLog("LogTests.FirstUse", "",
                                                          Valdra::Common::Toolkit::Log::LogLevel::OFF);
    log4cxx::LogManager::resetConfiguration();
    appender_ = std::make_shared<KeepingAppender>();
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    root->setLevel(log4cxx::Level::getAll());
    root->addAppender(appender_);
  }

  void TearDown() override { log4cxx::LogManager::resetConfiguration(); }

  std::vector<KeptEvent> Events() const { return appender_->Events(); }

 private:
  std::shared_ptr<KeepingAppender> appender_;
};

}  // namespace LogTests
