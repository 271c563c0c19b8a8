// The WCF section of the tour: runs the fault_service example, whose Get
// operation fails, and shows the typed fault message the client receives
// (standard output) and the error handler's log record (standard error);
// then serves the shop on an ephemeral loopback port and calls Get(7) once
// with a small HTTP request of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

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

// ReadListeningLine: the address from fault_service's "listening on ..."
// line on `fd`, waiting at most 10 s; empty when none came.
std::string ReadListeningLine(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline && text.find('\n') == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 200) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  const std::string prefix = "listening on ";
  const auto line = text.find(prefix);
  if (line == std::string::npos) return {};
  return text.substr(line + prefix.size(), text.find('\n', line) - line - prefix.size());
}

// CallGet7: POSTs the SOAP 1.1 request of Get(7) to 127.0.0.1:port and
// returns the whole HTTP reply (the connection closes after it).
std::string CallGet7(int port) {
  const std::string body =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<Get xmlns=\"http://tempuri.org/\"><id>7</id></Get></s:Body></s:Envelope>";
  const std::string request = "POST /shop HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                              "SOAPAction: \"http://tempuri.org/IShopService/Get\"\r\nConnection: close\r\n"
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval limit{10, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::string reply;
  if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      write(socket, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(socket, chunk, sizeof chunk)) > 0) reply.append(chunk, static_cast<std::size_t>(got));
  }
  close(socket);
  return reply;
}

void ServeAndCallOnce(const std::filesystem::path& program) {
  std::cout << "fault_service --serve http://127.0.0.1:0/shop, then one call of Get(7):\n" << std::flush;
  int output[2];
  if (pipe(output) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  const std::string path = program.string();
  char* const argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--serve"),
                        const_cast<char*>("http://127.0.0.1:0/shop"), nullptr};
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (error != 0) {
    std::cout << "could not start fault_service: " << std::strerror(error) << "\n";
    close(output[0]);
    return;
  }
  // The pipe stays open until the child has gone: its last line ("stopping
  // on SIGTERM") must not meet a closed pipe.
  const std::string address = ReadListeningLine(output[0]);
  if (address.empty()) {
    std::cout << "fault_service did not start listening.\n";
  } else {
    std::cout << "listening on " << address << "\n";
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    const std::string reply = CallGet7(port);
    std::cout << (reply.empty() ? "no reply" : reply.substr(0, reply.find("\r\n"))) << "\n";
    const auto body = reply.find("\r\n\r\n");
    if (body != std::string::npos) std::cout << reply.substr(body + 4) << "\n";
  }
  kill(child, SIGTERM);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  close(output[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::cout << "fault_service did not stop cleanly.\n";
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
  ServeAndCallOnce(program);
}

}  // namespace ValdraTour
