/*
 * Builds, cuts, searches, compares and formats byte arrays for callers that hold ByteArray
 * handles. A call first rejects null handles and, where it takes numbers, values out of range, so
 * the copying code below can use raw pointers and unsigned lengths without checking again.
 * Cutting, joining and padding then allocate an uninitialised or copied block and fill it
 * completely, leaving the input bytes untouched. Nothing is kept between calls.
 */
#include "valdra/bytedomain/ByteArrayHelper.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "valdra/bytedomain/internal/ByteSearch.h"
#include "valdra/bytedomain/internal/HexText.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"

namespace Valdra::Common::Toolkit::ByteDomain {

using Platform::ArgumentNullException;
using Platform::ArgumentOutOfRangeException;

namespace {

// The throws live out of line so that the checks cost the fast paths only a
// test and a branch; the raising site is still the checking function.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowNull(
    const char* paramName, const char* message,
    Platform::SourceLocation raisedAt = Platform::SourceLocation::Current()) {
  throw ArgumentNullException(paramName, message, raisedAt);
}

[[noreturn, gnu::cold, gnu::noinline]] void ThrowOutOfRange(
    const char* paramName, const char* message,
    Platform::SourceLocation raisedAt = Platform::SourceLocation::Current()) {
  throw ArgumentOutOfRangeException(paramName, message, raisedAt);
}

// The five range checks that SubByteArray and Remove share, with each
// function's own texts.
struct RangeTexts {
  const char* nullTarget;
  const char* negativeStart;
  const char* startPastEnd;
  const char* nonPositiveLength;
  const char* rangePastEnd;
};

// The initialisers are positional: they must stay in the field order of RangeTexts, because a
// swapped pair still compiles and only shows up as the wrong message.
constexpr RangeTexts kSubByteArrayTexts{
    "SubByteArray needs a byte array to cut from.",
    "SubByteArray cannot start before the first byte.",
    "SubByteArray must start inside the byte array.",
    "SubByteArray must take at least one byte.",
    "SubByteArray cannot take bytes past the end of the byte array.",
};

constexpr RangeTexts kRemoveTexts{
    "Remove needs a byte array to remove bytes from.",
    "Remove cannot start before the first byte.",
    "Remove must start inside the byte array.",
    "Remove must remove at least one byte.",
    "Remove cannot remove bytes past the end of the byte array.",
};

// `raisedAt` is the public function's call, so that the stack trace names it.
void CheckRange(const ByteArray& targetByteArray, std::int64_t startIndex, std::int64_t length,
                const RangeTexts& texts, Platform::SourceLocation raisedAt = Platform::SourceLocation::Current()) {
  // Null must be tested first: a null handle reports length 0, so without this test it would fail
  // as a bad startIndex instead of a null argument.
  if (targetByteArray.IsNull()) ThrowNull("targetByteArray", texts.nullTarget, raisedAt);
  if (startIndex < 0) ThrowOutOfRange("startIndex", texts.negativeStart, raisedAt);
  // An empty array fails here even for startIndex 0, since 0 >= 0.
  if (startIndex >= targetByteArray.Length()) ThrowOutOfRange("startIndex", texts.startPastEnd, raisedAt);
  if (length <= 0) ThrowOutOfRange("length", texts.nonPositiveLength, raisedAt);
  // startIndex + length > Length, compared without forming the sum, which
  // could overflow: here 0 <= startIndex < Length.
  if (length > targetByteArray.Length() - startIndex) ThrowOutOfRange("length", texts.rangePastEnd, raisedAt);
}

// Joins two byte runs into a new array. Either run may be empty, and both may lie in the same
// source array, since the result is separate memory. Two empty runs give an empty array, not a
// null one.
ByteArray Concatenate(const std::uint8_t* front, std::size_t frontLength, const std::uint8_t* back,
                      std::size_t backLength) {
  ByteArray result = ByteArrayFactory::Uninitialised(frontLength + backLength);
  if (frontLength != 0) std::memcpy(result.data(), front, frontLength);
  if (backLength != 0) std::memcpy(result.data() + frontLength, back, backLength);
  return result;
}

ByteArray Pad(const ByteArray& inputValue, std::uint8_t padValue, std::int32_t totalWidth, bool inFront,
              const char* nullText, const char* widthText,
              Platform::SourceLocation raisedAt = Platform::SourceLocation::Current()) {
  if (inputValue.IsNull()) ThrowNull("inputValue", nullText, raisedAt);
  if (totalWidth <= 0) ThrowOutOfRange("totalWidth", widthText, raisedAt);
  // Returns another handle to the same bytes, not a copy, so a later write through the result also
  // shows in the input.
  if (totalWidth <= inputValue.Length()) return inputValue;
  const std::size_t width = static_cast<std::size_t>(totalWidth);
  // The width is now greater than the input size, so the subtraction cannot wrap and padLength is
  // at least 1. Input 12 34 with width 4 and pad 00 gives padLength 2: 00 00 12 34 in front, 12 34
  // 00 00 behind.
  const std::size_t padLength = width - inputValue.size();
  ByteArray result = ByteArrayFactory::Uninitialised(width);
  std::uint8_t* out = result.data();
  if (inFront) {
    std::memset(out, padValue, padLength);
    if (!inputValue.empty()) std::memcpy(out + padLength, inputValue.data(), inputValue.size());
  } else {
    if (!inputValue.empty()) std::memcpy(out, inputValue.data(), inputValue.size());
    std::memset(out + inputValue.size(), padValue, padLength);
  }
  return result;
}

}  // namespace

