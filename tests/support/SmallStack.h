// OnSmallStack: runs a test body on a thread of its own with a 1 MiB stack
// and joins it.
//
// A walk that recursed once per link of a 100,000-link chain needs far more
// stack than that in any build (release or sanitised); a loop needs a few
// frames. The main thread's 8 MiB can hide such recursion in an optimised
// build, where the frames are small.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace TestSupport {

inline void OnSmallStack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{1} << 20), 0);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
      },
      const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attributes);
  ASSERT_EQ(created, 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

}  // namespace TestSupport
