// RecordText: the text of a record that carries an exception.
//
// log4cxx records take no exception object, so the exception is written into
// the message, after it:
//
//   order lookup failed
//   Shop.NotFoundError: order 42 not found
//      at Shop.ShopService::Get(int) in shop_service.cpp:line 42
//    ---> Shop.DbError: connection lost
//      at Shop.Db::Query() in db.cpp:line 7
//
// one block per exception of the chain: the type's dotted name, ": ", the
// message, then the stack-trace text on its own line when there is one. The
// chain follows Platform::Exception::InnerException() and, for other
// exceptions, std::nested_exception.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Valdra::Common::Toolkit::Log::internal {

class RecordText {
 public:
  RecordText() = delete;

  // Compose: logMsg alone when ex is null; otherwise logMsg, a line break
  // and the exception with its chain of inner exceptions, as above.
  // Cost: O(length of the text).
  static std::string Compose(std::string_view logMsg, const std::exception* ex);

  // TypeName: the type registry's FullName of the exception's dynamic type
  // ("Shop.NotFoundError"); for an exception thrown by std::throw_with_nested,
  // the type that was thrown.
  static std::string TypeName(const std::exception& ex);
};

}  // namespace Valdra::Common::Toolkit::Log::internal
