#include "valdra/platform/servicemodel/OperationContext.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

namespace {
thread_local const OperationContext* current = nullptr;
}  // namespace

const OperationContext* OperationContext::Current() noexcept { return current; }

OperationContext::Scope::Scope(const OperationContext& context) noexcept : previous_(current) { current = &context; }

OperationContext::Scope::~Scope() { current = previous_; }

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
