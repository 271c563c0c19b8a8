/*
 * Points the logger at a configuration file and a fresh directory, writes records at several
 * levels, then prints the log file back. The directory and its environment variable are set up
 * before the configuration is loaded, because the configuration refers to that variable. OrderDesk
 * writes without naming a logger, while the audit records name theirs.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "TourSections.h"
#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/FormatException.h"

namespace ValdraTour::Orders {

using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;
using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::FormatException;

// Its records go to the logger "ValdraTour.Orders.OrderDesk".
class OrderDesk {
 public:
  void Accept(int order) { ValdraLogger::WriteLog("order " + std::to_string(order) + " accepted"); }
  void CheckStock(int item) {
    ValdraLogger::WriteLog("stock of item " + std::to_string(item) + " is low", LogLevel::Warning);
  }
  void Reject(int order) {
    // Nothing is thrown here: the exception is built only to be logged, with the FormatException
    // as its inner error. For order 43 the record gets "order 43 cannot be placed" and, beneath
    // it, the complaint about the quantity.
    const Exception error("order " + std::to_string(order) + " cannot be placed",
                          Exception::Share(ReadQuantity()));
    ValdraLogger::WriteLog("order rejected", &error, LogLevel::Error);
  }

 private:
  static FormatException ReadQuantity() { return FormatException("quantity \"-3\" is not a positive integer"); }
};

}  // namespace ValdraTour::Orders

namespace ValdraTour {

using Valdra::Common::Toolkit::Log::LogLevel;
using Valdra::Common::Toolkit::Log::ValdraLogger;

void LogSection() {
  std::cout << "\n== Logging\n";
  std::cout << "Host configuration file (watched when present): " << ValdraLogger::HostConfigFile().string() << "\n";

  // The shipped configuration writes to the directory named in
  // VALDRA_TOUR_LOG_DIR; the tour makes a fresh one.
  std::string directory = (std::filesystem::temp_directory_path() / "valdra-tour-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and directory
  // holds the real name afterwards. A failure throws before the environment or the logger's
  // configuration is touched.
  if (mkdtemp(directory.data()) == nullptr) throw std::runtime_error("cannot create a directory for the tour's log");
  // The last argument overwrites a value inherited from the environment, so the records land in
  // this run's directory.
  setenv("VALDRA_TOUR_LOG_DIR", directory.c_str(), 1);
  const std::filesystem::path config = std::filesystem::path(VALDRA_EXAMPLES_DIR) / "config" / "tour-logging.xml";
  std::cout << "Configuration: " << config.string() << "\n";
  ValdraLogger::SetConfigFile(config);

  Orders::OrderDesk desk;
  desk.Accept(42);
  desk.CheckStock(7);
  desk.Reject(43);
  ValdraLogger::WriteLog("ValdraTour.Audit", "nightly audit started", LogLevel::Debug);
  ValdraLogger::WriteLog("ValdraTour.Audit", "not written: level OFF", LogLevel::OFF);

  const std::filesystem::path logFile = std::filesystem::path(directory) / "valdra-tour.log";
  std::cout << "Records went to: " << logFile.string() << "\n";
  std::ifstream in(logFile);
  // If the file could not be opened, the loop ends at once and prints no lines, without an error.
  for (std::string line; std::getline(in, line);) std::cout << "  | " << line << "\n";
}

}  // namespace ValdraTour
