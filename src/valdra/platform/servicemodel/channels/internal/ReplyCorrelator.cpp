/*
 * Matches replies to waiting requests through a map of promises keyed by message id. Expect
 * registers a promise and hands out its future; completing, forgetting or failing a request takes
 * its entry out of the map, so no promise is fulfilled twice. The mutex guards the map, the order
 * counter and the stored failure.
 */
#include "valdra/platform/servicemodel/channels/internal/ReplyCorrelator.h"

#include <utility>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

std::future<Message> ReplyCorrelator::Expect(const std::string& messageId) {
  if (messageId.empty()) throw ArgumentException("A request that waits for a reply needs a message id.", "messageId");
  std::promise<Message> promise;
  std::future<Message> future = promise.get_future();
  const std::lock_guard lock(mutex_);
  // The failure is checked under the same lock that adds the entry; otherwise a request could slip
  // in just after FailAll emptied the map and wait for nothing.
  if (failure_) {
    promise.set_exception(failure_);
    return future;
  }
  if (!waiting_.emplace(messageId, Waiting{std::move(promise), next_++}).second) {
    throw ArgumentException("A request with the message id '" + messageId + "' is waiting already.", "messageId");
  }
  return future;
}

bool ReplyCorrelator::Complete(Message reply) {
  std::promise<Message> promise;
  {
    const std::lock_guard lock(mutex_);
    const auto found = waiting_.find(reply.Headers().RelatesTo());
    if (found == waiting_.end()) return false;
    promise = std::move(found->second.promise);
    waiting_.erase(found);
  }
  // The promise is fulfilled after the lock is released, so a caller it wakes can use the
  // correlator at once.
  promise.set_value(std::move(reply));
  return true;
}

bool ReplyCorrelator::CompleteOldest(Message reply) {
  std::promise<Message> promise;
  {
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) return false;
    auto oldest = waiting_.begin();
    // The map has no order of its own, so the smallest order number is searched for, in time
    // linear in the waiting requests.
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->second.order < oldest->second.order) oldest = it;
    }
    promise = std::move(oldest->second.promise);
    waiting_.erase(oldest);
  }
  promise.set_value(std::move(reply));
  return true;
}

void ReplyCorrelator::Forget(const std::string& messageId) noexcept {
  const std::lock_guard lock(mutex_);
  // Erasing destroys the promise, so a future still held for it becomes ready with a
  // broken_promise error.
  waiting_.erase(messageId);
}

void ReplyCorrelator::FailAll(std::exception_ptr error) noexcept {
  std::unordered_map<std::string, Waiting> failed;
  {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = error;
    failed.swap(waiting_);
  }
  for (auto& [id, waiting] : failed) waiting.promise.set_exception(error);
}

std::size_t ReplyCorrelator::Pending() const {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
