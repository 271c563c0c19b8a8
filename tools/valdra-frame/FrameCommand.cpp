/*
 * Turns a command line into one action on a frame and runs it on the arguments or on each line of
 * input. Run handles help and an empty command line, then asks ActionFor for a function that
 * computes, assembles or validates, and for the index where the HEX arguments begin. HexText turns
 * text into bytes before the action and back into text inside it, while FrameCheckHelper does the
 * check arithmetic. Problems travel as exceptions to Run, which reports each on one line and turns
 * it into the exit status.
 */
#include "FrameCommand.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>

#include "HexText.h"
#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/FrameCheckHelper.h"

namespace ValdraFrame {

using Valdra::Common::Toolkit::ByteDomain::ByteArray;
using Valdra::Common::Toolkit::ByteDomain::FrameCheckHelper;

namespace {

constexpr const char* kProgram = "valdra-frame";

// A bad command line or a bad frame: one line for `err`.
struct InputError {
  // InputError does not derive from std::exception, so main's handler would not catch it; Run has
  // to catch it by its own type.
  std::string message;
};

// What assemble and validate need to know about a kind of frame. A new kind is a new row in
// kKinds, but the messages and the usage text that list the kinds must be extended by hand.
struct FrameKind {
  const char* name;
  std::size_t minimumFrame;  // shortest frame that validation accepts
  ByteArray (*assemble)(const ByteArray&);
  bool (*validate)(const ByteArray&, ByteArray&);
};

// Each minimum is one payload byte plus the check bytes: 1 + 2 for the two CRC kinds and 1 + 1 for
// xor.
constexpr FrameKind kKinds[] = {
    {"modbus", 3, FrameCheckHelper::AssemblyFrameByCrc16, FrameCheckHelper::ValidateFrameByCrc16},
    {"korvel", 3, FrameCheckHelper::AssemblyFrameByCrc16ForKorvelAxleIndicator,
     FrameCheckHelper::ValidateFrameByCrc16ForKorvelAxleIndicator},
    {"xor", 2, FrameCheckHelper::AssemblyFrameByCheckSum, FrameCheckHelper::ValidateFrameByCheckSum},
};

// Matches the exact, case-sensitive name. The reference returned points into the constant table,
// so it stays valid for the whole run.
const FrameKind& KindNamed(const std::string& name) {
  for (const FrameKind& kind : kKinds) {
    if (name == kind.name) return kind;
  }
  throw InputError{"unknown frame kind " + HexText::QuoteBounded(name) + " (use modbus, korvel or xor)"};
}

// One frame in, one line out; returns whether the frame was valid.
using FrameAction = std::function<bool(const std::vector<std::uint8_t>&, std::ostream&)>;

// Chooses the action and sets hexStart to the index of the first HEX argument: 1 after a plain
// command, 2 after a command and its kind. `arguments` must not be empty. No HEX is looked at
// here, so an unknown command or kind is reported before any input is read.
FrameAction ActionFor(const std::vector<std::string>& arguments, std::size_t& hexStart) {
  const std::string& command = arguments[0];
  hexStart = 1;
  if (command == "crc16") {
    return [](const std::vector<std::uint8_t>& bytes, std::ostream& out) {
      out << HexText::Format(FrameCheckHelper::CalculateCrc16(ByteArray(bytes)).Span()) << '\n';
      return true;
    };
  }
  if (command == "korvel") {
    return [](const std::vector<std::uint8_t>& bytes, std::ostream& out) {
      out << HexText::Format(FrameCheckHelper::CalculateCrc16ForKorvelAxleIndicator(ByteArray(bytes)).Span()) << '\n';
      return true;
    };
  }
  if (command == "checksum") {
    return [](const std::vector<std::uint8_t>& bytes, std::ostream& out) {
      const std::uint8_t sum = FrameCheckHelper::CalculateCheckSum(ByteArray(bytes));
      out << HexText::Format(std::span<const std::uint8_t>(&sum, 1)) << '\n';
      return true;
    };
  }
  if (command == "assemble" || command == "validate") {
    // Guards the read of arguments[1] on the next line.
    if (arguments.size() < 2) throw InputError{command + " needs a frame kind: modbus, korvel or xor"};
    const FrameKind& kind = KindNamed(arguments[1]);
    hexStart = 2;
    if (command == "assemble") {
      // Capturing by reference is sound because `kind` refers to a row of the static table and not
      // to a local object, so the action may outlive this call.
      return [&kind](const std::vector<std::uint8_t>& bytes, std::ostream& out) {
        out << HexText::Format(kind.assemble(ByteArray(bytes)).Span()) << '\n';
        return true;
      };
    }
    return [&kind](const std::vector<std::uint8_t>& bytes, std::ostream& out) {
      // A frame too short to hold a payload and its check bytes is bad input with status 2, not a
      // BAD frame with status 1. For example, "07" as xor has 1 byte where 2 are needed.
      if (bytes.size() < kind.minimumFrame) {
        throw InputError{"frame " + HexText::Quote(HexText::Format(bytes)) + " is too short to validate as " +
                         kind.name + ": it needs at least " + std::to_string(kind.minimumFrame) + " bytes"};
      }
      ByteArray payload;
      const bool valid = kind.validate(ByteArray(bytes), payload);
      out << (valid ? "OK" : "BAD");
      // The payload follows BAD as well as OK; the space is written only with it, so an empty
      // payload leaves no trailing blank.
      if (!payload.empty()) out << ' ' << HexText::Format(payload.Span());
      out << '\n';
      return valid;
    };
  }
  throw InputError{"unknown command " + HexText::QuoteBounded(command) + " (see " + kProgram + " --help)"};
}

void Report(std::ostream& err, const std::optional<std::size_t>& line, const std::string& message) {
  err << kProgram << ": ";
  if (line) err << "line " << *line << ": ";
  err << message << '\n';
}

}  // namespace

std::string FrameCommand::Usage() {
  return R"(Usage: valdra-frame COMMAND [KIND] [HEX...]

Check bytes and frames for instruments.

Commands:
  crc16 HEX...             print the CRC-16/MODBUS of the bytes, low byte first
  korvel HEX...            print the Korvel axle indicator CRC (CRC-16/XMODEM),
                           high byte first
  checksum HEX...          print the XOR checksum byte
  assemble KIND HEX...     print the frame: the bytes followed by their check bytes
  validate KIND HEX...     check a frame's trailing check bytes; print OK or BAD
                           and the payload
  --help, -h               print this text

Kinds:
  modbus   payload, CRC-16/MODBUS low byte, high byte (frames of 3 bytes or more)
  korvel   payload, CRC-16/XMODEM high byte, low byte (frames of 3 bytes or more)
  xor      payload, XOR of the payload bytes          (frames of 2 bytes or more)

HEX is bytes as pairs of hex digits, written apart or together, or joined by
'-' or ':' (01 03, 0103, 01-03 and 01:03 are the same two bytes). Output bytes
are uppercase pairs separated by single spaces.

Without HEX arguments the command reads standard input, one frame per line
(blank lines are skipped), and writes one line for each.

Examples:
  valdra-frame crc16 31 32 33 34 35 36 37 38 39        -> 37 4B
  valdra-frame assemble modbus 01 03 00 00 00 01       -> 01 03 00 00 00 01 84 0A
  valdra-frame validate modbus 01:03:00:00:00:01:84:0A -> OK 01 03 00 00 00 01

Exit status:
  0  done (for validate: every frame was OK)
  1  validate found a frame whose check bytes do not match
  2  bad usage or input: an unknown command or kind, a token that is not hex
     pairs, or a frame too short to validate; a one-line message naming it
     goes to standard error (in stdin mode with its line number, and the
     remaining lines are still read)
)";
}

