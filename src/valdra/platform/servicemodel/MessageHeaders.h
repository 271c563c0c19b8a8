// MessageHeaders: the addressing headers of a message that the toolkit uses.
//
// Only the action is kept. Reading a message ignores every other header
// (a:To, a:MessageID, a:RelatesTo and any application header).
#pragma once

#include <string>

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class MessageHeaders {
 public:
  MessageHeaders() = default;
  explicit MessageHeaders(std::string action) : action_(std::move(action)) {}

  // Action: the message's action URI; empty when it has none.
  const std::string& Action() const noexcept { return action_; }
  void SetAction(std::string action) { action_ = std::move(action); }

  friend bool operator==(const MessageHeaders&, const MessageHeaders&) = default;

 private:
  std::string action_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
