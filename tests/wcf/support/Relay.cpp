/*
 * Runs both ends of a duplex conversation: a service that records what it is sent and calls its
 * caller back, and a client that answers those callbacks. Each object guards its records with one
 * mutex and signals changes through one condition variable, so a test thread can wait for work
 * done on other threads. Operations write under the lock, and accessors return copies taken under
 * it. The service's outgoing calls are made without holding the lock. The declarations at the end
 * attach contracts, fault mappings and concurrency modes to the types.
 */
#include "wcf/support/Relay.h"

#include <chrono>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/OperationContext.h"
#include "valdra/platform/servicemodel/OperationContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceBehaviorAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"

namespace Relay {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

void RelayService::Post(int value) {
  // Thrown before the lock is taken, so a negative value is neither recorded nor signalled to
  // waiters.
  if (value < 0) throw RelayError("posted " + std::to_string(value));
  const std::lock_guard lock(mutex_);
  posted_.push_back(value);
  // Hold and WaitForPosted wait on the same condition variable for different things, so all
  // waiters must wake and test their own condition.
  changed_.notify_all();
}

// The mutex is taken only in the handlers, after the callback has ended, so other operations can
// record meanwhile. With 4 the client answers 8; with -3 its RelayError comes back as a
// RelayFault, which is kept and answered with -1.
int RelayService::CallBack(int value) {
  auto callback = OperationContext::Current()->GetCallbackChannel<IRelayCallback>();
  try {
    return callback->Call(&IRelayCallback::Twice, value);
  } catch (const FaultException<RelayFault>& fault) {
    const std::lock_guard lock(mutex_);
    faults_.push_back(fault.Detail());
    return -1;
  } catch (const Exception& error) {
    {
      // The inner block releases the mutex before the exception leaves the method.
      const std::lock_guard lock(mutex_);
      errors_.push_back(error.GetType().FullName() + ": " + error.Message());
    }
    // A bare throw passes on the same exception object with its dynamic type intact.
    throw;
  }
}

void RelayService::NoticeBack(int value) {
  OperationContext::Current()->GetCallbackChannel<IRelayCallback>()->Call(&IRelayCallback::Notice, value);
}

// With two calls of Hold(2), the first counts 1 and waits; the second raises the peak to 2, wakes
// the first, and both return 2. A lone call times out and returns 1, so the result tells whether
// the calls overlapped.
int RelayService::Hold(int peers) {
  std::unique_lock lock(mutex_);
  ++inside_;
  mostInside_ = std::max(mostInside_, inside_);
  changed_.notify_all();
  // Waiting gives up the mutex, which lets further calls enter. The test uses the peak rather than
  // inside_, because a peer that leaves early lowers inside_ before a slower one wakes. The peak
  // never falls, so later calls asking for no more than it return at once.
  changed_.wait_for(lock, std::chrono::seconds(5), [&] { return released_ || mostInside_ >= peers; });
  --inside_;
  return mostInside_;
}

void RelayService::Keep() {
  auto callback = OperationContext::Current()->GetCallbackChannel<IRelayCallback>();
  const std::lock_guard lock(mutex_);
  // A later Keep replaces the channel kept before.
  kept_ = std::move(callback);
}

int RelayService::Check(int value) {
  // Zero and negative multiples are refused too: 0 and -10 both leave remainder 0, while 7 is
  // returned.
  if (value % 10 == 0) {
    RelayFault detail(RelayError("refused " + std::to_string(value)));
    throw FaultException<RelayFault>(std::move(detail), "refused " + std::to_string(value));
  }
  return value;
}

void RelayService::Release() {
  const std::lock_guard lock(mutex_);
  // Set under the mutex so that a Hold between testing its condition and going to sleep can't miss
  // the signal. Nothing resets the flag.
  released_ = true;
  changed_.notify_all();
}

std::vector<int> RelayService::Posted() const {
  const std::lock_guard lock(mutex_);
  return posted_;
}
std::vector<RelayFault> RelayService::Faults() const {
  const std::lock_guard lock(mutex_);
  return faults_;
}
std::vector<std::string> RelayService::Errors() const {
  const std::lock_guard lock(mutex_);
  return errors_;
}
// Null until Keep has run; afterwards the caller shares ownership of the channel.
std::shared_ptr<CallbackChannel> RelayService::Kept() const {
  const std::lock_guard lock(mutex_);
  return kept_;
}
bool RelayService::WaitForPosted(std::size_t count) const {
  std::unique_lock lock(mutex_);
  // Returns the condition's final value, so false means the time ran out with fewer than count
  // values.
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return posted_.size() >= count; });
}

