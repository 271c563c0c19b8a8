// The shop contract as a C++ client declares it to call a .NET service:
// the same names as the service's (Shop.IShopService, Shop.NotFoundFault),
// so that the data contracts and actions match the service's.
#pragma once

#include <optional>
#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace Shop {

class NotFoundError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};

class NotFoundFault : public Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
  explicit NotFoundFault(const Valdra::Common::Toolkit::Platform::Exception& error) : WCFExceptionFaultBase(error) {}
  const std::optional<std::string>& ItemKey() const noexcept { return itemKey_; }
  void SetItemKey(std::optional<std::string> itemKey) { itemKey_ = std::move(itemKey); }

 private:
  std::optional<std::string> itemKey_;
};

struct IShopService {
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
};

}  // namespace Shop
