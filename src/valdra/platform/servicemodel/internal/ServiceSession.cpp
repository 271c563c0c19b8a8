#include "valdra/platform/servicemodel/internal/ServiceSession.h"

#include <exception>
#include <optional>
#include <utility>

#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/ServiceHostBase.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

using Channels::Message;

ServiceSession::ServiceSession(const ServiceHostBase& host, const ServiceEndpoint& endpoint,
                               std::weak_ptr<Channels::IDuplexSessionChannel> session)
    : host_(host), endpoint_(endpoint), session_(std::move(session)) {}

ServiceSession::~ServiceSession() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
  if (worker_.joinable()) {
    // The last reference may go on the worker itself (the transport let go
    // while a call was being served): it cannot join itself.
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      worker_.join();
    }
  }
}

void ServiceSession::OnMessage(Channels::IDuplexSessionChannel&, Message message) {
  const std::lock_guard lock(mutex_);
  if (closed_) return;
  pending_.push_back(std::move(message));
  if (!worker_.joinable()) worker_ = std::thread([this] { Serve(); });
  ready_.notify_one();
}

void ServiceSession::OnClosed(Channels::IDuplexSessionChannel&, std::exception_ptr) noexcept {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();  // no one is left to answer
  }
  ready_.notify_all();
}

void ServiceSession::Serve() {
  for (;;) {
    std::optional<Message> request;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return closed_ || !pending_.empty(); });
      if (closed_) return;
      request.emplace(std::move(pending_.front()));
      pending_.pop_front();
    }
    const auto session = session_.lock();
    if (!session) return;
    const OperationContext context(session->RemoteAddress(), session->ClientCertificateSubject());
    const OperationContext::Scope scope(context);
    std::optional<Message> reply;
    try {
      reply.emplace(host_.DispatchMessage(endpoint_, *request));
    } catch (const std::exception&) {
      return;  // the host is closing: it takes no more calls
    }
    if (request->Headers().MessageId().empty()) continue;  // one-way
    try {
      session->Send(*reply);
    } catch (const std::exception&) {
      return;  // the session broke: the transport reports it and closes it
    }
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
