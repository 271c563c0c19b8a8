/*
 * Checks the identity functions in two ways: on fixture trees whose answers are written down here,
 * and on the running machine, where each test gathers its expectation separately from /proc, /sys,
 * udev's database or a shell tool. In the fixture half, text, null and ManagementException are
 * folded into one optional text, so a row of plain values can describe a whole machine. In the
 * local half, the readers return nullopt for what the machine lacks, and the tests then accept the
 * matching exception, leave out a check or skip.
 */
#include "valdra/sundry/ComputerHelper.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "valdra/platform/management/ManagementClass.h"
#include "valdra/platform/management/ManagementException.h"
#include "valdra/platform/net/IPAddress.h"
#include "valdra/platform/net/IPHostEntry.h"
#include "valdra/platform/net/SocketException.h"
#include "valdra/sundry/internal/HostAddressText.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::Management;
using Valdra::Common::Toolkit::Platform::Net::IPAddress;
using Valdra::Common::Toolkit::Platform::Net::IPHostEntry;
using Valdra::Common::Toolkit::Platform::Net::SocketException;
using Valdra::Common::Toolkit::Sundry::ComputerHelper;
using Valdra::Common::Toolkit::Sundry::internal::HostAddressText;

// A scope throws ArgumentException when its directory does not exist. The test builds the scope
// outside Outcome, so a misspelt fixture name fails the test and cannot pass as "throws".
ManagementScope Fixture(const std::string& name) { return ManagementScope(std::string(VALDRA_TEST_DATA_DIR) + "/" + name); }

// ---- Machines described by fixture trees ----

// What each identity function gives on a fixture; "throws" for a
// ManagementException, nullopt for a null disk identifier.
struct FixtureCase {
  const char* fixture;
  const char* mac;
  // Three outcomes share this field: a serial, kThrows, or nullopt where the function itself
  // returns null. The other two fields have no form for null, so a null MAC or CPU result fails
  // the comparison.
  std::optional<const char*> disk;
  const char* cpu;
};

constexpr const char* kThrows = "throws";

// GoogleTest prints a parameter with this operator, so a failure names the fixture.
std::ostream& operator<<(std::ostream& out, const FixtureCase& c) { return out << c.fixture; }

class ComputerHelperFixtureTest : public testing::TestWithParam<FixtureCase> {};

// The optional return type takes both plain strings and results that are already optional. Only
// ManagementException becomes a value; another exception type escapes and fails the test.
template <class Call>
std::optional<std::string> Outcome(Call call) {
  try {
    return call();
  } catch (const ManagementException&) {
    return kThrows;
  }
}

TEST_P(ComputerHelperFixtureTest, ReportsTheMachinesIdentity) {
  const FixtureCase& c = GetParam();
  const ManagementScope scope = Fixture(c.fixture);
  EXPECT_EQ(Outcome([&] { return ComputerHelper::GetMACAddress(scope); }), c.mac);
  // The expected pointer is turned into an owned string first, while nullopt stays nullopt, so a
  // null serial is kept apart from an empty one.
  EXPECT_EQ(Outcome([&] { return ComputerHelper::GetDiskSequenceID(scope); }),
            c.disk ? std::optional<std::string>(*c.disk) : std::nullopt);
  EXPECT_EQ(Outcome([&] { return ComputerHelper::GetCPUSequenceID(scope); }), c.cpu);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ComputerHelperFixtureTest,
    testing::Values(
        // wlan0 has the lowest index of the selected adapters; sda's serial is udev's.
        FixtureCase{"typical", "02:FC:00:00:00:09", "WD-WCC4E1234567", "BFEBFBFF000906EA"},
        // No adapter selected: the empty text. A disk without serial: null. ARM: MIDR.
        FixtureCase{"no-selected-adapter", "", std::nullopt, "00000000410FD083"},
        // The selected tunnel has no MAC; no disks; a processor without identifier.
        FixtureCase{"selected-tunnel", "", kThrows, kThrows},
        FixtureCase{"no-instances", kThrows, kThrows, kThrows}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
      // Test names may hold only letters, digits and underscores, so "no-selected-adapter" becomes
      // "no_selected_adapter". Fixture names must stay distinct after this replacement.
      std::string name = info.param.fixture;
      for (char& ch : name) if (ch == '-') ch = '_';
      return name;
    });

// ---- The address text ----

