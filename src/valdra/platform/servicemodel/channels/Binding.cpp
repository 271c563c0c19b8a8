/*
 * Holds the settings that channels and listeners read from a binding, and guards the ones that
 * must be positive. The constructors fix the name, version, encoder and security mode, and the
 * setters pass sizes, counts and timeouts through one check before storing them.
 */
#include "valdra/platform/servicemodel/channels/Binding.h"

#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

namespace {

// Works for counts and durations alike, since T{} is zero for both; a rejected value leaves the
// setting unchanged because the throw precedes the assignment.
template <class T>
T Positive(T value, const char* paramName) {
  if (value <= T{}) throw ArgumentOutOfRangeException(paramName, "The value must be greater than zero.");
  return value;
}

}  // namespace

Binding::Binding(std::string name, const Channels::MessageVersion& version, BasicHttpSecurityMode mode,
                 MessageEncoding encoding)
    : name_(std::move(name)), version_(version), encoder_(MessageEncoder::Create(encoding, version)) {
  security_.Mode = mode;
}

// The delegated constructor runs first with the default http and https schemes, which are then
// replaced.
Binding::Binding(std::string name, const Channels::MessageVersion& version, BasicHttpSecurityMode mode,
                 MessageEncoding encoding, std::string_view plainScheme, std::string_view secureScheme)
    : Binding(std::move(name), version, mode, encoding) {
  plainScheme_ = plainScheme;
  secureScheme_ = secureScheme;
}

Binding::~Binding() = default;

// Follows the current mode, so changing Security().Mode after construction also changes the scheme
// that addresses must use.
std::string_view Binding::Scheme() const noexcept {
  return security_.Mode == BasicHttpSecurityMode::Transport ? secureScheme_ : plainScheme_;
}

void Binding::SetMaxReceivedMessageSize(std::size_t bytes) { maxReceivedMessageSize_ = Positive(bytes, "bytes"); }
void Binding::SetMaxRequestHeaderSize(std::size_t bytes) { maxRequestHeaderSize_ = Positive(bytes, "bytes"); }
void Binding::SetMaxConnections(std::size_t connections) {
  maxConnections_ = Positive(connections, "connections");
}
void Binding::SetOpenTimeout(std::chrono::milliseconds timeout) { openTimeout_ = Positive(timeout, "timeout"); }
void Binding::SetCloseTimeout(std::chrono::milliseconds timeout) { closeTimeout_ = Positive(timeout, "timeout"); }
void Binding::SetSendTimeout(std::chrono::milliseconds timeout) { sendTimeout_ = Positive(timeout, "timeout"); }
void Binding::SetReceiveTimeout(std::chrono::milliseconds timeout) {
  receiveTimeout_ = Positive(timeout, "timeout");
}

void Binding::SetChannelInitializationTimeout(std::chrono::milliseconds timeout) {
  channelInitializationTimeout_ = Positive(timeout, "timeout");
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
