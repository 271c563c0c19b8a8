// HandlerGate: where a listener's handler waits until the test opens it
// (at most 20 s, so that a failing test cannot hang its listener), and
// how many handlers have come to it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace HttpTests {

struct HandlerGate {
  std::mutex mutex;
  std::condition_variable changed;
  int entered = 0;
  bool open = false;

  void Pass() {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
  }
  bool WaitEntered(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return entered >= count; });
  }
  void Open() {
    const std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace HttpTests