TEST(HostAddressTextTest, JoinsTheFirstAddressBytesInDecimal) {
  const IPHostEntry entry("host", {IPAddress::FromBytes(std::vector<std::uint8_t>{192, 168, 1, 20}),
                                   IPAddress::FromBytes(std::vector<std::uint8_t>{10, 0, 0, 1})});
  EXPECT_EQ(HostAddressText::FirstAddress(entry), "192.168.1.20");
}

// The text is not the usual colon form: each byte is written in decimal and joined by dots, so
// 0xfe, 0x80 begin it as "254.128" and 0x0a, 0x01 end it as "10.1".
TEST(HostAddressTextTest, AnIPv6AddressGivesItsSixteenBytes) {
  const std::vector<std::uint8_t> bytes{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x01};
  const IPHostEntry entry("host", {IPAddress::FromBytes(bytes)});
  EXPECT_EQ(HostAddressText::FirstAddress(entry), "254.128.0.0.0.0.0.0.0.0.0.0.0.0.10.1");
}

// A host entry with an empty address list is a different failure from a name that does not
// resolve, which GetIPAddress reports as a SocketException.
TEST(HostAddressTextTest, AHostWithoutAddressIsAManagementError) {
  EXPECT_THROW(HostAddressText::FirstAddress(IPHostEntry("host", {})), ManagementException);
}

// ---- The running machine, checked against the system's own tools ----

// The standard output of a shell command, or none when it fails.
std::optional<std::string> RunCommand(const std::string& command) {
  // popen starts a shell, so a command that is not installed still yields a pipe; that failure
  // shows only in the exit status read below.
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // pclose waits for the command and gives its status. Output already read is dropped when the
  // status is not zero, so callers never compare against a partial answer.
  return pclose(pipe) == 0 ? std::optional<std::string>(output) : std::nullopt;
}

// Without a newline, find gives npos and substr returns the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Nullopt means the file could not be opened; an empty file gives the empty text. Trailing
// whitespace is cut because kernel files end in a newline, which would spoil the comparisons and
// the paths built from the content.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  std::string text = content.str();
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

TEST(ComputerHelperLocalMachineTest, ComputerNameIsWhatHostnameSays) {
  const std::string name = ComputerHelper::GetComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name, ReadFile("/proc/sys/kernel/hostname"));
  // The tool is a second opinion only: where it is missing or fails, the kernel's file above has
  // already settled the name.
  if (const std::optional<std::string> hostname = RunCommand("hostname")) {
    EXPECT_EQ(name, FirstLine(*hostname));
  }
}

TEST(ComputerHelperLocalMachineTest, IPAddressIsTheFirstThatGetentResolves) {
  const std::string name = ComputerHelper::GetComputerName();
  // "getent ahosts" asks the same resolver (getaddrinfo), first line first.
  const std::optional<std::string> resolved = RunCommand("getent ahosts '" + name + "'");
  if (!resolved) {
    EXPECT_THROW(ComputerHelper::GetIPAddress(), SocketException) << "the host name does not resolve";
    return;
  }
  // A line of getent holds the address, then the socket type and perhaps a name; the extraction
  // below keeps the first word.
  std::istringstream firstLine(FirstLine(*resolved));
  std::string expectedText;
  firstLine >> expectedText;
  // Sixteen bytes hold either family; an IPv4 address fills the first four only.
  std::uint8_t bytes[16];
  std::vector<std::uint8_t> expected;
  // inet_pton returns 1 only for a valid text of the given family, so IPv4 is tried first and IPv6
  // after it. The bytes come in network order, the order in which JoinDecimal must write them.
  if (inet_pton(AF_INET, expectedText.c_str(), bytes) == 1) {
    expected.assign(bytes, bytes + 4);
  } else {
    ASSERT_EQ(inet_pton(AF_INET6, expectedText.c_str(), bytes), 1) << expectedText;
    expected.assign(bytes, bytes + 16);
  }
  EXPECT_EQ(ComputerHelper::GetIPAddress(), HostAddressText::JoinDecimal(expected));
  // The address is also one that "getent hosts" gives for the name.
  if (const std::optional<std::string> hosts = RunCommand("getent hosts '" + name + "'"); hosts && expected.size() == 4) {
    EXPECT_NE(hosts->find(expectedText), std::string::npos) << *hosts;
  }
}

struct SysAdapter {
  std::string address;
  bool up;
  bool loopback;
};

