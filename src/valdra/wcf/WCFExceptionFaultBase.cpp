#include "valdra/wcf/WCFExceptionFaultBase.h"

#include <atomic>

#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/internal/LinkRelease.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"

namespace Valdra::Common::Toolkit::WCF {

using Platform::Serialization::DataContractAttribute;
using Platform::Serialization::DataMemberAttribute;

namespace {
// A lone value that orders nothing else: relaxed loads and stores suffice.
std::atomic<int> maxInnerRecords{WCFExceptionFaultBase::DefaultMaxInnerRecords};
}  // namespace

int WCFExceptionFaultBase::MaxInnerRecords() noexcept { return maxInnerRecords.load(std::memory_order_relaxed); }

void WCFExceptionFaultBase::SetMaxInnerRecords(int records) {
  if (records < 0) throw Platform::ArgumentOutOfRangeException("records", "The cap on inner records cannot be negative.");
  maxInnerRecords.store(records, std::memory_order_relaxed);
}

WCFExceptionFaultBase::WCFExceptionFaultBase() = default;

WCFExceptionFaultBase::WCFExceptionFaultBase(const Platform::Exception& error) { CopyFromException(error); }

// A chain of inner records of any length is destroyed in a loop.
WCFExceptionFaultBase::~WCFExceptionFaultBase() {
  Platform::internal::LinkRelease<WCFExceptionFaultBase>::Release(innerException_);
}

void WCFExceptionFaultBase::CopyFromException(const Platform::Exception& error) {
  // The chain is walked iteratively, so a long chain cannot exhaust the
  // stack; each inner record is made with the parameterless constructor
  // and then filled from its exception. The walk stops at the depth the
  // peers' readers accept (see DefaultMaxInnerRecords), read once so that
  // a concurrent SetMaxInnerRecords cannot change it mid-walk.
  const int maxRecords = MaxInnerRecords();
  WCFExceptionFaultBase* record = this;
  const Platform::Exception* current = &error;
  for (int records = 0;; ++records) {
    record->message_ = current->Message();
    record->stackTrace_ = current->StackTrace();
    record->helpLink_ = current->HelpLink();
    record->type_ = current->GetType().FullName();
    const Platform::Exception* inner = current->InnerException().get();
    if (inner == nullptr || records == maxRecords) {
      record->innerException_ = nullptr;
      break;
    }
    auto innerRecord = std::make_shared<WCFExceptionFaultBase>();
    record->innerException_ = innerRecord;
    record = innerRecord.get();
    current = inner;
  }
}

void WCFExceptionFaultBase::DeclareType(Platform::Reflection::TypeDeclaration<WCFExceptionFaultBase>& type) {
  type.Attribute(DataContractAttribute())
      .Property("HelpLink", &WCFExceptionFaultBase::HelpLink, &WCFExceptionFaultBase::SetHelpLink,
                DataMemberAttribute())
      .Property("InnerException", &WCFExceptionFaultBase::InnerException, &WCFExceptionFaultBase::SetInnerException,
                DataMemberAttribute())
      .Property("Message", &WCFExceptionFaultBase::Message, &WCFExceptionFaultBase::SetMessage, DataMemberAttribute())
      .Property("StackTrace", &WCFExceptionFaultBase::StackTrace, &WCFExceptionFaultBase::SetStackTrace,
                DataMemberAttribute())
      .Property("Type", &WCFExceptionFaultBase::Type, &WCFExceptionFaultBase::SetType, DataMemberAttribute())
      .Constructor<const Platform::Exception&>();
}

}  // namespace Valdra::Common::Toolkit::WCF

VALDRA_REGISTER_TYPE(Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase);
