// The carry-less multiply (PCLMULQDQ) folding paths of the two CRC-16s.
//
// A CRC is the remainder of the message polynomial (times x^16) modulo the
// generator P. Folding keeps a 128-bit accumulator A congruent, modulo P, to
// the part of the message read so far: with A = Hi * x^64 + Lo,
//
//   A * x^D + next  ==  Hi * (x^(D+64) mod P) + Lo * (x^D mod P) + next,
//
// and each product is one carry-less multiply of a 64-bit half by a 16-bit
// constant, below 2^80, so the sum still fits in 128 bits. Four accumulators
// fold 64 bytes per step (D = 512); they are then merged with D = 128, single
// 16-byte blocks follow, and the table-driven path takes the accumulator's 16
// bytes and the last bytes of the buffer to give the CRC register.
//
// The initial register is XORed into the first two message bytes, which is
// what a register-style CRC does with it. For the reflected MODBUS CRC the
// register's bit order is reversed: bit 0 of a little-endian load is the
// highest power, a 64x64 product comes out shifted down by one, and the
// constants are x^(D+63) and x^(D-1), reversed into the top of a 64-bit lane.
// For XMODEM the block is byte-reversed so that bit 127 is the highest power.
//
// The wide paths do the same on 256-bit registers (VPCLMULQDQ): each register
// holds two 16-byte blocks and is multiplied lane by lane, so eight registers
// fold 256 bytes per step (D = 2048); they are merged in turn with D = 256,
// the last register's two lanes with D = 128, and the 16-byte folds and the
// table-driven finish follow as above.
//
// The functions carry target attributes, so the rest of the library needs no
// -m flags; the dispatch in Crc16.cpp calls them only after
// HasCarrylessMultiply() or HasWideCarrylessMultiply().
#include <cstddef>
#include <cstdint>

#include "valdra/bytedomain/internal/Crc16.h"
#include "valdra/bytedomain/internal/CrcTables.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VALDRA_CRC_FOLDING 1
#include <immintrin.h>
#endif

namespace Valdra::Common::Toolkit::ByteDomain::internal {

#if defined(VALDRA_CRC_FOLDING)

namespace {

// x^n mod P, for the 16-bit generator P = x^16 + polynomial.
constexpr std::uint64_t XPowerModulo(unsigned n, std::uint16_t polynomial) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if ((r & 0x10000u) != 0) r ^= 0x10000u | polynomial;
  }
  return r;
}

constexpr std::uint64_t Reverse64(std::uint64_t v) {
  std::uint64_t r = 0;
  for (int i = 0; i < 64; ++i) r |= ((v >> i) & 1u) << (63 - i);
  return r;
}

// Folding constants as {multiplier of the low lane, multiplier of the high lane}.
struct FoldConstants {
  std::uint64_t low;
  std::uint64_t high;
};

// Reflected: the low lane holds the higher powers.
constexpr FoldConstants ReflectedConstants(unsigned distance, std::uint16_t polynomial) {
  return {Reverse64(XPowerModulo(distance + 63, polynomial)), Reverse64(XPowerModulo(distance - 1, polynomial))};
}

// MSB first: the high lane holds the higher powers.
constexpr FoldConstants MsbFirstConstants(unsigned distance, std::uint16_t polynomial) {
  return {XPowerModulo(distance, polynomial), XPowerModulo(distance + 64, polynomial)};
}

constexpr FoldConstants kModbusFold512 = ReflectedConstants(512, kModbusPolynomial);
constexpr FoldConstants kModbusFold128 = ReflectedConstants(128, kModbusPolynomial);
constexpr FoldConstants kXmodemFold512 = MsbFirstConstants(512, kXmodemPolynomial);
constexpr FoldConstants kXmodemFold128 = MsbFirstConstants(128, kXmodemPolynomial);
constexpr FoldConstants kModbusFold2048 = ReflectedConstants(2048, kModbusPolynomial);
constexpr FoldConstants kModbusFold256 = ReflectedConstants(256, kModbusPolynomial);
constexpr FoldConstants kXmodemFold2048 = MsbFirstConstants(2048, kXmodemPolynomial);
constexpr FoldConstants kXmodemFold256 = MsbFirstConstants(256, kXmodemPolynomial);

// The fold constants of one CRC.
struct FoldSet {
  FoldConstants byStep;  // a wide step, 256 bytes
  FoldConstants by512;
  FoldConstants by256;
  FoldConstants by128;
};
constexpr FoldSet kModbusFolds{kModbusFold2048, kModbusFold512, kModbusFold256, kModbusFold128};
constexpr FoldSet kXmodemFolds{kXmodemFold2048, kXmodemFold512, kXmodemFold256, kXmodemFold128};

