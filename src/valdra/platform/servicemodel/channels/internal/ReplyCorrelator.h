// ReplyCorrelator: the requests of a session that wait for their replies,
// by message id. A session's reader hands it every reply (a message with
// a:RelatesTo); the caller waits on the future it got when it sent.
//
//   auto reply = correlator.Expect(request.Headers().MessageId());
//   session.Send(request);
//   if (reply.wait_for(timeout) != std::future_status::ready) correlator.Forget(id);  // timed out
//   Message message = reply.get();       // or the error that ended the session
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>

#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class ReplyCorrelator {
 public:
  // Expect: a future for the reply to the request `messageId`. Once the
  // session failed (FailAll), the future holds that error at once.
  // ArgumentException for an empty id or one already waiting.
  std::future<Message> Expect(const std::string& messageId);
  // Complete: hands `reply` to the request it relates to; false when none
  // waits for it (a late reply after a timeout, or a stray one).
  bool Complete(Message reply);
  // CompleteOldest: hands `reply` to the request that waits longest; false
  // when none waits. For a peer that sends a fault without a:RelatesTo
  // (Mono's service does): a session's calls are answered in order.
  bool CompleteOldest(Message reply);
  // Forget: stops waiting for `messageId` (a call that timed out).
  void Forget(const std::string& messageId) noexcept;
  // FailAll: every waiting request, and every later one, fails with `error`.
  void FailAll(std::exception_ptr error) noexcept;
  // Pending: the requests waiting now.
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  struct Waiting {
    std::promise<Message> promise;
    std::uint64_t order;  // when it began to wait
  };
  std::unordered_map<std::string, Waiting> waiting_;
  std::uint64_t next_ = 0;
  std::exception_ptr failure_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
