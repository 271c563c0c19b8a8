// FrameCommand: the commands of valdra-frame, on streams so that tests can
// run them in-process.
//
//   valdra-frame crc16|korvel|checksum [HEX...]
//   valdra-frame assemble modbus|korvel|xor [HEX...]
//   valdra-frame validate modbus|korvel|xor [HEX...]
//   valdra-frame --help
//
// With HEX arguments the command works on the one frame they spell (an
// argument may hold several tokens separated by white space); without
// them it reads standard input, one frame per line (blank lines skipped),
// and answers each line on a line of its own.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace ValdraFrame {

class FrameCommand {
 public:
  FrameCommand() = delete;

  // Exit statuses.
  static constexpr int kSuccess = 0;       // done; every frame validated was OK
  static constexpr int kInvalidFrame = 1;  // validate: a frame's check bytes were wrong
  static constexpr int kBadInput = 2;      // bad usage or input; a message went to `err`

  // Run: runs the command line `arguments` (without the program name),
  // writing results to `out` and one line per error to `err`, reading frames
  // from `in` when no HEX is given. In stdin mode a bad line is reported with
  // its line number and the following lines are still read; the status is
  // the worst seen: 2 if any input was bad, else 1 if any frame was invalid,
  // else 0.
  static int Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err);

  // Usage: the --help text.
  static std::string Usage();
};

}  // namespace ValdraFrame
