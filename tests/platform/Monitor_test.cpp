#include "valdra/platform/threading/Monitor.h"

#include <gtest/gtest.h>

#include <thread>

#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/threading/SynchronizationLockException.h"

namespace {

using Valdra::Common::Toolkit::Platform::ArgumentNullException;
using Valdra::Common::Toolkit::Platform::Threading::Monitor;
using Valdra::Common::Toolkit::Platform::Threading::SynchronizationLockException;

TEST(MonitorTest, CountsEntriesOfItsOwner) {
  int obj = 0;
  Monitor::Enter(&obj);
  Monitor::Enter(&obj);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 1u);
  Monitor::Exit(&obj);
  EXPECT_TRUE(Monitor::IsEntered(&obj));
  Monitor::Exit(&obj);
  EXPECT_FALSE(Monitor::IsEntered(&obj));
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

TEST(MonitorTest, ExitWithoutEnterThrowsAndCreatesNothing) {
  int obj = 0;
  EXPECT_THROW(Monitor::Exit(&obj), SynchronizationLockException);
  EXPECT_EQ(Monitor::LiveMonitorCount(), 0u);
}

TEST(MonitorTest, ExitByAThreadThatDoesNotOwnItThrows) {
  int obj = 0;
  Monitor::Enter(&obj);
  bool threw = false;
  bool enteredThere = true;
  std::thread([&] {
    enteredThere = Monitor::IsEntered(&obj);
    try {
      Monitor::Exit(&obj);
    } catch (const SynchronizationLockException&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
  EXPECT_FALSE(enteredThere);
  EXPECT_TRUE(Monitor::IsEntered(&obj));
  Monitor::Exit(&obj);
}

TEST(MonitorTest, NullObjectsAreArgumentErrors) {
  EXPECT_THROW(Monitor::Enter(nullptr), ArgumentNullException);
  EXPECT_THROW(Monitor::Exit(nullptr), ArgumentNullException);
  EXPECT_FALSE(Monitor::IsEntered(nullptr));
}

}  // namespace
