// HttpConnectionIoSteps: the bodies of HttpConnectionIo's reads and writes,
// for any stream; included only by the translation units that make them
// (see HttpConnectionIo.h).
#pragma once

#include <memory>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>

#include "valdra/platform/servicemodel/channels/http/internal/HttpConnectionIo.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels::internal {

class HttpConnectionIoSteps {
 public:
  HttpConnectionIoSteps() = delete;

  template <class Stream>
  static void ReadHeader(Stream& stream, boost::beast::flat_buffer& buffer, HttpExchange::Parser& parser,
                         HttpConnectionIo::Done&& done) {
    boost::beast::http::async_read_header(stream, buffer, parser, std::move(done));
  }

  template <class Stream>
  static void ReadBody(Stream& stream, boost::beast::flat_buffer& buffer, HttpExchange::Parser& parser,
                       HttpConnectionIo::Done&& done) {
    boost::beast::http::async_read(stream, buffer, parser, std::move(done));
  }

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
