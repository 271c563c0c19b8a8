// HttpShop: the service the HTTP tests call over the network.
//
//   IShopService::Get(int id)   "order <id>"; for id 42 and every id that
//                               is a multiple of 10 it throws NotFoundError,
//                               promoted to the NotFoundFault contract
//                               (detail Type "HttpShop.NotFoundError",
//                               message "Order <id> was not found").
//   IShopService::Client()      the subject of the verified client
//                               certificate of the call, "none" without.
#pragma once

#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace HttpShop {

class NotFoundError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};

class NotFoundFault : public Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
  explicit NotFoundFault(const Valdra::Common::Toolkit::Platform::Exception& error) : WCFExceptionFaultBase(error) {}
};

class IShopService {
 public:
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
  virtual std::string Client() = 0;
};

class ShopService : public IShopService {
 public:
  std::string Get(int id) override;
  std::string Client() override;
};

// Faults: whether Get(id) faults.
inline bool Faults(int id) { return id == 42 || id % 10 == 0; }

}  // namespace HttpShop
