#include "log/support/KeepingAppender.h"

#include <log4cxx/level.h>
#include <log4cxx/spi/loggingevent.h>

// The class registration opens namespaces of log4cxx's own, so it stands
// outside the tests' namespace.
using LogTests::KeepingAppender;
IMPLEMENT_LOG4CXX_OBJECT(KeepingAppender)

namespace LogTests {

std::vector<KeptEvent> KeepingAppender::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void KeepingAppender::append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) {
  const log4cxx::spi::LocationInfo& where = event->getLocationInformation();
  KeptEvent kept{event->getLoggerName(), event->getLevel()->toString(), event->getMessage(),
                 where.getFileName(),    where.getLineNumber(),          where.getMethodName()};
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(kept));
}

}  // namespace LogTests
