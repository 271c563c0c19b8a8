/*
 * Computes three kinds of check bytes, appends them to a payload and tests them on a received
 * frame. The public functions reject null before they touch the bytes; the validating ones then
 * check the length, cut off the payload, compute its check anew and compare. Handing over the
 * payload is their last step, so a throw before it leaves the caller's buffer as it was.
 */
#include "valdra/bytedomain/FrameCheckHelper.h"

#include <cstring>

#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/internal/Crc16.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"

namespace Valdra::Common::Toolkit::ByteDomain {

using Platform::ArgumentNullException;
using Platform::ArgumentOutOfRangeException;

namespace {

// A new two-byte array, written in place.
ByteArray TwoBytes(std::uint8_t first, std::uint8_t second) {
  // The array starts without defined contents, so both elements must be written before it is
  // returned.
  ByteArray bytes = ByteArrayFactory::Uninitialised(2);
  bytes[0] = first;
  bytes[1] = second;
  return bytes;
}

// XOR ignores order and grouping, so eight byte lanes can be gathered side by side and merged
// later, with the same result on either byte order. Nine bytes take one word step and one tail
// step; an empty array enters neither loop and gives 0.
std::uint8_t Xor(const ByteArray& bytes) noexcept {
  // Eight bytes at a time, folded to one at the end.
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  std::uint64_t wide = 0;
  for (; n >= 8; n -= 8, p += 8) {
    std::uint64_t word;
    // Copied with memcpy because p need not be aligned for a 64-bit read.
    std::memcpy(&word, p, 8);
    wide ^= word;
  }
  std::uint8_t result = 0;
  for (; n != 0; --n, ++p) result ^= *p;
  for (int shift = 0; shift < 64; shift += 8) result ^= static_cast<std::uint8_t>(wide >> shift);
  return result;
}

// The payload of a frame with `checkLength` check bytes; the length check is
// the caller's.
ByteArray PayloadOf(const ByteArray& frame, std::int64_t checkLength) {
  return ByteArrayHelper::SubByteArray(frame, 0, frame.Length() - checkLength);
}

// Whether the two trailing bytes of `frame` are `calculate` of its payload;
// `buffer` receives the payload either way. The argument checks are the
// caller's.
template <class Calculate>
bool ValidateTwoByteCheck(const ByteArray& frame, ByteArray& buffer, Calculate calculate) {
  ByteArray payload = PayloadOf(frame, 2);
  const ByteArray check = calculate(payload);
  // The indices n - 2 and n - 1 need a frame of at least two bytes; both callers have already
  // refused fewer than three.
  const std::size_t n = frame.size();
  // Decided before `buffer` is assigned: `buffer` and `frame` may be one object.
  const bool valid = frame[n - 2] == check[0] && frame[n - 1] == check[1];
  buffer = std::move(payload);
  return valid;
}

}  // namespace

ByteArray FrameCheckHelper::CalculateCrc16(const ByteArray& buffer) {
  if (buffer.IsNull()) throw ArgumentNullException("buffer");
  const std::uint16_t crc = internal::Crc16Modbus(internal::kModbusInitialValue, buffer.Span());
  // Low byte first, the reverse of the axle indicator's order: a CRC of 0x4B37 becomes 37 4B.
  return TwoBytes(static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8));
}

ByteArray FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(const ByteArray& buffer) {
  if (buffer.IsNull()) throw ArgumentNullException("buffer");
  const std::uint16_t crc = internal::Crc16Xmodem(internal::kXmodemInitialValue, buffer.Span());
  return TwoBytes(static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc & 0xFF));
}

ByteArray FrameCheckHelper::AssemblyFrameByCrc16(const ByteArray& buffer) {
  if (buffer.IsNull()) throw ArgumentNullException("buffer");
  return ByteArrayHelper::AppendByteArray(buffer, CalculateCrc16(buffer));
}

bool FrameCheckHelper::ValidateFrameByCrc16(const ByteArray& frame, ByteArray& buffer) {
  if (frame.IsNull()) throw ArgumentNullException("frame");
  // An empty payload can be assembled but not validated: its frame is just FF FF, which is refused
  // here with an exception, not with false.
  if (frame.Length() <= 2) {
    throw ArgumentOutOfRangeException("frame", "A CRC-16 frame needs at least one payload byte and two CRC bytes.");
  }
  return ValidateTwoByteCheck(frame, buffer, &FrameCheckHelper::CalculateCrc16);
}

ByteArray FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator(const ByteArray& buffer) {
  if (buffer.IsNull()) throw ArgumentNullException("buffer");
  return ByteArrayHelper::AppendByteArray(buffer, CalculateCrc16ForKorvelAxleIndicator(buffer));
}

bool FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator(const ByteArray& frame, ByteArray& buffer) {
  if (frame.IsNull()) throw ArgumentNullException("frame");
  if (frame.Length() <= 2) {
    throw ArgumentOutOfRangeException("frame",
                                      "A Korvel axle indicator frame needs at least one payload byte and two CRC bytes.");
  }
  return ValidateTwoByteCheck(frame, buffer, &FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator);
}

std::uint8_t FrameCheckHelper::CalculateCheckSum(const ByteArray& inputValue) {
  if (inputValue.IsNull()) throw ArgumentNullException("inputValue", "CalculateCheckSum needs a byte array.");
  return Xor(inputValue);
}

ByteArray FrameCheckHelper::AssemblyFrameByCheckSum(const ByteArray& inputValue) {
  if (inputValue.IsNull()) throw ArgumentNullException("inputValue", "AssemblyFrameByCheckSum needs a byte array.");
  return ByteArrayHelper::AppendByteArray(inputValue, ByteArray{Xor(inputValue)});
}

bool FrameCheckHelper::ValidateFrameByCheckSum(const ByteArray& frame, ByteArray& buffer) {
  if (frame.IsNull()) throw ArgumentNullException("frame");
  if (frame.Length() <= 1) {
    throw ArgumentOutOfRangeException("frame", "A checksum frame needs at least one payload byte and the checksum byte.");
  }
  ByteArray payload = PayloadOf(frame, 1);
  // Rebuilds the whole frame from the payload. Length and leading bytes agree with the received
  // frame, so the last byte decides: 01 02 03 passes since 01 ^ 02 is 03, while 01 02 04 gives
  // false and still yields 01 02.
  const ByteArray expected = AssemblyFrameByCheckSum(payload);
  const bool valid = ByteArrayHelper::AreEqual(expected, frame);
  // Must follow the comparison: if buffer and frame are one object, this assignment overwrites the
  // frame.
  buffer = std::move(payload);
  return valid;
}

}  // namespace Valdra::Common::Toolkit::ByteDomain
