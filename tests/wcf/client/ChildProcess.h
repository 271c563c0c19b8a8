// ChildProcess: a program the test starts, with its standard input and
// output on pipes: the test waits for a line it prints (bounded in time),
// and stops it by closing its input, then SIGTERM, then SIGKILL (Stop). The
// destructor stops it, also when the test failed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ClientTests {

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (rc != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start " + argv[0]);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // WaitForLine: true once the program printed a line equal to `line`
  // within `limit`; false when it ended or the time ran out.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string pending;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{output_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::string got = pending.substr(0, end);
        if (!got.empty() && got.back() == '\r') got.pop_back();
        if (got == line) return true;
      }
    }
  }

  // Finish: everything the program still prints, and its exit code (-1
  // when it did not end by itself within `limit`, and was killed).
  struct Result {
    int exitCode;
    std::string output;
  };
  Result Finish(std::chrono::milliseconds limit) {
    if (input_ >= 0) close(input_), input_ = -1;
    Result result{-1, {}};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{output_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return result;
  }

  // Stop: closes its input (which ends a program that waits for it), then
  // asks it to terminate, then kills it, a second apart.
  void Stop() noexcept {
    if (input_ >= 0) close(input_), input_ = -1;
    if (pid_ > 0) {
      int status;
      for (int signal : {0, SIGTERM, SIGKILL}) {
        if (signal != 0) kill(pid_, signal);
        bool ended = false;
        for (int i = 0; i < 50 && !ended; ++i) {
          ended = waitpid(pid_, &status, WNOHANG) == pid_;
          if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ended) break;
      }
      pid_ = -1;
    }
    if (output_ >= 0) close(output_), output_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

}  // namespace ClientTests
