// WCFExceptionFaultBase: the base of the fault details built from
// exceptions.
//
// A record copies what a person needs to diagnose an exception on the other
// side of a service call - its message, stack-trace text, help link and the
// full name of its run-time type - and, one record each, the outermost
// MaxInnerRecords() exceptions of its inner chain. It is a data contract
// named "WCFExceptionFaultBase" in
// "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF" with
// the data members HelpLink, InnerException, Message, StackTrace and Type
// (written in that order; null as i:nil). Inner records are always plain
// WCFExceptionFaultBase objects.
//
// An application derives one detail class per fault its contracts declare,
// gives it a constructor from the exception, and marks it with the exception
// type it stands for:
//
//   namespace Shop {
//   class NotFoundFault : public WCF::WCFExceptionFaultBase {
//    public:
//     NotFoundFault() = default;
//     explicit NotFoundFault(const Platform::Exception& error) : WCFExceptionFaultBase(error) {}
//   };
//   }
//   VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
//     type.Bases<WCF::WCFExceptionFaultBase>()
//         .Attribute(DataContractAttribute())
//         .Attribute(WCF::WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
//         .Constructor<const Platform::Exception&>();
//   }
//
// The properties have public getters; their setters are private and used
// by the constructor and by the data-contract reader only.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <optional>
#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

namespace Valdra::Common::Toolkit::WCF {

class VALDRA_TOOLKIT_EXPORT WCFExceptionFaultBase {
 public:
  // A record whose five properties are all null.
  WCFExceptionFaultBase();
  // DefaultMaxInnerRecords: the most inner records a record made from an
  // exception carries unless SetMaxInnerRecords says otherwise; the links
  // below the first 122 of its chain are left out. Each inner record nests
  // one element level deeper in the fault message, and readers refuse deep
  // messages: Microsoft's WCF client for .NET (System.ServiceModel 10.1)
  // reads a fault of at most 128 levels with its bindings' default reader
  // quotas (ReaderQuotas.MaxDepth shows 32, but while it is not set the
  // limit is 128; set, it is the value set), and so does this library's
  // reader (XmlReaderQuotas::MaxDepth). Envelope, body, fault, detail and the
  // detail's root take 5 levels, the innermost record's members the 128th:
  // 122 records is the deepest fault that client reads at its defaults, 123
  // the first it refuses (wcf.dotnet_client.depth-*). Mono's reader applies
  // no depth quota but overflows its stack at about 10,000 records. The
  // whole chain still goes to the log (WCFErrorHandlerBehaviorAttribute).
  static constexpr int DefaultMaxInnerRecords = 122;

  // MaxInnerRecords: the process's cap on inner records, the value
  // SetMaxInnerRecords last set (DefaultMaxInnerRecords until then).
  static int MaxInnerRecords() noexcept;
  // SetMaxInnerRecords: sets that cap for every record made from then on,
  // for a service whose clients all read deeper (or only shallower)
  // messages: a client whose MaxDepth is D reads up to D - 6 inner records,
  // .NET's and this library's alike, and a long chain may meet a client's
  // size quota first (MaxReceivedMessageSize, 65,536 bytes by default).
  // Safe from any thread at any time; a record reads the cap once, when it
  // is made, so a record being made keeps the value it started with. 0
  // sends no inner record. ArgumentOutOfRangeException when `records` is
  // negative.
  static void SetMaxInnerRecords(int records);

  // A record of `error` and the first MaxInnerRecords() links of its inner
  // chain. Runtime cost O(records made and their texts), whatever the
  // chain's length.
  explicit WCFExceptionFaultBase(const Platform::Exception& error);
  virtual ~WCFExceptionFaultBase();

  WCFExceptionFaultBase(const WCFExceptionFaultBase&) = default;
  WCFExceptionFaultBase& operator=(const WCFExceptionFaultBase&) = default;
  WCFExceptionFaultBase(WCFExceptionFaultBase&&) noexcept = default;
  WCFExceptionFaultBase& operator=(WCFExceptionFaultBase&&) noexcept = default;

  // HelpLink: the exception's help link, or null.
  const std::optional<std::string>& HelpLink() const noexcept { return helpLink_; }
  // InnerException: the record of the inner exception, or null.
  const std::shared_ptr<const WCFExceptionFaultBase>& InnerException() const noexcept { return innerException_; }
  // Message: the exception's message (null only in an empty record).
  const std::optional<std::string>& Message() const noexcept { return message_; }
  // StackTrace: the exception's stack-trace text, or null.
  const std::optional<std::string>& StackTrace() const noexcept { return stackTrace_; }
  // Type: the full name of the exception's run-time type
  // ("Shop.NotFoundError"; null only in an empty record).
  const std::optional<std::string>& Type() const noexcept { return type_; }

  // DeclareType: the type declaration (data contract, data members and
  // their setters, constructors); run by the type registry.
  static void DeclareType(Platform::Reflection::TypeDeclaration<WCFExceptionFaultBase>& type);

 private:
  void CopyFromException(const Platform::Exception& error);

  void SetHelpLink(std::optional<std::string> value) { helpLink_ = std::move(value); }
  void SetInnerException(std::shared_ptr<const WCFExceptionFaultBase> value) { innerException_ = std::move(value); }
  void SetMessage(std::optional<std::string> value) { message_ = std::move(value); }
  void SetStackTrace(std::optional<std::string> value) { stackTrace_ = std::move(value); }
  void SetType(std::optional<std::string> value) { type_ = std::move(value); }

  std::optional<std::string> helpLink_;
  std::shared_ptr<const WCFExceptionFaultBase> innerException_;
  std::optional<std::string> message_;
  std::optional<std::string> stackTrace_;
  std::optional<std::string> type_;
};

}  // namespace Valdra::Common::Toolkit::WCF
