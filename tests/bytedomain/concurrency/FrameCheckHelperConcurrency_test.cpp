// Many threads assembling and validating frames at once: the CRC tables and
// the processor check are shared, so this runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace ByteDomainConcurrencyTests
