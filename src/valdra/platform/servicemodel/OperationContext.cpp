/*
 * Tracks the call being served on each thread and hands out its callback sender once the contract
 * is checked.
 */
#include "valdra/platform/servicemodel/OperationContext.h"

#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/servicemodel/internal/CallbackSender.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace {
// Not owned: the context must outlive the Scope that set it.
thread_local const OperationContext* current = nullptr;
}  // namespace

const OperationContext* OperationContext::Current() noexcept { return current; }

std::shared_ptr<internal::CallbackSender> OperationContext::CallbacksFor(const Reflection::Type& callbackContract) const {
  if (!callbacks_) {
    throw InvalidOperationException("The call of " + remoteAddress_ +
                                    " came on no session of a duplex contract, so it has no callback channel.");
  }
  // Descriptors are compared by address, not by name, so the caller must pass the very Type object
  // the sender holds.
  if (&callbacks_->CallbackContract() != &callbackContract) {
    throw InvalidOperationException("The callback contract of the endpoint is '" +
                                    callbacks_->CallbackContract().FullName() + "', not '" + callbackContract.FullName() +
                                    "'.");
  }
  return callbacks_;
}

// previous_ is saved before `current` is overwritten. With A then B in scope, leaving B restores
// A, and leaving A restores null; scopes must therefore end in reverse order on their own thread.
OperationContext::Scope::Scope(const OperationContext& context) noexcept : previous_(current) { current = &context; }

OperationContext::Scope::~Scope() { current = previous_; }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
