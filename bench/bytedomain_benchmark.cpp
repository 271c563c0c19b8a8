// Byte-domain speed, each figure against a reference in the same run:
// - the two CRC-16s against Boost.CRC with the same parameters, on 8 B,
//   64 B, 1 KiB and 1 MiB, for the public functions (which pick the folding
//   path on long buffers where the processor has carry-less multiply) and for
//   the portable sliced path on its own;
// - IndexOf against the plain scan (every start position, first match wins),
//   and on random bytes against glibc's memmem and the standard library's
//   Boyer-Moore-Horspool searcher;
// - AreEqual against memcmp, and ToHexText's throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/crc.hpp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/FrameCheckHelper.h"
#include "valdra/bytedomain/internal/CpuFeatures.h"
#include "valdra/bytedomain/internal/ByteSearch.h"
#include "valdra/bytedomain/internal/Crc16.h"

namespace {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;
namespace internal = Valdra::Common::Toolkit::ByteDomain::internal;

using BoostModbus = boost::crc_optimal<16, 0x8005, 0xFFFF, 0, true, true>;
using BoostXmodem = boost::crc_optimal<16, 0x1021, 0, 0, false, false>;

ByteArray RandomBytes(std::size_t n) {
  std::mt19937 random(static_cast<unsigned>(n));
  ByteArray bytes = ByteArray::WithLength(static_cast<std::int64_t>(n));
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(random());
  return bytes;
}

void CrcSizes(benchmark::internal::Benchmark* b) { b->Arg(8)->Arg(64)->Arg(1024)->Arg(1 << 20); }

// ---- CRC-16/MODBUS ------------------------------------------------------------

void BM_Crc16Modbus_Boost(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    BoostModbus crc;
    crc.process_bytes(data.data(), data.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_Boost)->Apply(CrcSizes);

// Like for like with the public function: Boost's CRC handed back as a new
// two-byte array, the result CalculateCrc16 must return.
void BM_Crc16Modbus_BoostIntoByteArray(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    BoostModbus crc;
    crc.process_bytes(data.data(), data.size());
    const auto value = crc.checksum();
    benchmark::DoNotOptimize(ByteArray{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_BoostIntoByteArray)->Arg(8)->Arg(64);

void BM_Crc16Modbus_CalculateCrc16(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FrameCheckHelper::CalculateCrc16(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_CalculateCrc16)->Apply(CrcSizes);

void BM_Crc16Modbus_Sliced(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16ModbusSliced(0xFFFF, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_Sliced)->Apply(CrcSizes);

void BM_Crc16Modbus_Folded(benchmark::State& state) {
  if (!internal::HasCarrylessMultiply()) {
    state.SkipWithError("no carry-less multiply on this processor");
    return;
  }
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16ModbusFolded(0xFFFF, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_Folded)->Apply(CrcSizes);

void BM_Crc16Modbus_FoldedWide(benchmark::State& state) {
  if (!internal::HasWideCarrylessMultiply()) {
    state.SkipWithError("no VPCLMULQDQ on this processor");
    return;
  }
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16ModbusFoldedWide(0xFFFF, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Modbus_FoldedWide)->Apply(CrcSizes);

// ---- CRC-16/XMODEM (Korvel axle indicator) -----------------------------------------

void BM_Crc16Xmodem_Boost(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    BoostXmodem crc;
    crc.process_bytes(data.data(), data.size());
    benchmark::DoNotOptimize(crc.checksum());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_Boost)->Apply(CrcSizes);

void BM_Crc16Xmodem_BoostIntoByteArray(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    BoostXmodem crc;
    crc.process_bytes(data.data(), data.size());
    const auto value = crc.checksum();
    benchmark::DoNotOptimize(ByteArray{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_BoostIntoByteArray)->Arg(8)->Arg(64);

void BM_Crc16Xmodem_CalculateCrc16ForKorvelAxleIndicator(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_CalculateCrc16ForKorvelAxleIndicator)->Apply(CrcSizes);

void BM_Crc16Xmodem_Sliced(benchmark::State& state) {
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16XmodemSliced(0, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_Sliced)->Apply(CrcSizes);

void BM_Crc16Xmodem_Folded(benchmark::State& state) {
  if (!internal::HasCarrylessMultiply()) {
    state.SkipWithError("no carry-less multiply on this processor");
    return;
  }
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16XmodemFolded(0, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_Folded)->Apply(CrcSizes);

void BM_Crc16Xmodem_FoldedWide(benchmark::State& state) {
  if (!internal::HasWideCarrylessMultiply()) {
    state.SkipWithError("no VPCLMULQDQ on this processor");
    return;
  }
  const ByteArray data = RandomBytes(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(internal::Crc16XmodemFoldedWide(0, data.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Xmodem_FoldedWide)->Apply(CrcSizes);

// ---- IndexOf -------------------------------------------------------------------

// The reference: try every start position, compare until the first unequal
// byte, first match wins.
// Kept out of line, as a library function is: the comparison is of the
// algorithms, not of a call against a loop inlined into the benchmark.
[[gnu::noinline]] std::int64_t PlainScan(const ByteArray& target, const ByteArray& search) {
  const std::int64_t n = target.Length();
  const std::int64_t m = search.Length();
  if (m > n) return -1;
  for (std::int64_t i = 0; i < n - m + 1; ++i) {
    bool match = false;
    for (std::int64_t j = 0; j < m; ++j) {
      if (search[static_cast<std::size_t>(j)] == target[static_cast<std::size_t>(i + j)]) {
        match = true;
      } else {
        match = false;
        break;
      }
    }
    if (match) return i;
  }
  return -1;
}

// 1 MiB of zero bytes; a needle of 1,000 zero bytes and a final 01.
struct WorstCase {
  ByteArray target = ByteArray::WithLength(1 << 20);
  ByteArray search = [] {
    ByteArray s = ByteArray::WithLength(1001);
    s[1000] = 0x01;
    return s;
  }();
};

void BM_IndexOf_WorstCase_PlainScan(benchmark::State& state) {
  const WorstCase c;
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(c.target, c.search));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_WorstCase_PlainScan)->Unit(benchmark::kMillisecond);

void BM_IndexOf_WorstCase_IndexOf(benchmark::State& state) {
  const WorstCase c;
  for (auto _ : state) benchmark::DoNotOptimize(ByteArrayHelper::IndexOf(c.target, c.search));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_WorstCase_IndexOf)->Unit(benchmark::kMillisecond);

// 1 MiB of random bytes; a 16-byte needle copied from 100 bytes before the
// end (random data of this length holds no earlier copy).
struct RandomCase {
  ByteArray target = RandomBytes(1 << 20);
  ByteArray search = ByteArray(target.Span().subspan(target.size() - 100, 16));
};

void BM_IndexOf_Random_PlainScan(benchmark::State& state) {
  const RandomCase c;
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(c.target, c.search));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_Random_PlainScan);

// glibc's memmem, kept out of line by the library call itself.
void BM_IndexOf_Random_Memmem(benchmark::State& state) {
  const RandomCase c;
  for (auto _ : state) {
    const void* hit = memmem(c.target.data(), c.target.size(), c.search.data(), c.search.size());
    benchmark::DoNotOptimize(hit == nullptr ? -1 : static_cast<const std::uint8_t*>(hit) - c.target.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_Random_Memmem);

// The standard library's Boyer-Moore-Horspool searcher; its shift table is
// built outside the loop, which favours it.
void BM_IndexOf_Random_Horspool(benchmark::State& state) {
  const RandomCase c;
  const std::boyer_moore_horspool_searcher searcher(c.search.begin(), c.search.end());
  for (auto _ : state) {
    const auto hit = std::search(c.target.begin(), c.target.end(), searcher);
    benchmark::DoNotOptimize(hit == c.target.end() ? -1 : hit - c.target.begin());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_Random_Horspool);

void BM_IndexOf_Random_IndexOf(benchmark::State& state) {
  const RandomCase c;
  for (auto _ : state) benchmark::DoNotOptimize(ByteArrayHelper::IndexOf(c.target, c.search));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_Random_IndexOf);

// The portable 16-position filter alone (the path of processors without AVX2).
void BM_IndexOf_Random_Filtered(benchmark::State& state) {
  const RandomCase c;
  for (auto _ : state) benchmark::DoNotOptimize(internal::FindFirstFiltered(c.target.Span(), c.search.Span()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * c.target.Length());
}
BENCHMARK(BM_IndexOf_Random_Filtered);

// An 8-byte haystack: the 2-byte needle found at the end (arg 0), or a
// 3-byte needle that is not there (arg 1).
struct ShortCase {
  explicit ShortCase(std::int64_t which)
      : target{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A},
        search(which == 0 ? ByteArray{0x84, 0x0A} : ByteArray{0x00, 0x00, 0x02}) {}
  ByteArray target;
  ByteArray search;
};

void BM_IndexOf_8Bytes_PlainScan(benchmark::State& state) {
  const ShortCase c(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(c.target, c.search));
}
BENCHMARK(BM_IndexOf_8Bytes_PlainScan)->Arg(0)->Arg(1);

void BM_IndexOf_8Bytes_IndexOf(benchmark::State& state) {
  const ShortCase c(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ByteArrayHelper::IndexOf(c.target, c.search));
}
BENCHMARK(BM_IndexOf_8Bytes_IndexOf)->Arg(0)->Arg(1);

// ---- AreEqual and ToHexText ---------------------------------------------------------

void BM_AreEqual_1MiB_Memcmp(benchmark::State& state) {
  const ByteArray a = RandomBytes(1 << 20);
  const ByteArray b(a.Span());
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()) == 0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * a.Length());
}
BENCHMARK(BM_AreEqual_1MiB_Memcmp);

void BM_AreEqual_1MiB_AreEqual(benchmark::State& state) {
  const ByteArray a = RandomBytes(1 << 20);
  const ByteArray b(a.Span());
  for (auto _ : state) benchmark::DoNotOptimize(ByteArrayHelper::AreEqual(a, b));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * a.Length());
}
BENCHMARK(BM_AreEqual_1MiB_AreEqual);

void BM_ToHexText_1MiB(benchmark::State& state) {
  const ByteArray a = RandomBytes(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(ByteArrayHelper::ToHexText(a));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * a.Length());
}
BENCHMARK(BM_ToHexText_1MiB);

}  // namespace

BENCHMARK_MAIN();