// Reads the adapters straight from sysfs, without the management classes, so that the tests
// compare two separate readings.
std::map<std::string, SysAdapter> SysAdapters() {
  std::map<std::string, SysAdapter> adapters;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
    if (!entry.is_directory()) continue;  // bonding_masters, where the bonding driver is loaded
    // The flags file holds hexadecimal text such as "0x1003"; base 16 accepts the prefix. An
    // unreadable file counts as 0, neither up nor loopback.
    const unsigned long flags = std::stoul(ReadFile(entry.path() / "flags").value_or("0"), nullptr, 16);
    std::string address = ReadFile(entry.path() / "address").value_or("");
    // Sysfs writes addresses in lower case, the toolkit in upper case.
    for (char& ch : address) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Bit 0x1 is the kernel's "up" flag and 0x8 its "loopback" flag: 0x9 gives both, 0x1003 gives
    // up but not loopback.
    adapters[entry.path().filename()] = SysAdapter{address, (flags & 0x1) != 0, (flags & 0x8) != 0};
  }
  return adapters;
}

TEST(ComputerHelperLocalMachineTest, AdaptersAreThoseOfSysClassNet) {
  const std::map<std::string, SysAdapter> expected = SysAdapters();
  std::set<std::string> names;
  for (const ManagementObject& adapter : ManagementClass("Linux_NetworkAdapter").GetInstances()) {
    const std::string name = adapter["Name"].As<std::string>();
    names.insert(name);
    // This must stop the test, because the at() calls below throw for an unknown name.
    ASSERT_TRUE(expected.contains(name)) << name;
    EXPECT_EQ(adapter["IsUp"].As<bool>(), expected.at(name).up) << name;
    EXPECT_EQ(adapter["IsLoopback"].As<bool>(), expected.at(name).loopback) << name;
    if (expected.at(name).loopback) {
      // The kernel always gives the loopback adapter an address.
      EXPECT_FALSE(adapter["IPAddresses"].As<ManagementValue::StringArray>().empty());
    }
  }
  // Each name was found in the expected map, so equal sizes prove that the two sets are the same
  // and no adapter was left out.
  EXPECT_EQ(names.size(), expected.size());
}

TEST(ComputerHelperLocalMachineTest, MACAddressIsThatOfAnUpNonLoopbackAdapter) {
  const std::string mac = ComputerHelper::GetMACAddress();
  // An empty text is a valid answer only if no adapter is selected, so that is proved before the
  // test is skipped.
  if (mac.empty()) {
    for (const ManagementObject& adapter : ManagementClass("Linux_NetworkAdapter").GetInstances()) {
      EXPECT_FALSE(adapter["IPEnabled"].As<bool>()) << adapter["Name"].As<std::string>();
    }
    GTEST_SKIP() << "this machine has no adapter that is up, not loopback and has an IP address";
  }
  bool found = false;
  for (const auto& [name, adapter] : SysAdapters()) {
    if (adapter.address == mac && adapter.up && !adapter.loopback) found = true;
  }
  EXPECT_TRUE(found) << mac << " is no up, non-loopback adapter's address in /sys/class/net";
}

TEST(ComputerHelperLocalMachineTest, DiskSerialIsOneThatSysfsOrUdevReports) {
  std::set<std::string> serials;
  bool physicalDisk = false;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/block")) {
    const std::string name = entry.path().filename();
    // A disk counts as physical when it has a device entry and is neither a loop nor an optical
    // drive.
    if (!std::filesystem::exists(entry.path() / "device") || name.starts_with("loop") || name.starts_with("sr")) continue;
    physicalDisk = true;
    for (const char* file : {"serial", "device/serial"}) {
      if (auto serial = ReadFile(entry.path() / file); serial && !serial->empty()) serials.insert(*serial);
    }
    // The dev file holds "major:minor", so a disk with "8:0" has its udev record in
    // /run/udev/data/b8:0.
    if (auto device = ReadFile(entry.path() / "dev")) {
      if (auto udev = ReadFile("/run/udev/data/b" + *device)) {
        const std::size_t key = udev->find("E:ID_SERIAL_SHORT=");
        // The key is 18 characters long; the value runs from there to the end of its line.
        if (key != std::string::npos) serials.insert(FirstLine(udev->substr(key + 18)));
      }
    }
  }
  if (!physicalDisk) {
    EXPECT_THROW(ComputerHelper::GetDiskSequenceID(), ManagementException);
    GTEST_SKIP() << "this machine has no physical disk in /sys/block";
  }
  const std::optional<std::string> serial = ComputerHelper::GetDiskSequenceID();
  if (!serial) GTEST_SKIP() << "the first disk reports no serial number";
  // Serials of all physical disks were gathered, so the check does not depend on which disk the
  // toolkit takes as first.
  EXPECT_TRUE(serials.contains(*serial)) << *serial;
}

