// IRequestChannel: the client side of request and reply, whatever carries
// it: HTTP (HttpRequestChannel) or a net.tcp session. ChannelFactory's
// calls travel on one.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <string>

#include "valdra/platform/servicemodel/channels/Binding.h"
#include "valdra/platform/servicemodel/channels/ITransportEventSink.h"
#include "valdra/platform/servicemodel/channels/Message.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT IRequestChannel {
 public:
  virtual ~IRequestChannel() = default;

  virtual const Binding& ChannelBinding() const noexcept = 0;
  virtual const std::string& Address() const noexcept = 0;

  // Request: sends `request` (its Headers().Action() names the operation)
  // and returns the reply, a fault message included. Thread-safe. The
  // errors are the transport's (see each channel).
  virtual Message Request(const Message& request) = 0;
  // SendOneWay: sends the message of a one-way operation and returns once
  // the transport took it; no reply is waited for. Thread-safe.
  virtual void SendOneWay(const Message& message) = 0;

  // SetEventSink: where the channel reports what it warns of; null drops it.
  virtual void SetEventSink(std::shared_ptr<ITransportEventSink> sink) = 0;
  // Close: closes the channel's connections; what a later call does is the
  // channel's (HTTP opens new ones).
  virtual void Close() noexcept = 0;

 protected:
  IRequestChannel() = default;
  IRequestChannel(const IRequestChannel&) = default;
  IRequestChannel& operator=(const IRequestChannel&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
