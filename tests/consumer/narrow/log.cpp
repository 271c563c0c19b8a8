// Logging only: the log facade and the core below it.
#include <iostream>
#include <stdexcept>

#include <valdra/log/ValdraLogger.h>

int main() {
  using namespace Valdra::Common::Toolkit::Log;
  const std::runtime_error error("disk full");
  // Without a configuration log4cxx writes nothing; the call must still work.
  ValdraLogger::WriteLog("Consumer.Narrow", "written", &error, LogLevel::Warning);
  std::cout << "logged\n";
  return 0;
}