#define VALDRA_FOLDING_TARGET __attribute__((target("pclmul,ssse3")))
#define VALDRA_WIDE_FOLDING_TARGET __attribute__((target("pclmul,ssse3,avx2,vpclmulqdq")))

VALDRA_FOLDING_TARGET inline __m128i Constants(const FoldConstants& k) {
  return _mm_set_epi64x(static_cast<long long>(k.high), static_cast<long long>(k.low));
}

// A * x^D, reduced to 80 bits: low lane times the low constant plus high
// lane times the high constant.
VALDRA_FOLDING_TARGET inline __m128i Fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

VALDRA_FOLDING_TARGET inline __m128i LoadReflected(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

VALDRA_FOLDING_TARGET inline __m128i LoadMsbFirst(const std::uint8_t* p) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Folds `bytes` (at least 16) into one accumulator and returns the number of
// bytes consumed (a multiple of 16). `Load` reads one block in the CRC's bit
// order; `first` is XORed into the first block.
template <__m128i (*Load)(const std::uint8_t*)>
VALDRA_FOLDING_TARGET std::size_t FoldBlocks(const std::uint8_t* p, std::size_t n, __m128i first,
                                             const FoldConstants& by512, const FoldConstants& by128,
                                             __m128i& accumulator) {
  const std::uint8_t* const start = p;
  const __m128i k128 = Constants(by128);
  __m128i acc;
  if (n >= 64) {
    const __m128i k512 = Constants(by512);
    __m128i x0 = _mm_xor_si128(Load(p), first);
    __m128i x1 = Load(p + 16);
    __m128i x2 = Load(p + 32);
    __m128i x3 = Load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
      x0 = _mm_xor_si128(Fold(x0, k512), Load(p));
      x1 = _mm_xor_si128(Fold(x1, k512), Load(p + 16));
      x2 = _mm_xor_si128(Fold(x2, k512), Load(p + 32));
      x3 = _mm_xor_si128(Fold(x3, k512), Load(p + 48));
      p += 64;
      n -= 64;
    }
    acc = _mm_xor_si128(Fold(x0, k128), x1);
    acc = _mm_xor_si128(Fold(acc, k128), x2);
    acc = _mm_xor_si128(Fold(acc, k128), x3);
  } else {
    acc = _mm_xor_si128(Load(p), first);
    p += 16;
    n -= 16;
  }
  while (n >= 16) {
    acc = _mm_xor_si128(Fold(acc, k128), Load(p));
    p += 16;
    n -= 16;
  }
  accumulator = acc;
  return static_cast<std::size_t>(p - start);
}

VALDRA_WIDE_FOLDING_TARGET inline __m256i Fold(__m256i a, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x00), _mm256_clmulepi64_epi128(a, k, 0x11));
}

VALDRA_WIDE_FOLDING_TARGET inline __m256i WideConstants(const FoldConstants& k) {
  return _mm256_broadcastsi128_si256(Constants(k));
}

