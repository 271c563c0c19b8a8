// LinkRelease: releases the next link of a chain of shared objects (an
// exception's inner exception, a fault record's inner record) without
// recursing once per link.
//
// Releasing the last owner of a chain destroys its first link, whose
// destructor releases the second, and so on: a chain of 100,000 links needs
// 100,000 nested destructor frames and overflows the stack. A destructor
// that calls Release(link_) instead hands the link to the outermost such
// destructor running on this thread, which destroys the links one after the
// other in a loop.
//
//   ~Record() { LinkRelease<Record>::Release(next_); }
//
// Cost O(1) per link; the list of links handed over holds at most the few
// links that one destructor releases. If that list cannot grow (out of
// memory), the link is released in place as before.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::internal {

template <class T>
class LinkRelease {
 public:
  LinkRelease() = delete;

  static void Release(std::shared_ptr<const T>& link) noexcept {
    if (!link) return;
    std::vector<std::shared_ptr<const T>>*& draining = Draining();
    if (draining != nullptr) {
      try {
        draining->push_back(std::move(link));
      } catch (...) {
      }
      return;
    }
    std::vector<std::shared_ptr<const T>> pending;
    draining = &pending;
    std::shared_ptr<const T> next = std::move(link);
    while (next) {
      next.reset();
      if (pending.empty()) break;
      next = std::move(pending.back());
      pending.pop_back();
    }
    draining = nullptr;
  }

 private:
  // The list of the outermost Release running on this thread, or null. A
  // plain pointer, so that it has no destructor of its own to order.
  static std::vector<std::shared_ptr<const T>>*& Draining() noexcept {
    thread_local std::vector<std::shared_ptr<const T>>* draining = nullptr;
    return draining;
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::internal
