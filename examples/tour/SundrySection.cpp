/*
 * Prints five facts about the machine, one line each, by handing a lambda for each fact to one
 * printing helper. The lookup runs inside the helper's try block, so one that throws a standard
 * exception spoils its own line and the next ones still run.
 */
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "TourSections.h"
#include "valdra/sundry/ComputerHelper.h"

namespace ValdraTour {

using Valdra::Common::Toolkit::Sundry::ComputerHelper;

namespace {

// Prints one fact; a fact the machine cannot tell prints its error instead.
void PrintFact(const char* label, const std::function<std::optional<std::string>()>& fact) {
  std::cout << label << ": ";
  try {
    const std::optional<std::string> value = fact();
    // An absent value prints as (null) and an empty string as (none), so the two stay apart.
    std::cout << (value ? (value->empty() ? "(none)" : *value) : "(null)") << "\n";
  } catch (const std::exception& error) {
    std::cout << "error: " << error.what() << "\n";
  }
}

}  // namespace

void SundrySection() {
  std::cout << "== Machine identity\n";
  PrintFact("Computer name", [] { return ComputerHelper::GetComputerName(); });
  PrintFact("IP address", [] { return ComputerHelper::GetIPAddress(); });
  PrintFact("MAC address", [] { return ComputerHelper::GetMACAddress(); });
  PrintFact("Disk serial", [] { return ComputerHelper::GetDiskSequenceID(); });
  PrintFact("Processor ID", [] { return ComputerHelper::GetCPUSequenceID(); });
}

}  // namespace ValdraTour