int FrameCommand::Run(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                      std::ostream& err) {
  // Help wins wherever it stands, even after a command and kind as in "validate modbus --help", so
  // this search runs before anything is interpreted.
  if (std::find_if(arguments.begin(), arguments.end(),
                   [](const std::string& a) { return a == "--help" || a == "-h"; }) != arguments.end()) {
    out << Usage();
    return kSuccess;
  }
  // ActionFor reads arguments[0] unchecked and relies on this return.
  if (arguments.empty()) {
    Report(err, std::nullopt, "no command given (see valdra-frame --help)");
    return kBadInput;
  }

  FrameAction action;
  std::size_t hexStart = 0;
  try {
    action = ActionFor(arguments, hexStart);
  } catch (const InputError& error) {
    Report(err, std::nullopt, error.message);
    return kBadInput;
  }

  // One frame from the arguments.
  if (hexStart < arguments.size()) {
    try {
      // An argument may hold several tokens ("01 03" quoted in the shell).
      std::vector<std::string> tokens;
      // All remaining arguments together spell one frame, so "0103" "0000" is four bytes and not
      // two frames.
      for (std::size_t i = hexStart; i < arguments.size(); ++i) {
        for (std::string& token : HexText::SplitLine(arguments[i])) tokens.push_back(std::move(token));
      }
      const std::vector<std::uint8_t> bytes = HexText::Parse(tokens);
      // Parsing has finished by now, so a bad token leaves `out` untouched. An argument of only
      // white space still selects this branch and gives a frame of no bytes, unlike a blank line
      // of standard input, which is skipped.
      return action(bytes, out) ? kSuccess : kInvalidFrame;
    } catch (const HexText::Error& error) {
      Report(err, std::nullopt, error.what());
    } catch (const InputError& error) {
      Report(err, std::nullopt, error.message);
    }
    return kBadInput;
  }

  // One frame per line of standard input.
  int status = kSuccess;
  std::string line;
  // The count advances in the loop header, so skipped blank lines are numbered too and a reported
  // number matches the input.
  for (std::size_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
    const std::vector<std::string> tokens = HexText::SplitLine(line);
    if (tokens.empty()) continue;
    try {
      // The statuses are ordered by severity, and max keeps the worst: after a bad line, an
      // invalid frame gives max(2, 1) = 2. The handlers below can assign 2 outright because
      // nothing ranks higher.
      if (!action(HexText::Parse(tokens), out)) status = std::max(status, kInvalidFrame);
    } catch (const HexText::Error& error) {
      Report(err, lineNumber, error.what());
      status = kBadInput;
    } catch (const InputError& error) {
      Report(err, lineNumber, error.message);
      status = kBadInput;
    }
  }
  return status;
}

}  // namespace ValdraFrame
