// Shop: a small service of the tests, with the contracts, exceptions and
// fault details the fault handling works on.
//
//   IShopService::Get(int)        fault contracts NotFoundFault, OtherError
//   IShopService::Get(string)     fault contract LockedFault
//   IShopAdmin::Get(int, int)     fault contracts AuditFault and QuotaError
//                                 (another overload named Get, in a second
//                                 interface)
//   IShopService::Put(int)        fault contract WCFExceptionFaultBase itself
//                                 and BaseMappedFault (mapped to the base
//                                 class of what Put throws)
//   IShopCallback::StockChanged   fault contract NotFoundFault
//
// ShopService implements both service interfaces and carries the
// error-handler behaviour; ShopClient implements the callback contract and
// carries the callback behaviour. What the operations throw is chosen by
// the argument, see ShopService::Get.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace Shop {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase;

class NotFoundError : public Exception {
 public:
  using Exception::Exception;
  // An error about the item `itemKey`.
  NotFoundError(std::string message, std::string itemKey, std::shared_ptr<const Exception> inner,
                Valdra::Common::Toolkit::Platform::SourceLocation raisedAt =
                    Valdra::Common::Toolkit::Platform::SourceLocation::Current())
      : Exception(std::move(message), std::move(inner), raisedAt), itemKey_(std::move(itemKey)) {}
  const std::string& ItemKey() const noexcept { return itemKey_; }

 private:
  std::string itemKey_;
};
// A subclass of NotFoundError: no detail class is mapped to it.
class ArchivedNotFoundError : public NotFoundError {
 public:
  using NotFoundError::NotFoundError;
};
class OtherError : public Exception {
 public:
  using Exception::Exception;
};
class IoError : public Exception {
 public:
  using Exception::Exception;
};
class DeviceError : public Exception {
 public:
  using Exception::Exception;
};
class LockedError : public Exception {
 public:
  using Exception::Exception;
};
class AuditError : public Exception {
 public:
  using Exception::Exception;
};
class QuotaError : public Exception {
 public:
  using Exception::Exception;
};
class BaseError : public Exception {
 public:
  using Exception::Exception;
};
class DerivedError : public BaseError {
 public:
  using BaseError::BaseError;
};
// An exception class without a constructor from one text. Like every
// exception class with constructors of its own, it forwards the raising
// site, so that its stack-trace text names the operation.
class NoTextError : public Exception {
 public:
  explicit NoTextError(int code, Valdra::Common::Toolkit::Platform::SourceLocation raisedAt =
                                     Valdra::Common::Toolkit::Platform::SourceLocation::Current())
      : Exception("code " + std::to_string(code), nullptr, raisedAt) {}
};

// The detail of NotFoundError, with a member of its own.
class NotFoundFault : public WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
  explicit NotFoundFault(const Exception& error);
  const std::optional<std::string>& ItemKey() const noexcept { return itemKey_; }
  void SetItemKey(std::optional<std::string> itemKey) { itemKey_ = std::move(itemKey); }

 private:
  std::optional<std::string> itemKey_;
};
class LockedFault : public WCFExceptionFaultBase {
 public:
  LockedFault() = default;
  explicit LockedFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};
class AuditFault : public WCFExceptionFaultBase {
 public:
  AuditFault() = default;
  explicit AuditFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};
// Mapped to BaseError; Put throws a DerivedError.
class BaseMappedFault : public WCFExceptionFaultBase {
 public:
  BaseMappedFault() = default;
  explicit BaseMappedFault(const Exception& error) : WCFExceptionFaultBase(error) {}
};
// Mapped to NoTextError, but without a constructor from the exception.
class BrokenFault : public WCFExceptionFaultBase {};

class IShopService {
 public:
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
  virtual std::string Get(const std::string& name) = 0;
  virtual int Put(int id) = 0;
  virtual void Break(int id) = 0;
};
class IShopAdmin {
 public:
  virtual ~IShopAdmin() = default;
  virtual int Get(int id, int audit) = 0;
};
class IShopCallback {
 public:
  virtual ~IShopCallback() = default;
  virtual void StockChanged(int id) = 0;
};

// What Get(int id) does, by id:
//   1  returns "item 1"
//   2  throws NotFoundError("Order 2 & <x> not found") with a two-deep inner
//      chain (IoError, then DeviceError)
//   3  throws OtherError("other 3")
//   4  throws ArchivedNotFoundError
//   5  throws a typed fault FaultException<NotFoundFault>
//   6  throws a std::runtime_error
//   7  throws IoError (declared nowhere)
//   8  throws NotFoundError from a lambda inside Get
//   9  throws NotFoundError("Order 9 has a long history") whose inner chain
//      is MakeLongChain(LongChainLength)
class ShopService : public IShopService, public IShopAdmin {
 public:
  std::string Get(int id) override;
  std::string Get(const std::string& name) override;  // throws LockedError
  int Put(int id) override;                            // throws DerivedError
  void Break(int id) override;                         // throws NoTextError
  int Get(int id, int audit) override;                 // throws AuditError (audit 0) or QuotaError
};

class ShopClient : public IShopCallback {
 public:
  void StockChanged(int id) override;  // throws NotFoundError
};

// The inner chain of Get(2): IoError("read failed") caused by
// DeviceError("device busy").
std::shared_ptr<const Exception> MakeInnerChain();

// A chain of `length` IoErrors, "level 1" (the outermost) to "level
// <length>" (the innermost).
std::shared_ptr<const Exception> MakeLongChain(int length);
inline constexpr int LongChainLength = 100000;

}  // namespace Shop