TEST(ComputerHelperLocalMachineTest, CPUIdentifierMatchesProcCpuinfo) {
  const std::string id = ComputerHelper::GetCPUSequenceID();
  ASSERT_EQ(id.size(), 16u) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;

  const std::string cpuinfo = ReadFile("/proc/cpuinfo").value_or("");
  std::map<std::string, std::string> first;
  std::istringstream lines(cpuinfo);
  // The blank line after the first processor's block ends the loop, so later processors do not
  // overwrite its values.
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    // Skips the colon and the space after it; the length check keeps substr in range when nothing
    // follows the colon.
    first[key] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
  }
  if (!first.contains("cpu family")) GTEST_SKIP() << "not an x86 processor; checked only for its form";

  // The first eight digits are EDX, the last eight EAX. For "BFEBFBFF000906EA", EAX is 0x906EA:
  // base family 6, model 0x9E (158), from extended model 9 and model E, and stepping 10.
  const unsigned long long edx = std::stoull(id.substr(0, 8), nullptr, 16);
  const unsigned long long eax = std::stoull(id.substr(8), nullptr, 16);
  const unsigned long long baseFamily = (eax >> 8) & 0xF;
  // The extended family is added only to base family 15: EAX 0x00800F12 gives 15 + 8 = 23. The
  // extended model counts for base families 6 and 15.
  const unsigned long long family = baseFamily == 0xF ? baseFamily + ((eax >> 20) & 0xFF) : baseFamily;
  const unsigned long long model =
      baseFamily == 0x6 || baseFamily == 0xF ? ((eax >> 16) & 0xF) << 4 | ((eax >> 4) & 0xF) : (eax >> 4) & 0xF;
  EXPECT_EQ(family, std::stoull(first["cpu family"]));
  EXPECT_EQ(model, std::stoull(first["model"]));
  EXPECT_EQ(eax & 0xF, std::stoull(first["stepping"]));

  // Every leaf-1 EDX feature the kernel lists is set in the identifier (the
  // kernel may hide features, never invent these).
  const std::map<std::string, int> edxBits = {{"fpu", 0},  {"de", 2},     {"pse", 3},   {"tsc", 4},    {"msr", 5},
                                              {"pae", 6},  {"mce", 7},    {"cx8", 8},   {"apic", 9},   {"sep", 11},
                                              {"mtrr", 12}, {"pge", 13},  {"mca", 14},  {"cmov", 15},  {"pat", 16},
                                              {"pse36", 17}, {"clflush", 19}, {"mmx", 23}, {"fxsr", 24}, {"sse", 25},
                                              {"sse2", 26}, {"ss", 27},   {"ht", 28},   {"tm", 29},    {"pbe", 31}};
  std::istringstream flags(first["flags"]);
  for (std::string flag; flags >> flag;) {
    // Most kernel flags come from other registers or leaves and are passed over. The check runs
    // one way only: a bit set in the identifier without a kernel flag is no failure.
    if (const auto bit = edxBits.find(flag); bit != edxBits.end()) {
      EXPECT_TRUE((edx >> bit->second) & 1) << flag << " listed by the kernel but not in " << id;
    }
  }
}

TEST(ComputerHelperLocalMachineTest, ProcessorsArePackagesOfProcCpuinfo) {
  const std::string cpuinfo = ReadFile("/proc/cpuinfo").value_or("");
  std::set<std::string> packages;
  std::uint64_t logical = 0;
  std::istringstream lines(cpuinfo);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("processor")) ++logical;
    // The whole line goes into the set, so the repeated lines of one package collapse into one
    // entry.
    if (line.starts_with("physical id")) packages.insert(line);
  }
  const ManagementObjectCollection processors = ManagementClass("Linux_Processor").GetInstances();
  // Where the kernel gives no "physical id", as on many ARM machines, the whole machine counts as
  // one package.
  EXPECT_EQ(processors.Count(), std::max<std::size_t>(packages.size(), 1));
  std::uint64_t counted = 0;
  for (const ManagementObject& processor : processors) counted += processor["NumberOfLogicalProcessors"].As<std::uint64_t>();
  // The sum over the packages must give each logical processor once: none lost, none counted in
  // two packages.
  EXPECT_EQ(counted, logical);
}

}  // namespace
