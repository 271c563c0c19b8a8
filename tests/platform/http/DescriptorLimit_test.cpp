// A listener under a low descriptor limit: the listener runs in a process
// of its own (ListenerProcess) started with RLIMIT_NOFILE at 64, so that
// idle connections would exhaust its descriptors long before MaxConnections
// (1,024). Every caller must get an answer (200 or 503), none be left
// hanging in the listen backlog; the log says what limit applies.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/http/RawHttpConnection.h"

namespace {

using namespace std::chrono_literals;
using HttpTests::Post;
using HttpTests::RawHttpConnection;

constexpr rlim_t ChildDescriptors = 64;

#if defined(__has_feature)
#define UNDER_CLANG_SANITIZER (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#else
#define UNDER_CLANG_SANITIZER 0
#endif

// ListenerChild: ListenerProcess with RLIMIT_NOFILE lowered before exec; its
// standard output is read line by line, lines are sent to its standard
// input, and closing that ends it (killed if it does not end within 5 s).
class ListenerChild {
 public:
  explicit ListenerChild(const char* maxConnections = nullptr) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    const char* const argv[] = {VALDRA_LISTENER_PROCESS, VALDRA_LISTENER_PROCESS_LOG, maxConnections, nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and exec.
      ::dup2(input[0], STDIN_FILENO);
      ::dup2(output[1], STDOUT_FILENO);
      const rlimit limit{ChildDescriptors, ChildDescriptors};
      ::setrlimit(RLIMIT_NOFILE, &limit);
      ::execv(argv[0], const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
  }

  ~ListenerChild() {
    if (toChild_ >= 0) ::close(toChild_);
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 250 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    if (fromChild_ >= 0) ::close(fromChild_);
  }
  ListenerChild(const ListenerChild&) = delete;
  ListenerChild& operator=(const ListenerChild&) = delete;

  // ReadLineWith: lines of the child's output until one contains `text`
  // (returned), or none within 10 s. Every line read is kept in Output().
  std::optional<std::string> ReadLineWith(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        output_ += line + "\n";
        if (line.find(text) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (fromChild_ < 0 || left <= 0ms) return std::nullopt;
      pollfd ready{fromChild_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  const std::string& Output() const { return output_; }

  void Send(const std::string& line) {
    const std::string text = line + "\n";
    if (toChild_ >= 0) (void)!::write(toChild_, text.data(), text.size());
  }

  std::uint16_t Port() {
    const auto line = ReadLineWith("port ");
    return line ? static_cast<std::uint16_t>(std::stoi(line->substr(line->find("port ") + 5))) : 0;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
  std::string output_;
};

// Answer: the status a new caller gets for a request: 0 for none in 5 s.
unsigned Answer(RawHttpConnection& client) {
  client.Send(Post("/shop", "hello"));
  const auto reply = client.ReadResponse(5s);
  return reply ? reply->result_int() : 0;
}

TEST(DescriptorLimit, TheConnectionLimitIsLoweredToFitRlimitNofileAndSaidSoInTheLog) {
  ListenerChild child;
  const std::uint16_t port = child.Port();
  ASSERT_NE(port, 0) << child.Output();
  const std::regex said("at most ([0-9]+) connections rather than MaxConnections 1024: the process may open 64 "
                        "descriptors \\(RLIMIT_NOFILE\\), [0-9]+ are open and 32 are kept");
  std::smatch limit;
  const bool logged = std::regex_search(child.Output(), limit, said);
  // Connections beyond the descriptor limit: each must be answered.
  std::vector<std::unique_ptr<RawHttpConnection>> clients;
  std::size_t served = 0;
  std::size_t refused = 0;
  for (rlim_t i = 0; i < ChildDescriptors + 8; ++i) {
    clients.push_back(std::make_unique<RawHttpConnection>(port));
    const unsigned status = Answer(*clients.back());
    ASSERT_NE(status, 0u) << "connection " << i << " was left hanging";
    if (status == 200) {
      EXPECT_EQ(refused, 0u) << "served after a refusal";
      ++served;
    } else {
      EXPECT_EQ(status, 503u);
      ++refused;
    }
  }
  ASSERT_TRUE(logged) << child.Output();
  EXPECT_EQ(served, std::stoul(limit[1].str()));
  EXPECT_GT(refused, 0u);
}

TEST(DescriptorLimit, WithNoDescriptorLeftTheReserveOneStillRefusesEachCaller) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || UNDER_CLANG_SANITIZER
  // The sanitizers' vptr check reads memory through a pipe, which a process
  // without a free descriptor cannot open: it reports a false error and
  // ends the listener process, at whichever type it meets first.
  GTEST_SKIP() << "a process out of descriptors cannot run under the sanitizers";
#endif
  ListenerChild child("1");
  const std::uint16_t port = child.Port();
  ASSERT_NE(port, 0) << child.Output();
  // One connection served, so that one more is refused by MaxConnections
  // whenever a descriptor is free again.
  RawHttpConnection served(port);
  ASSERT_EQ(Answer(served), 200u);
  RawHttpConnection over(port);
  ASSERT_EQ(Answer(over), 503u);
  // The listener closes a refused connection after its answer: exhausted
  // before that close, the process would find that descriptor free again,
  // and every caller below would be refused by MaxConnections instead.
  ASSERT_TRUE(over.ClosedByPeer());
  child.Send("exhaust");
  ASSERT_TRUE(child.ReadLineWith("exhausted")) << child.Output();
  // Each caller is answered: refused, or served when a refusal has just
  // freed a descriptor.
  std::size_t refused = 0;
  for (int i = 0; i < 8; ++i) {
    RawHttpConnection client(port);
    const unsigned status = Answer(client);
    ASSERT_TRUE(status == 503u || status == 200u) << "caller " << i << " got " << status;
    if (status == 503u) ++refused;
  }
  EXPECT_GT(refused, 0u);
  EXPECT_TRUE(child.ReadLineWith("refused: the process has no descriptor free")) << child.Output();
  served.Close();
}

}  // namespace
