// ListenerProcess: an HttpListener in a process of its own, for the tests
// that start it under a low descriptor limit (RLIMIT_NOFILE, set by the
// test before exec).
//
//   ListenerProcess LOG_CONFIG [MAX_CONNECTIONS]
//
// Configures the log from LOG_CONFIG (records on standard output), serves
// an echo at http://127.0.0.1:0/shop and prints "port N". On the line
// "exhaust" on standard input it opens /dev/null until no descriptor is
// left, as another part of the process might, and prints "exhausted". It
// closes the listener and exits when standard input closes.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <iostream>
#include <vector>

#include "valdra/log/ValdraLogger.h"
#include "valdra/platform/servicemodel/LoggingTransportEventSink.h"
#include "valdra/platform/servicemodel/channels/http/BasicHttpBinding.h"
#include "valdra/platform/servicemodel/channels/http/HttpListener.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Log::ValdraLogger::SetConfigFile(argv[1]);
  BasicHttpBinding binding;
  binding.SetReceiveTimeout(std::chrono::seconds(60));
  if (argc > 2) binding.SetMaxConnections(std::stoul(argv[2]));
  HttpListener listener(
      "http://127.0.0.1:0/shop", binding,
      [](const HttpListenerRequest& request) { HttpListenerResponse reply;
        reply.ContentType = "text/plain";
        reply.Body = request.Body;
        return reply; }, 2);
  // The listener's warnings go to the log, as a host's do.
  listener.SetEventSink(Valdra::Common::Toolkit::Platform::ServiceModel::LoggingTransportEventSink::Instance());
  listener.Open();
  std::cout << "port " << listener.Port() << std::endl;
  std::vector<int> taken;
  for (std::string command; std::getline(std::cin, command);) {
    if (command != "exhaust") continue;
    for (int fd; taken.size() < 100000 && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    std::cout << "exhausted" << std::endl;
  }
  for (const int fd : taken) ::close(fd);
  listener.Close(std::chrono::seconds(2));
  return 0;
}
