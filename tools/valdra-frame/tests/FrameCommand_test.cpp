// The commands in-process, and the built program through a real process
// with its own standard streams.
#include "FrameCommand.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare environ; it is handed to posix_spawn so that the child
// gets this process's environment.
extern char** environ;

namespace ValdraFrameTests {

using ValdraFrame::FrameCommand;

// What one run left behind, in the same form for both ways of running, so that ExpectOutcome can
// check either. RunProgram uses status -1 for a program that did not start or did not exit
// normally.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = FrameCommand::Run(arguments, in, out, err);
  return {status, out.str(), err.str()};
}

// One command line with its expected results. The in-process suite runs the whole table and the
// process suite a selection from it.
struct CommandCase {
  // Becomes part of the GoogleTest test name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::vector<std::string> arguments;
  std::string input;
  int status;
  std::string out;
  std::string errPart;  // empty: nothing on stderr
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case by its name instead
// of dumping its bytes. It has to stay in the namespace of CommandCase.
std::ostream& operator<<(std::ostream& out, const CommandCase& c) { return out << c.name; }

// The table is built on first use and lives until exit, so references to it stay valid. The
// process suite below picks cases by position, so inserting or removing one before the end changes
// which cases it runs.
const std::vector<CommandCase>& CommandCases() {
  static const std::vector<CommandCase> cases = {
      {"Crc16", {"crc16", "31", "32", "33", "34", "35", "36", "37", "38", "39"}, "", 0, "37 4B\n", ""},
      {"Crc16Joined", {"crc16", "313233343536373839"}, "", 0, "37 4B\n", ""},
      {"Korvel", {"korvel", "31-32-33-34-35-36-37-38-39"}, "", 0, "31 C3\n", ""},
      {"CheckSum", {"checksum", "01:02:04"}, "", 0, "07\n", ""},
      {"AssembleModbus", {"assemble", "modbus", "01", "03", "00", "00", "00", "01"}, "", 0,
       "01 03 00 00 00 01 84 0A\n", ""},
      {"AssembleKorvel", {"assemble", "korvel", "313233343536373839"}, "", 0,
       "31 32 33 34 35 36 37 38 39 31 C3\n", ""},
      {"AssembleXor", {"assemble", "xor", "01", "02", "04"}, "", 0, "01 02 04 07\n", ""},
      {"ValidateOk", {"validate", "modbus", "01 03 00 00 00 01 84 0A"}, "", 0, "OK 01 03 00 00 00 01\n", ""},
      {"ValidateJoinedTokens", {"validate", "modbus", "0103", "0000", "0001840a"}, "", 0, "OK 01 03 00 00 00 01\n",
       ""},
      {"ValidateBad", {"validate", "modbus", "01", "03", "00", "00", "00", "01", "84", "0B"}, "", 1,
       "BAD 01 03 00 00 00 01\n", ""},
      {"ValidateKorvelAsModbus", {"validate", "modbus", "31323334353637383931C3"}, "", 1,
       "BAD 31 32 33 34 35 36 37 38 39\n", ""},
      {"ValidateXorShortest", {"validate", "xor", "00", "00"}, "", 0, "OK 00\n", ""},
      {"TooShort", {"validate", "modbus", "01", "02"}, "", 2, "", "frame \"01 02\" is too short"},
      {"TooShortXor", {"validate", "xor", "07"}, "", 2, "", "at least 2 bytes"},
      {"OddDigits", {"crc16", "01", "3"}, "", 2, "", "\"3\": odd number of hex digits"},
      {"NotHex", {"assemble", "xor", "0G"}, "", 2, "", "\"0G\": 'G' is not a hex digit"},
      {"UnknownKind", {"assemble", "crc32", "01"}, "", 2, "", "unknown frame kind \"crc32\""},
      {"MissingKind", {"validate"}, "", 2, "", "needs a frame kind"},
      {"UnknownCommand", {"frobnicate", "01"}, "", 2, "", "unknown command \"frobnicate\""},
      {"NoCommand", {}, "", 2, "", "no command given"},
      {"StdinOneFramePerLine", {"crc16"}, "313233343536373839\n\n01 03 00 00 00 01\r\n", 0, "37 4B\n84 0A\n", ""},
      {"StdinValidateMixed", {"validate", "korvel"}, "31323334353637383931C3\n31323334353637383931C4\n", 1,
       "OK 31 32 33 34 35 36 37 38 39\nBAD 31 32 33 34 35 36 37 38 39\n", ""},
      {"StdinBadLineKeepsGoing", {"assemble", "modbus"}, "01 03 00 00 00 01\nzz\n01\n", 2,
       "01 03 00 00 00 01 84 0A\n01 7E 80\n", "line 2: \"zz\": 'z' is not a hex digit"},
      {"StdinTooShortLine", {"validate", "xor"}, "01 02 04 07\n07\n", 2, "OK 01 02 04\n", "line 2: frame \"07\""},
      {"StdinEmpty", {"checksum"}, "", 0, "", ""},
  };
  return cases;
}

// The checks both ways of running a case share; an error must contain the
// case's text.
void ExpectOutcome(const Outcome& outcome, const CommandCase& c) {
  // Status and standard output must match exactly, while errPart needs only to occur somewhere in
  // the error text. A case without errPart demands a silent standard error.
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.out, c.out);
  if (c.errPart.empty()) {
    EXPECT_EQ(outcome.err, "");
  } else {
    EXPECT_NE(outcome.err.find(c.errPart), std::string::npos) << outcome.err;
  }
}

class FrameCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(FrameCommandTest, InProcess) {
  const CommandCase& c = GetParam();
  const Outcome outcome = RunInProcess(c.arguments, c.input);
  ExpectOutcome(outcome, c);
  if (!c.errPart.empty()) {
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(outcome.err.rfind("valdra-frame: ", 0), 0u) << outcome.err;
  }
}

// Names each test after its case, so that a failure reads Crc16 or TooShort rather than an index.
INSTANTIATE_TEST_SUITE_P(Commands, FrameCommandTest, testing::ValuesIn(CommandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameCommandHelpTest, HelpExplainsEveryCommandKindAndStatus) {
  // The last list puts --help after a complete command and kind, where a HEX argument could stand.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"validate", "modbus", "--help"}}) {
    const Outcome outcome = RunInProcess(arguments);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    for (const char* word : {"crc16", "korvel", "checksum", "assemble", "validate", "modbus", "xor",
                             "standard input", "Exit status", "01:03"}) {
      EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
    }
  }
}

// ---- The built program ---------------------------------------------------------

// Runs valdra-frame with `arguments`, `input` on its standard input, and its
// output and errors captured in files.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& input) {
  // mkdtemp replaces the X characters in place, so it needs a writable string, and the finished
  // path is read back from it.
  std::string pattern = (std::filesystem::temp_directory_path() / "valdra-frame-test-XXXXXX").string();
  // The ASSERT_ macros return without a value and so do not fit a function that returns an
  // Outcome; ADD_FAILURE records the failure and goes on.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  const std::string base = pattern;
  const std::string inPath = base + "/in";
  const std::string outPath = base + "/out";
  const std::string errPath = base + "/err";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(inPath) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With files instead of pipes, neither side can block on a full pipe, so the parent can simply
  // wait for the child even with 10 MB of input. The three actions become the child's descriptors
  // 0, 1 and 2.
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv{VALDRA_FRAME_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> cArgv;
  // These pointers lead into the strings of `argv`, which must not be changed or resized until the
  // spawn is done. posix_spawn finds the end of the list by the null pointer added after them.
  for (std::string& a : argv) cArgv.push_back(a.data());
  cArgv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number, not -1 with errno, so any value other than 0 means that
  // no child was started. It takes the path as given and does not search PATH.
  const int spawned = posix_spawn(&pid, VALDRA_FRAME_PROGRAM, &actions, nullptr, cArgv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome{-1, "", ""};
  if (spawned != 0) {
    ADD_FAILURE() << "could not start " << VALDRA_FRAME_PROGRAM;
  } else {
    int wstatus = 0;
    // The output files are complete only once the child has ended, so this wait must come before
    // they are read.
    waitpid(pid, &wstatus, 0);
    // A child killed by a signal gives -1, which no case expects, so a crash cannot pass for an
    // exit status.
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  // A file that cannot be opened reads as empty text.
  auto slurp = [](const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  outcome.out = slurp(outPath);
  outcome.err = slurp(errPath);
  // The files go first because rmdir removes only an empty directory.
  for (const std::string& path : {inPath, outPath, errPath}) std::remove(path.c_str());
  rmdir(base.c_str());
  return outcome;
}

// A suite of its own, because cases are instantiated per suite and this one runs fewer of them
// than FrameCommandTest.
class FrameProgramTest : public testing::TestWithParam<CommandCase> {};

TEST_P(FrameProgramTest, AsAProcess) {
  const CommandCase& c = GetParam();
  const Outcome outcome = RunProgram(c.arguments, c.input);
  ExpectOutcome(outcome, c);
  // One line naming the problem.
  if (!c.errPart.empty()) {
    // When the first newline is also the last character, the message is exactly one line.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
}

// A selection that covers each exit status, stdin mode and a bad line.
INSTANTIATE_TEST_SUITE_P(Commands, FrameProgramTest,
                         testing::Values(CommandCases()[0], CommandCases()[4], CommandCases()[7], CommandCases()[9],
                                         CommandCases()[12], CommandCases()[14], CommandCases()[16],
                                         CommandCases()[19], CommandCases()[20], CommandCases()[21]),
                         [](const auto& info) { return std::string(info.param.name); });

// A 10 MB line with one bad digit, and an unknown command as long: each
// error stays one short line.
TEST(FrameProgramLongInputTest, ErrorsQuoteABoundedPrefix) {
  // The zeros pair up without fault, so the error comes at the final x, byte 10,000,001, far
  // beyond the 32 bytes that are quoted.
  const std::string line = std::string(10'000'000, '0') + "x";
  for (const auto& [arguments, input] :
       {std::pair<std::vector<std::string>, std::string>{{"crc16"}, line + "\n"},
        {{std::string(100'000, 'c')}, ""},
        {{"validate", std::string(100'000, 'k'), "00"}, ""}}) {
    const Outcome outcome = RunProgram(arguments, input);
    EXPECT_EQ(outcome.status, 2);
    // The long line's message takes 124 bytes: the program name and line number, 32 quoted zeros
    // with the ellipsis, the length, the fault and its position.
    EXPECT_LT(outcome.err.size(), 200u) << outcome.err.substr(0, 300);
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1);
    // QuoteBounded adds this ending only to text over kQuoteLimit, so finding it shows that the
    // text was shortened.
    EXPECT_NE(outcome.err.find(" bytes)"), std::string::npos) << outcome.err.substr(0, 300);
  }
}

TEST(FrameProgramHelpTest, HelpGoesToStandardOutput) {
  const Outcome outcome = RunProgram({"--help"}, "");
  EXPECT_EQ(outcome.status, 0);
  // Compares the separately built program with the Usage linked into this test, so the two must
  // come from the same source.
  EXPECT_EQ(outcome.out, FrameCommand::Usage());
  EXPECT_EQ(outcome.err, "");
}

}  // namespace ValdraFrameTests