VALDRA_WIDE_FOLDING_TARGET inline __m256i LoadReflectedWide(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

VALDRA_WIDE_FOLDING_TARGET inline __m256i LoadMsbFirstWide(const std::uint8_t* p) {
  // The shuffle works within each 128-bit lane: each block is reversed alone.
  const __m256i reverse = _mm256_broadcastsi128_si256(_mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

// FoldBlocks on 256-bit registers, for `n` of at least 256; the result and
// the bytes consumed as there. Eight registers in flight keep the multiplier
// busy through its latency.
template <__m256i (*LoadWide)(const std::uint8_t*), __m128i (*Load)(const std::uint8_t*)>
VALDRA_WIDE_FOLDING_TARGET std::size_t FoldBlocksWide(const std::uint8_t* p, std::size_t n, __m128i first,
                                                      const FoldSet& folds, __m128i& accumulator) {
  constexpr int kRegisters = 8;
  constexpr std::size_t kStep = 32 * kRegisters;
  const std::uint8_t* const start = p;
  const __m256i kStepFold = WideConstants(folds.byStep);
  __m256i y[kRegisters];
  for (int i = 0; i < kRegisters; ++i) y[i] = LoadWide(p + 32 * i);
  y[0] = _mm256_xor_si256(y[0], _mm256_zextsi128_si256(first));
  p += kStep;
  n -= kStep;
  while (n >= kStep) {
    for (int i = 0; i < kRegisters; ++i) y[i] = _mm256_xor_si256(Fold(y[i], kStepFold), LoadWide(p + 32 * i));
    p += kStep;
    n -= kStep;
  }
  const __m256i k256 = WideConstants(folds.by256);
  __m256i merged = y[0];
  for (int i = 1; i < kRegisters; ++i) merged = _mm256_xor_si256(Fold(merged, k256), y[i]);
  const __m128i k128 = Constants(folds.by128);
  __m128i acc = _mm_xor_si128(Fold(_mm256_castsi256_si128(merged), k128), _mm256_extracti128_si256(merged, 1));
  // 32 bytes at a time while they last, then 16.
  while (n >= 32) {
    const __m256i pair = LoadWide(p);
    acc = _mm_xor_si128(Fold(acc, k128), _mm256_castsi256_si128(pair));
    acc = _mm_xor_si128(Fold(acc, k128), _mm256_extracti128_si256(pair, 1));
    p += 32;
    n -= 32;
  }
  if (n >= 16) {
    acc = _mm_xor_si128(Fold(acc, k128), Load(p));
    p += 16;
  }
  accumulator = acc;
  return static_cast<std::size_t>(p - start);
}

// The register as the first block's XMODEM fold takes it: in the top 16
// bits of the 128.
VALDRA_FOLDING_TARGET inline __m128i XmodemFirst(std::uint16_t crc) {
  return _mm_set_epi64x(static_cast<long long>(static_cast<std::uint64_t>(crc) << 48), 0);
}

// The CRC of the folded accumulator and then of the bytes the folds left.
VALDRA_FOLDING_TARGET inline std::uint16_t FinishModbus(__m128i acc, std::span<const std::uint8_t> rest) {
  alignas(16) std::uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), acc);
  return Crc16ModbusSliced(Crc16ModbusSliced(0, block), rest);
}

VALDRA_FOLDING_TARGET inline std::uint16_t FinishXmodem(__m128i acc, std::span<const std::uint8_t> rest) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  alignas(16) std::uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), _mm_shuffle_epi8(acc, reverse));
  return Crc16XmodemSliced(Crc16XmodemSliced(0, block), rest);
}

}  // namespace

VALDRA_FOLDING_TARGET std::uint16_t Crc16ModbusFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 16) return Crc16ModbusSliced(crc, bytes);
  __m128i acc;
  const std::size_t used = FoldBlocks<LoadReflected>(bytes.data(), bytes.size(), _mm_cvtsi32_si128(crc),
                                                     kModbusFold512, kModbusFold128, acc);
  return FinishModbus(acc, bytes.subspan(used));
}

VALDRA_FOLDING_TARGET std::uint16_t Crc16XmodemFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 16) return Crc16XmodemSliced(crc, bytes);
  __m128i acc;
  const __m128i first = XmodemFirst(crc);
  const std::size_t used =
      FoldBlocks<LoadMsbFirst>(bytes.data(), bytes.size(), first, kXmodemFold512, kXmodemFold128, acc);
  return FinishXmodem(acc, bytes.subspan(used));
}

VALDRA_WIDE_FOLDING_TARGET std::uint16_t Crc16ModbusFoldedWide(std::uint16_t crc,
                                                               std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 256) return Crc16ModbusFolded(crc, bytes);
  __m128i acc;
  const std::size_t used = FoldBlocksWide<LoadReflectedWide, LoadReflected>(bytes.data(), bytes.size(),
                                                                            _mm_cvtsi32_si128(crc), kModbusFolds, acc);
  return FinishModbus(acc, bytes.subspan(used));
}

VALDRA_WIDE_FOLDING_TARGET std::uint16_t Crc16XmodemFoldedWide(std::uint16_t crc,
                                                               std::span<const std::uint8_t> bytes) noexcept {
  if (bytes.size() < 256) return Crc16XmodemFolded(crc, bytes);
  __m128i acc;
  const __m128i first = XmodemFirst(crc);
  const std::size_t used =
      FoldBlocksWide<LoadMsbFirstWide, LoadMsbFirst>(bytes.data(), bytes.size(), first, kXmodemFolds, acc);
  return FinishXmodem(acc, bytes.subspan(used));
}

#else  // no carry-less multiply on this architecture: never selected

std::uint16_t Crc16ModbusFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  return Crc16ModbusSliced(crc, bytes);
}

std::uint16_t Crc16XmodemFolded(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  return Crc16XmodemSliced(crc, bytes);
}

std::uint16_t Crc16ModbusFoldedWide(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  return Crc16ModbusSliced(crc, bytes);
}

std::uint16_t Crc16XmodemFoldedWide(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
  return Crc16XmodemSliced(crc, bytes);
}

#endif

}  // namespace Valdra::Common::Toolkit::ByteDomain::internal
