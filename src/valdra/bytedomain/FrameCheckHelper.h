// FrameCheckHelper: check bytes of instrument frames.
//
// Three check sequences, each with a function that computes it, one that
// assembles an outgoing frame (payload followed by the check bytes) and one
// that validates an incoming frame and hands back its payload:
//
//   | frame kind                 | layout                             | shortest frame validated |
//   |----------------------------|------------------------------------|--------------------------|
//   | CRC-16/MODBUS              | payload, CRC low byte, high byte   | 3 bytes                  |
//   | Korvel axle indicator      | payload, CRC high byte, low byte   | 3 bytes                  |
//   |   (CRC-16/XMODEM)          |                                    |                          |
//   | XOR checksum               | payload, XOR of the payload bytes  | 2 bytes                  |
//
// A frame is exactly payload and check bytes: no start, end or length bytes.
//
//   ByteArray request = FrameCheckHelper::AssemblyFrameByCrc16({0x01, 0x03, 0x00, 0x00, 0x00, 0x01});
//   // request is 01 03 00 00 00 01 84 0A
//   ByteArray payload;
//   if (FrameCheckHelper::ValidateFrameByCrc16(request, payload)) ...  // payload is 01 03 00 00 00 01
//
// The CRC tables are built by the compiler, so every function may run on any
// thread at any time. The CRCs run at several GB/s: sliced tables everywhere,
// and carry-less multiply folding on long buffers where the processor has it.
// A null argument throws Platform::ArgumentNullException, a frame too short
// to hold a payload Platform::ArgumentOutOfRangeException; a frame whose check
// bytes do not match is no error (the validate functions return false).
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>

#include "valdra/bytedomain/ByteArray.h"

namespace Valdra::Common::Toolkit::ByteDomain {

class VALDRA_TOOLKIT_EXPORT FrameCheckHelper {
 public:
  FrameCheckHelper() = delete;

  // CalculateCrc16: the CRC-16/MODBUS of `buffer` (reflected polynomial
  // 0xA001, initial value 0xFFFF) as two bytes, low byte first: [37 4B] for
  // the text "123456789", [FF FF] for an empty buffer. Throws
  // ArgumentNullException ("buffer") for null. Cost: O(n).
  static ByteArray CalculateCrc16(const ByteArray& buffer);

  // CalculateCrc16ForKorvelAxleIndicator: the CRC-16/XMODEM of `buffer`
  // (polynomial 0x1021, initial value 0) as two bytes, high byte first:
  // [31 C3] for "123456789", [00 00] for an empty buffer. Throws
  // ArgumentNullException ("buffer") for null, like its siblings.
  // Cost: O(n).
  static ByteArray CalculateCrc16ForKorvelAxleIndicator(const ByteArray& buffer);

  // AssemblyFrameByCrc16: a new array of `buffer` followed by
  // CalculateCrc16(buffer). Throws ArgumentNullException ("buffer") for null.
  // Cost: O(n).
  static ByteArray AssemblyFrameByCrc16(const ByteArray& buffer);

  // ValidateFrameByCrc16: whether the last two bytes of `frame` are the
  // CRC-16/MODBUS of the bytes before them (low byte first). `buffer`
  // receives those payload bytes, also when the check fails. Throws
  // ArgumentNullException ("frame") for null and ArgumentOutOfRangeException
  // ("frame") for a frame of fewer than 3 bytes; `buffer` is left unchanged
  // when it throws. Cost: O(n).
  static bool ValidateFrameByCrc16(const ByteArray& frame, ByteArray& buffer);

  // AssemblyFrameByCrc16ForKorvelAxleIndicator: a new array of `buffer`
  // followed by CalculateCrc16ForKorvelAxleIndicator(buffer). Throws
  // ArgumentNullException ("buffer") for null. Cost: O(n).
  static ByteArray AssemblyFrameByCrc16ForKorvelAxleIndicator(const ByteArray& buffer);

  // ValidateFrameByCrc16ForKorvelAxleIndicator: as ValidateFrameByCrc16 with
  // the axle indicator's CRC (high byte first). Cost: O(n).
  static bool ValidateFrameByCrc16ForKorvelAxleIndicator(const ByteArray& frame, ByteArray& buffer);

  // CalculateCheckSum: the XOR of all bytes of `inputValue`, 0 for an empty
  // array. Throws ArgumentNullException ("inputValue") for null. Cost: O(n).
  static std::uint8_t CalculateCheckSum(const ByteArray& inputValue);

  // AssemblyFrameByCheckSum: a new array of `inputValue` followed by its XOR
  // byte. Throws ArgumentNullException ("inputValue") for null. Cost: O(n).
  static ByteArray AssemblyFrameByCheckSum(const ByteArray& inputValue);

  // ValidateFrameByCheckSum: whether the last byte of `frame` is the XOR of
  // the bytes before it; `buffer` receives those bytes, also when the check
  // fails. Throws ArgumentNullException ("frame") for null and
  // ArgumentOutOfRangeException ("frame") for a frame of fewer than 2 bytes;
  // `buffer` is left unchanged when it throws. Cost: O(n).
  static bool ValidateFrameByCheckSum(const ByteArray& frame, ByteArray& buffer);
};

}  // namespace Valdra::Common::Toolkit::ByteDomain
