// HttpConnectionIoSteps: the body of HttpConnectionIo's writes,
// for any stream; included only by the translation units that make them
// (see HttpConnectionIo.h).
#pragma once

#include <memory>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionIo.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpConnectionIoSteps {
 public:
  HttpConnectionIoSteps() = delete;

  template <class Stream>
  static void Write(Stream& stream, std::string&& bytes, HttpConnectionIo::Done&& done) {
    auto held = std::make_shared<const std::string>(std::move(bytes));
    boost::asio::async_write(stream, boost::asio::buffer(*held),
                             [held, done = std::move(done)](boost::system::error_code error, std::size_t n) {
                               done(error, n);
                             });
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal
