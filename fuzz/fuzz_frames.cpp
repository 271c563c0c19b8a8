// Drives the byte-domain helpers with arbitrary bytes.
//
// Invariants: for every kind, Validate(Assemble(x)) is true and hands back x
// (x non-empty; an empty x makes a frame too short to validate); every CRC
// path gives the byte-wise register; IndexOf agrees with a plain scan; the
// range functions either throw an argument error or cut exactly the range.
// The sanitizers watch for anything out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/FrameCheckHelper.h"
#include "valdra/bytedomain/internal/CpuFeatures.h"
#include "valdra/bytedomain/internal/Crc16.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"

namespace {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::ByteArrayHelper;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;
using Valdra::Common::Toolkit::Platform::ArgumentOutOfRangeException;
namespace internal = Valdra::Common::Toolkit::ByteDomain::internal;

// Names the broken check and aborts, which the fuzzer records as a crash together with the input.
// Unlike assert, it also works when NDEBUG is defined.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// One frame format as a pair of functions and the number of check bytes it adds, so that a single
// loop can test them all.
struct Kind {
  const char* name;
  ByteArray (*assemble)(const ByteArray&);
  bool (*validate)(const ByteArray&, ByteArray&);
  std::int64_t checkBytes;
};

constexpr Kind kKinds[] = {
    {"modbus", FrameCheckHelper::AssemblyFrameByCrc16, FrameCheckHelper::ValidateFrameByCrc16, 2},
    {"korvel", FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator,
     FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator, 2},
    {"xor", FrameCheckHelper::AssemblyFrameByCheckSum, FrameCheckHelper::ValidateFrameByCheckSum, 1},
};

// The reference answer for IndexOf: tries the offsets from the front, so the first match wins. An
// empty search counts as not found.
std::int64_t PlainScan(const ByteArray& target, const ByteArray& search) {
  if (search.empty() || search.size() > target.size()) return -1;
  for (std::size_t i = 0; i + search.size() <= target.size(); ++i) {
    if (std::memcmp(target.data() + i, search.data(), search.size()) == 0) return static_cast<std::int64_t>(i);
  }
  return -1;
}

// Turns one input byte into an index: the top two bits pick the range and the low six the
// distance. 0x05 gives 5, 0x45 gives -5, 0x85 gives INT64_MAX - 5 and 0xC5 gives INT64_MIN + 5. A
// position past the end gives 0.
std::int64_t ReadIndex(const std::uint8_t* data, std::size_t size, std::size_t at) {
  // Small values mostly, with the extremes now and then.
  if (at >= size) return 0;
  switch (data[at] >> 6) {
    case 0: return data[at] & 0x3F;
    case 1: return -static_cast<std::int64_t>(data[at] & 0x3F);
    case 2: return INT64_MAX - (data[at] & 0x3F);
    default: return INT64_MIN + (data[at] & 0x3F);
  }
}

}  // namespace

// The whole input serves as payload, frame and CRC data, while its first four bytes also steer the
// array helpers: byte 0 the split, bytes 1 and 2 the range, byte 3 the padding width.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteArray input{std::span<const std::uint8_t>(data, size)};

  // Frames: Validate(Assemble(x)) gives x back; any input validated as a frame.
  for (const Kind& kind : kKinds) {
    const ByteArray frame = kind.assemble(input);
    Require(frame.Length() == input.Length() + kind.checkBytes, kind.name);
    ByteArray payload;
    // A frame made from nothing holds check bytes alone. Validate must refuse it by throwing, and
    // must leave the payload null.
    if (input.empty()) {
      bool threw = false;
      try {
        kind.validate(frame, payload);
      } catch (const ArgumentOutOfRangeException&) {
        threw = true;
      }
      Require(threw && payload.IsNull(), "an empty payload makes a frame too short");
    } else {
      Require(kind.validate(frame, payload), kind.name);
      Require(payload == input, "validate hands back the payload");
    }
    // Here the input itself is taken as a frame, long enough to leave at least one payload byte.
    // The verdict is ignored because arbitrary check bytes may or may not match; the payload must
    // be handed back either way. For modbus, 10 bytes must give back the first 8.
    if (input.Length() > kind.checkBytes) {
      ByteArray raw;
      kind.validate(input, raw);
      Require(raw.Length() == input.Length() - kind.checkBytes, "payload of an arbitrary frame");
      Require(std::memcmp(raw.data(), input.data(), raw.size()) == 0, "payload bytes of an arbitrary frame");
    }
  }

  // Every CRC path agrees with the byte-wise one.
  const std::uint16_t modbus = internal::Crc16ModbusBytewise(internal::kModbusInitialValue, input.Span());
  const std::uint16_t xmodem = internal::Crc16XmodemBytewise(internal::kXmodemInitialValue, input.Span());
  Require(internal::Crc16ModbusSliced(internal::kModbusInitialValue, input.Span()) == modbus, "sliced modbus");
  Require(internal::Crc16XmodemSliced(internal::kXmodemInitialValue, input.Span()) == xmodem, "sliced xmodem");
  // The folded paths need processor instructions that may be absent, so they run only where the
  // feature test reports them.
  if (internal::HasCarrylessMultiply()) {
    Require(internal::Crc16ModbusFolded(internal::kModbusInitialValue, input.Span()) == modbus, "folded modbus");
    Require(internal::Crc16XmodemFolded(internal::kXmodemInitialValue, input.Span()) == xmodem, "folded xmodem");
  }
  if (internal::HasWideCarrylessMultiply()) {
    Require(internal::Crc16ModbusFoldedWide(internal::kModbusInitialValue, input.Span()) == modbus, "wide modbus");
    Require(internal::Crc16XmodemFoldedWide(internal::kXmodemInitialValue, input.Span()) == xmodem, "wide xmodem");
  }

  // The array helpers: the first byte splits the input into target and search.
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  // The split can fall anywhere from 0 to size, so either half may be empty. With 10 bytes and a
  // first byte of 25, 25 % 11 is 3: target gets 3 bytes and search 7.
  const ByteArray target{std::span<const std::uint8_t>(data, split)};
  const ByteArray search{std::span<const std::uint8_t>(data + split, size - split)};
  Require(ByteArrayHelper::IndexOf(target, search) == PlainScan(target, search), "IndexOf");
  // A non-empty search is the tail of input, so it must be found, at the split or earlier where
  // bytes repeat.
  Require(ByteArrayHelper::IndexOf(input, search) == PlainScan(input, search), "IndexOf suffix");

  const std::int64_t start = ReadIndex(data, size, 1);
  const std::int64_t length = ReadIndex(data, size, 2);
  try {
    const ByteArray cut = ByteArrayHelper::SubByteArray(input, start, length);
    Require(cut.Length() == length && std::memcmp(cut.data(), input.data() + start, cut.size()) == 0, "SubByteArray");
    const ByteArray rest = ByteArrayHelper::Remove(input, start, length);
    Require(rest.Length() == input.Length() - length, "Remove");
  } catch (const ArgumentOutOfRangeException&) {
    // The subtraction avoids start + length, which could overflow with the extremes from
    // ReadIndex, and the tests before it ensure start lies inside the array. With 10 bytes, start
    // 4 and length 7 are refused since 7 > 6. A zero length is a bad range too.
    Require(start < 0 || start >= input.Length() || length <= 0 || length > input.Length() - start,
            "range error only for a bad range");
  }

  // Two empty arrays must compare as not equal.
  const bool equal = ByteArrayHelper::AreEqual(target, search);
  Require(equal == (target.size() == search.size() && !target.empty() &&
                    std::memcmp(target.data(), search.data(), target.size()) == 0),
          "AreEqual");

  // The mask keeps the width within 1 to 512 even for negative or extreme values: -5 becomes 507,
  // and so a width of 508.
  const std::int32_t width = static_cast<std::int32_t>(ReadIndex(data, size, 3) & 0x1FF) + 1;
  const ByteArray left = ByteArrayHelper::PadLeft(input, 0xAA, width);
  const ByteArray right = ByteArrayHelper::PadRight(input, 0x55, width);
  Require(left.Length() == std::max<std::int64_t>(width, input.Length()), "PadLeft");
  Require(right.Length() == left.Length(), "PadRight");
  // When nothing needs padding, the same object must come back instead of a copy.
  Require(left.IsSameObject(input) == (width <= input.Length()), "PadLeft identity");

  const std::string text = ByteArrayHelper::ToHexText(input);
  // Two digits a byte and one separator between bytes, so 3 bytes take 8 characters. Empty input
  // is handled apart because 3 * size - 1 would wrap around.
  Require(text.size() == (size == 0 ? 0 : 3 * size - 1), "ToHexText length");

  try {
    ByteArrayHelper::IsPositiveLongInteger(input);
  } catch (const Valdra::Common::Toolkit::Platform::FormatException&) {
    Require(input.empty(), "format error only for an empty array");
  }
  return 0;
}