ByteArray ByteArrayHelper::AppendByteArray(const ByteArray& frontByteArray, const ByteArray& backByteArray) {
  if (frontByteArray.IsNull()) ThrowNull("frontByteArray", "AppendByteArray needs a front byte array.");
  if (backByteArray.IsNull()) ThrowNull("backByteArray", "AppendByteArray needs a back byte array.");
  return Concatenate(frontByteArray.data(), frontByteArray.size(), backByteArray.data(), backByteArray.size());
}

std::int64_t ByteArrayHelper::IndexOf(const ByteArray& targetByteArray, const ByteArray& searchByteArray) {
  if (targetByteArray.IsNull()) ThrowNull("targetByteArray", "IndexOf needs a byte array to search in.");
  if (searchByteArray.IsNull()) ThrowNull("searchByteArray", "IndexOf needs a byte array to search for.");
  // The null checks above matter because a null and an empty array both yield a span of length 0,
  // which the search could not tell apart.
  return internal::FindFirst(targetByteArray.Span(), searchByteArray.Span());
}

ByteArray ByteArrayHelper::Remove(const ByteArray& targetByteArray, std::int64_t startIndex, std::int64_t length) {
  CheckRange(targetByteArray, startIndex, length, kRemoveTexts);
  const std::size_t start = static_cast<std::size_t>(startIndex);
  // CheckRange guarantees end <= size, so the tail length below cannot wrap. With 5 bytes, start 1
  // and length 2, end is 3: byte 0 and bytes 3 to 4 are joined into 3 bytes. Removing the whole
  // range leaves an empty array.
  const std::size_t end = start + static_cast<std::size_t>(length);
  return Concatenate(targetByteArray.data(), start, targetByteArray.data() + end, targetByteArray.size() - end);
}

ByteArray ByteArrayHelper::SubByteArray(const ByteArray& targetByteArray, std::int64_t startIndex,
                                        std::int64_t length) {
  CheckRange(targetByteArray, startIndex, length, kSubByteArrayTexts);
  // subspan does not check its bounds, so it relies on CheckRange. The ByteArray constructor
  // copies the span, so the result does not share the target's bytes.
  return ByteArray(targetByteArray.Span().subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length)));
}

// Differs from operator== on ByteArray, which accepts null handles and treats two empty arrays as
// equal.
bool ByteArrayHelper::AreEqual(const ByteArray& compareByteArray1, const ByteArray& compareByteArray2) {
  if (compareByteArray1.IsNull()) ThrowNull("compareByteArray1", "AreEqual needs a first byte array.");
  if (compareByteArray2.IsNull()) ThrowNull("compareByteArray2", "AreEqual needs a second byte array.");
  // Equal only with at least one equal byte: two empty arrays are unequal.
  if (compareByteArray1.size() != compareByteArray2.size() || compareByteArray1.empty()) return false;
  return std::memcmp(compareByteArray1.data(), compareByteArray2.data(), compareByteArray1.size()) == 0;
}

bool ByteArrayHelper::IsPositiveLongInteger(const ByteArray& inputValue) {
  if (inputValue.IsNull()) ThrowNull("inputValue", "IsPositiveLongInteger needs a byte array.");
  // This scan must come before the parse, because from_chars accepts a leading minus sign: "-5"
  // would otherwise parse successfully.
  for (const std::uint8_t b : inputValue) {
    if (b < '0' || b > '9') return false;
  }
  // The loop passes an empty array untouched. Without this throw, from_chars would report an error
  // and the result would be false.
  if (inputValue.empty()) throw Platform::FormatException("Input string was not in a correct format.");
  const char* first = reinterpret_cast<const char*>(inputValue.data());
  const char* last = first + inputValue.size();
  std::int64_t value = 0;
  // from_chars takes an end pointer, so the bytes need no terminator. 9223372036854775808, one
  // above the maximum, sets error to result_out_of_range and gives false. The parsed value itself
  // is not used.
  const auto [end, error] = std::from_chars(first, last, value);
  // Only digits reach here, so the parse either reads them all or overflows.
  return error == std::errc() && end == last;
}

ByteArray ByteArrayHelper::PadLeft(const ByteArray& inputValue, std::uint8_t padValue, std::int32_t totalWidth) {
  return Pad(inputValue, padValue, totalWidth, true, "PadLeft needs a byte array to pad.",
             "PadLeft needs a total width of at least one byte.");
}

ByteArray ByteArrayHelper::PadRight(const ByteArray& inputValue, std::uint8_t padValue, std::int32_t totalWidth) {
  return Pad(inputValue, padValue, totalWidth, false, "PadRight needs a byte array to pad.",
             "PadRight needs a total width of at least one byte.");
}

std::string ByteArrayHelper::ToHexText(const ByteArray& inputValue) {
  if (inputValue.IsNull()) ThrowNull("inputValue", "ToHexText needs a byte array.");
  // The string gets its full size first, because WriteHexText receives only a pointer and no
  // capacity: HexTextLength and WriteHexText must agree on the length.
  std::string text(internal::HexTextLength(inputValue.size()), '\0');
  internal::WriteHexText(inputValue.data(), inputValue.size(), text.data());
  return text;
}

}  // namespace Valdra::Common::Toolkit::ByteDomain
