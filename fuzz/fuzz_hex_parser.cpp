// Drives valdra-frame's hex parser and command handling with arbitrary text.
//
// Invariants: whatever parses formats back to text that parses to the same
// bytes; a parse error names one of the tokens; a command line (the first
// line of the input) with the rest as standard input ends with status 0, 1
// or 2 and writes nothing but one-line messages to the error stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "FrameCommand.h"
#include "HexText.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ValdraFrame::FrameCommand;
  using ValdraFrame::HexText;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> tokens = HexText::SplitLine(text);
  try {
    const std::vector<std::uint8_t> bytes = HexText::Parse(tokens);
    Require(HexText::Parse(HexText::SplitLine(HexText::Format(bytes))) == bytes, "format then parse");
  } catch (const HexText::Error& error) {
    bool named = false;
    for (const std::string& token : tokens) named = named || token == error.Token();
    Require(named, "the error names a token");
    Require(std::string_view(error.what()).find('\n') == std::string_view::npos, "one-line message");
  }

  const std::size_t newline = text.find('\n');
  const std::vector<std::string> arguments = HexText::SplitLine(text.substr(0, newline));
  std::istringstream in(newline == std::string_view::npos ? std::string() : std::string(text.substr(newline + 1)));
  std::ostringstream out;
  std::ostringstream err;
  const int status = FrameCommand::Run(arguments, in, out, err);
  Require(status >= 0 && status <= 2, "exit status");
  Require((status == 2) == !err.str().empty(), "bad input, and only bad input, is reported");
  for (const char c : err.str()) Require(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F), "printable errors");
  return 0;
}