int RelayClient::Twice(int value) {
  // The hook runs even for a negative value, before the throw. It is read without the mutex, so
  // set it before calls can arrive.
  if (onTwice_) onTwice_(value);
  if (value < 0) {
    throw RelayError("cannot double " + std::to_string(value),
                     std::make_shared<Exception>("the doubler is out of order"));
  }
  return 2 * value;
}

void RelayClient::Notice(int value) {
  const std::lock_guard lock(mutex_);
  notices_.push_back(value);
  changed_.notify_all();
}

std::vector<int> RelayClient::Notices() const {
  const std::lock_guard lock(mutex_);
  return notices_;
}

bool RelayClient::WaitForNotices(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return notices_.size() >= count; });
}

}  // namespace Relay

namespace {
using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Parameters;
using Platform::Reflection::Type;
using Platform::Serialization::DataContractAttribute;
using Platform::ServiceModel::ConcurrencyMode;
using Platform::ServiceModel::FaultContractAttribute;
using Platform::ServiceModel::OperationContractAttribute;
using Platform::ServiceModel::ServiceBehaviorAttribute;
using Platform::ServiceModel::ServiceContractAttribute;
}  // namespace

VALDRA_TYPE(Relay::RelayError, (Platform::Exception))

VALDRA_TYPE_DECLARATION(Relay::RelayFault, type) {
  // The registered constructor from an Exception matches the one RelayFault declares, and the
  // attribute ties the fault to RelayError.
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Relay::RelayError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Relay::IRelayCallback, type) {
  type.Interface()
      .Attribute(ServiceContractAttribute("urn:valdra:relay"))
      .Method("Twice", &Relay::IRelayCallback::Twice, Parameters("value"), FaultContractAttribute::Of<Relay::RelayFault>())
      .Method("Notice", &Relay::IRelayCallback::Notice, Parameters("value"), OperationContractAttribute::OneWay());
}
VALDRA_TYPE_DECLARATION(Relay::IRelay, type) {
  // The callback contract is named here; it is what ties IRelayCallback to this service contract.
  type.Interface()
      .Attribute(ServiceContractAttribute("urn:valdra:relay").WithCallbackContract(Type::Of<Relay::IRelayCallback>()))
      .Method("Echo", &Relay::IRelay::Echo, Parameters("value"))
      .Method("Post", &Relay::IRelay::Post, Parameters("value"), OperationContractAttribute::OneWay())
      .Method("CallBack", &Relay::IRelay::CallBack, Parameters("value"))
      .Method("NoticeBack", &Relay::IRelay::NoticeBack, Parameters("value"))
      .Method("Hold", &Relay::IRelay::Hold, Parameters("peers"))
      .Method("Keep", &Relay::IRelay::Keep)
      .Method("Check", &Relay::IRelay::Check, Parameters("value"), FaultContractAttribute::Of<Relay::RelayFault>());
}
VALDRA_TYPE_DECLARATION(Relay::RelayService, type) { type.Bases<Relay::IRelay>(); }
// The two subclasses add no code; they differ from RelayService only in the concurrency mode
// declared here.
VALDRA_TYPE_DECLARATION(Relay::ReentrantRelayService, type) {
  type.Bases<Relay::RelayService>().Attribute(ServiceBehaviorAttribute(ConcurrencyMode::Reentrant));
}
VALDRA_TYPE_DECLARATION(Relay::MultipleRelayService, type) {
  type.Bases<Relay::RelayService>().Attribute(ServiceBehaviorAttribute(ConcurrencyMode::Multiple));
}
VALDRA_TYPE_DECLARATION(Relay::RelayClient, type) {
  type.Bases<Relay::IRelayCallback>().Attribute(WCF::WCFCallbackErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
