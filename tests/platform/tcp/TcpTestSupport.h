// TcpTestSupport: what the net.tcp tests share: a receiver of their own
// that records what a session hands it (and can echo each message back),
// a sink that records the transport's events, and the Shop's Get request
// as a message. Public API only (RawFramingClient.h has the raw client).
#pragma once


#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>


#include "valdra/platform/servicemodel/channels/IDuplexSessionChannel.h"
#include "valdra/platform/servicemodel/channels/IDuplexSessionReceiver.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace TcpTests {

namespace Channels = Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Channels::Message;

// GetRequest: the Shop's Get(id), with a MessageID when `messageId` is set.
inline Message GetRequest(int id, const std::string& messageId = "urn:uuid:00000000-0000-4000-8000-000000000001",
                          const std::string& to = "net.tcp://127.0.0.1/shop") {
  std::string xml =
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>"
      "<a:Action s:mustUnderstand=\"1\">http://tempuri.org/IShopService/Get</a:Action>";
  if (!messageId.empty()) xml += "<a:MessageID>" + messageId + "</a:MessageID>";
  xml += "<a:To s:mustUnderstand=\"1\">" + to + "</a:To></s:Header><s:Body><Get xmlns=\"http://tempuri.org/\"><id>" +
         std::to_string(id) + "</id></Get></s:Body></s:Envelope>";
  return Message::ReadFrom(xml);
}

// BlobMessage: a one-way message whose body holds `size` octets of text.
inline Message BlobMessage(std::size_t size) {
  return Message::ReadFrom(
      "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
      "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header><a:Action>urn:blob</a:Action></s:Header>"
      "<s:Body><Blob xmlns=\"urn:blob\">" + std::string(size, 'x') + "</Blob></s:Body></s:Envelope>");
}

// Await: waits for `ready` under `lock` for at most `timeout`.
template <class Predicate>
bool Await(std::condition_variable& signal, std::unique_lock<std::mutex>& lock, Predicate ready,
           std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return signal.wait_for(lock, timeout, ready);
}

// RecordingReceiver: keeps every message and the end of the session; with
// `echo`, sends each message straight back on the session (from the
// transport's thread, which Send allows without waiting).
class RecordingReceiver : public Channels::IDuplexSessionReceiver {
 public:
  explicit RecordingReceiver(std::weak_ptr<Channels::IDuplexSessionChannel> session = {}, bool echo = false)
      : session_(std::move(session)), echo_(echo) {}

  void OnMessage(Channels::IDuplexSessionChannel& session, Message message) override {
    if (echo_) session.Send(message);
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }
  void OnClosed(Channels::IDuplexSessionChannel&, std::exception_ptr error) noexcept override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ++closedCalls_;
    error_ = error;
    changed_.notify_all();
  }

  bool WaitForMessages(std::size_t count) {
    std::unique_lock lock(mutex_);
    return Await(changed_, lock, [&] { return messages_.size() >= count; });
  }
  bool WaitForClose() {
    std::unique_lock lock(mutex_);
    return Await(changed_, lock, [&] { return closed_; });
  }
  std::vector<Message> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::exception_ptr Error() {
    std::lock_guard lock(mutex_);
    return error_;
  }
  int ClosedCalls() {
    std::lock_guard lock(mutex_);
    return closedCalls_;
  }
  // ErrorText: what() of the error OnClosed got, "" for none.
  std::string ErrorText() {
    const auto error = Error();
    if (!error) return "";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    }
  }

 private:
  std::weak_ptr<Channels::IDuplexSessionChannel> session_;
  bool echo_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Message> messages_;
  bool closed_ = false;
  int closedCalls_ = 0;
  std::exception_ptr error_;
};

// RecordingSink: the transport's events.
class RecordingSink : public Channels::ITransportEventSink {
 public:
  struct Event {
    Channels::TransportEventLevel level;
    std::string source, message;
  };
  void Report(Channels::TransportEventLevel level, std::string_view source, const std::string& message,
              const std::exception*) override {
    std::lock_guard lock(mutex_);
    events_.push_back({level, std::string(source), message});
    changed_.notify_all();
  }
  // WaitFor: the first event whose message holds `text`.
  std::optional<Event> WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    std::optional<Event> found;
    Await(
        changed_, lock,
        [&] {
          for (const auto& event : events_) {
            if (event.message.find(text) != std::string::npos) {
              found = event;
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }
  std::vector<Event> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

}  // namespace TcpTests
