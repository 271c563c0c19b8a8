// FaultException: the exceptions that stand for SOAP faults.
//
//   FaultException<>         the base of every fault exception, typed or
//                            not: a fault with a reason, a code and an
//                            action, and no detail (.NET's FaultException);
//   FaultException<TDetail>  a typed fault carrying a detail object
//                            (.NET's FaultException<TDetail>).
//
// C++ cannot give a class and a class template one name, so the untyped
// fault is FaultException<> (FaultException<void>); its FullName is
// "Valdra.Common.Toolkit.Platform.ServiceModel.FaultException" and it is not
// a generic type, while every FaultException<TDetail> is, with the generic
// definition Type::OfGenericDefinition<FaultException>().
//
//   throw FaultException<Shop::NotFoundFault>(detail, "order 42 not found");
//   catch (const FaultException<>& fault) { fault.CreateMessageFault(); }
//
// A service operation may throw either; the service framework turns it into
// its fault message (CreateMessageFault, Action) when no error handler
// provides another one.
//
// The detail is written through DataContractTraits<TDetail>: a data
// contract (DataContractSerializer), an exception class (its serialised
// form) or a tree (DataContractElement). Activator can build every
// FaultException<TDetail> from (detail, reason text); the instance must be
// named somewhere in the program for MakeGenericType to find it, which
// FaultContractAttribute::Of<TDetail>() does.
#pragma once

#include <string>
#include <utility>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/servicemodel/CommunicationException.h"
#include "valdra/platform/servicemodel/FaultCode.h"
#include "valdra/platform/servicemodel/FaultReason.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

template <class TDetail = void>
class FaultException;

template <>
class VALDRA_TOOLKIT_EXPORT FaultException<void> : public CommunicationException {
 public:
  // A sender fault with `reason` (in "en-US") and no action.
  explicit FaultException(std::string reason, SourceLocation raisedAt = SourceLocation::Current());
  // A fault with every part given; an empty action means the message
  // version's default fault action.
  FaultException(FaultReason reason, FaultCode code, std::string action = {},
                 SourceLocation raisedAt = SourceLocation::Current());
  ~FaultException() override;

  FaultException(const FaultException&) = default;
  FaultException& operator=(const FaultException&) = default;
  FaultException(FaultException&&) noexcept = default;
  FaultException& operator=(FaultException&&) noexcept = default;

  const FaultReason& Reason() const noexcept { return reason_; }
  const FaultCode& Code() const noexcept { return code_; }
  // Action: the action of the fault message, or empty for the default.
  const std::string& Action() const noexcept { return action_; }

  // CreateMessageFault: the fault's code and reason, with the detail of a
  // typed fault. Runtime cost O(size of the detail).
  virtual Channels::MessageFault CreateMessageFault() const;

 private:
  FaultReason reason_;
  FaultCode code_;
  std::string action_;
};

template <class TDetail>
class FaultException : public FaultException<void> {
 public:
  static_assert(Serialization::WritableDataContract<TDetail>,
                "the detail must map onto a data-contract tree (DataContractTraits)");

  // A sender fault carrying `detail`, with `reason` as its reason text.
  FaultException(TDetail detail, std::string reason, SourceLocation raisedAt = SourceLocation::Current())
      : FaultException<void>(std::move(reason), raisedAt), detail_(std::move(detail)) {}
  // A fault with every part given.
  FaultException(TDetail detail, FaultReason reason, FaultCode code, std::string action = {},
                 SourceLocation raisedAt = SourceLocation::Current())
      : FaultException<void>(std::move(reason), std::move(code), std::move(action), raisedAt),
        detail_(std::move(detail)) {}

  // Detail: the detail object.
  const TDetail& Detail() const noexcept { return detail_; }

  Channels::MessageFault CreateMessageFault() const override {
    return Channels::MessageFault::CreateFault(Code(), Reason(),
                                               Serialization::DataContractTraits<TDetail>::ToElement(detail_));
  }

  // The type declaration of every instance: its base and the constructor
  // that fault promotion uses, (detail, reason text).
  static void DeclareType(Reflection::TypeDeclaration<FaultException>& type) {
    type.template Bases<FaultException<void>>().template Constructor<const TDetail&, std::string>();
  }

 private:
  TDetail detail_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel

// The untyped fault is a class of its own, not an instance of the template.
namespace Valdra::Common::Toolkit::Platform::Reflection::internal {
template <>
struct GenericOf<ServiceModel::FaultException<void>> {
  static constexpr bool value = false;
};
}  // namespace Valdra::Common::Toolkit::Platform::Reflection::internal
