// Many threads assembling and validating frames at once: the CRC tables and
// the processor check are shared, so this runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/FrameCheckHelper.h"

namespace ByteDomainConcurrencyTests {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;

TEST(FrameCheckHelperConcurrencyTest, ManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 300; ++i) {
        // Lengths on both sides of the folding threshold.
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(1 + (i * 37 + t) % 700),
                                              static_cast<std::uint8_t>(i + t));
        const ByteArray payload(bytes);
        ByteArray out;
        if (!FrameCheckHelper::ValidateFrameByCrc16(FrameCheckHelper::AssemblyFrameByCrc16(payload), out) ||
            out != payload) {
          ++failures[t];
        }
        if (!FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator(
                FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(payload), out) ||
            out != payload) {
          ++failures[t];
        }
        if (!FrameCheckHelper::ValidateFrameByCheckSum(FrameCheckHelper::AssemblyFrameByCheckSum(payload), out) ||
            out != payload) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Handles to shared arrays copied and dropped on several threads at once,
// and small arrays made on one thread and freed on another (whose blocks
// that thread then reuses): every array keeps its bytes until its last
// handle goes.
TEST(ByteArrayConcurrencyTest, SharedAndHandedOverArraysKeepTheirBytes) {
  constexpr int kThreads = 6;
  constexpr int kArrays = 200;
  std::vector<ByteArray> shared;
  for (int i = 0; i < kArrays; ++i) {
    shared.push_back(ByteArray(std::vector<std::uint8_t>(static_cast<std::size_t>(1 + i % 70), static_cast<std::uint8_t>(i))));
  }
  struct Mailbox {
    std::mutex mutex;
    std::vector<ByteArray> arrays;
  };
  std::vector<Mailbox> mailboxes(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        std::vector<ByteArray> copies(shared.begin(), shared.end());
        for (int i = 0; i < kArrays; ++i) {
          const ByteArray& copy = copies[static_cast<std::size_t>(i)];
          if (copy.size() != static_cast<std::size_t>(1 + i % 70) || copy[copy.size() - 1] != static_cast<std::uint8_t>(i)) {
            ++failures[t];
          }
        }
        // Drop the arrays other threads made and handed over, then hand
        // new ones to the next thread.
        std::vector<ByteArray> received;
        {
          std::lock_guard lock(mailboxes[static_cast<std::size_t>(t)].mutex);
          received.swap(mailboxes[static_cast<std::size_t>(t)].arrays);
        }
        for (const ByteArray& array : received) {
          if (array.size() != 3 || array[0] != array[2] || array[1] != 0xA5) ++failures[t];
        }
        received.clear();
        Mailbox& next = mailboxes[static_cast<std::size_t>((t + 1) % kThreads)];
        std::lock_guard lock(next.mutex);
        for (int i = 0; i < 20; ++i) {
          const auto mark = static_cast<std::uint8_t>(t * 20 + i);
          next.arrays.push_back(ByteArray{mark, 0xA5, mark});
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Arrays made on threads that have ended are still whole, and may be
// dropped by another thread.
TEST(ByteArrayConcurrencyTest, ArraysOutliveTheThreadThatMadeThem) {
  std::vector<ByteArray> kept;
  for (int t = 0; t < 4; ++t) {
    std::thread([&kept, t] {
      // Free a few first, so that the thread's cache holds blocks at its end.
      for (int i = 0; i < 40; ++i) (void)ByteArray{static_cast<std::uint8_t>(i)};
      for (int i = 0; i < 10; ++i) kept.push_back(ByteArray{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(i)});
    }).join();
  }
  ASSERT_EQ(kept.size(), 40u);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(kept[k], (ByteArray{static_cast<std::uint8_t>(k / 10), static_cast<std::uint8_t>(k % 10)}));
  }
  std::thread([&kept] { kept.clear(); }).join();
}

}  // namespace ByteDomainConcurrencyTests
