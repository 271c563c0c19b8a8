// The WCF section of the tour: runs the fault_service example, whose Get
// operation fails, and shows the typed fault message the client receives
// (standard output) and the error handler's log record (standard error).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "TourSections.h"

extern char** environ;

namespace ValdraTour {
namespace {

// fault_service stands beside valdra-tour once installed, and in its own
// folder below it in the build tree.
std::filesystem::path FindFaultService() {
  const std::filesystem::path tour = std::filesystem::read_symlink("/proc/self/exe");
  for (const std::filesystem::path& candidate :
       {tour.parent_path() / "fault_service", tour.parent_path() / "fault_service" / "fault_service"}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace

void WcfSection() {
  std::cout << "\n== WCF fault handling ==\n";
  const std::filesystem::path program = FindFaultService();
  if (program.empty()) {
    std::cout << "fault_service was not found beside valdra-tour; build or install the examples.\n";
    return;
  }
  for (const char* version : {"soap11", "soap12"}) {
    std::cout << "fault_service --version " << version << " (the shop's Get(42) fails):\n" << std::flush;
    // Run without a shell: the path and arguments go to the program as they are.
    const std::string path = program.string();
    char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--version"), const_cast<char*>(version),
                          nullptr};
    pid_t child = 0;
    if (const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ); error != 0) {
      std::cout << "could not start fault_service: " << std::strerror(error) << "\n";
      return;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::cout << "\n";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::cout << "fault_service did not finish cleanly.\n";
  }
}

}  // namespace ValdraTour
