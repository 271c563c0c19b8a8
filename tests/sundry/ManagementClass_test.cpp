// The management classes read from fixture trees: fake /sys and /proc
// directories under tests/sundry/data, one per machine shape.
#include "valdra/platform/management/ManagementClass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/management/ManagementException.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::Management;
using Valdra::Common::Toolkit::Platform::ArgumentException;
using StringArray = ManagementValue::StringArray;

// The scope's constructor throws for a missing directory, so a wrong fixture name cannot pass for
// a machine without instances.
ManagementScope FixtureScope(const std::string& name) { return ManagementScope(std::string(VALDRA_TEST_DATA_DIR) + "/" + name); }

// Keeps the order of the collection, so comparing its result checks the order as well as the
// values. Null becomes "<null>", which keeps it apart from an empty text; an unknown property name
// throws.
std::vector<std::string> Texts(const ManagementObjectCollection& instances, const char* property) {
  std::vector<std::string> texts;
  for (const ManagementObject& instance : instances) texts.push_back(instance[property].ToText().value_or("<null>"));
  return texts;
}

TEST(ManagementClassTest, KnowsItsClassesByNameWithoutRegardToCase) {
  // The comparison fixes the order of the names too.
  EXPECT_EQ(ManagementClass::GetClassNames(),
            (std::vector<std::string>{"Linux_NetworkAdapter", "Linux_DiskDrive", "Linux_Processor"}));
  const ManagementObjectCollection adapters = ManagementClass(FixtureScope("typical"), "linux_networkadapter").GetInstances();
  ASSERT_EQ(adapters.Count(), 4u);
  // The instance carries the class's own spelling, not the lower-case one used to ask for it.
  EXPECT_EQ(adapters.begin()->ClassName(), "Linux_NetworkAdapter");
}

TEST(ManagementClassTest, AnUnknownClassIsNotFound) {
  // Construction accepts any name; the lookup fails only when instances are asked for. The object
  // is therefore built outside EXPECT_THROW, which would otherwise hide a throwing constructor.
  const ManagementClass unknown(FixtureScope("typical"), "Win32_NetworkAdapterConfiguration");
  EXPECT_THROW(unknown.GetInstances(), ManagementException);
}

TEST(ManagementClassTest, AScopeNeedsAnExistingDirectory) {
  try {
    // The directory is checked when the scope is built, before any class reads from it. The
    // exception is caught by hand because its parameter name is checked too.
    ManagementScope scope(std::string(VALDRA_TEST_DATA_DIR) + "/no-such-machine");
    FAIL() << "no exception";
  } catch (const ArgumentException& error) {
    EXPECT_EQ(error.ParamName(), "root");
  }
  EXPECT_THROW(ManagementScope(""), ArgumentException);
}

TEST(NetworkAdapterClassTest, ListsAdaptersByInterfaceIndexWithTheirState) {
  const ManagementObjectCollection adapters = ManagementClass(FixtureScope("typical"), "Linux_NetworkAdapter").GetInstances();
  // The order is by interface index, not by name: sorted by name, enp0s3 would come first and lo
  // third.
  EXPECT_EQ(Texts(adapters, "Name"), (std::vector<std::string>{"lo", "enp0s3", "wlan0", "eth1"}));
  // Two adapters are selected. The one with the lower index, wlan0, comes first, and its address
  // is the one that GetMACAddress gives for this fixture.
  EXPECT_EQ(Texts(adapters, "IPEnabled"), (std::vector<std::string>{"False", "False", "True", "True"}));

  // Two steps from the start is the third adapter, wlan0.
  const ManagementObject& wlan = *std::next(adapters.begin(), 2);
  EXPECT_EQ(wlan["InterfaceIndex"].As<std::uint64_t>(), 3u);
  EXPECT_EQ(wlan["MACAddress"].As<std::string>(), "02:FC:00:00:00:09");
  EXPECT_TRUE(wlan["IsUp"].As<bool>());
  EXPECT_FALSE(wlan["IsLoopback"].As<bool>());
  EXPECT_EQ(wlan["IPAddresses"].As<StringArray>(), StringArray{"fd00::9"});

  const ManagementObject& loopback = *adapters.begin();
  EXPECT_TRUE(loopback["IsLoopback"].As<bool>());
  // The loopback adapter has an address and is still not IPEnabled, so an address alone does not
  // select an adapter.
  EXPECT_EQ(loopback["IPAddresses"].As<StringArray>(), StringArray{"::1"});
}

TEST(NetworkAdapterClassTest, UnknownFlagsLeaveTheSelectorNull) {
  const ManagementObjectCollection adapters =
      ManagementClass(FixtureScope("no-selected-adapter"), "Linux_NetworkAdapter").GetInstances();
  EXPECT_EQ(Texts(adapters, "Name"), (std::vector<std::string>{"lo", "eth0", "eth1", "eth2"}));
  // Null is not False: eth2 has an address, but its state is unknown, so nothing can be said about
  // its selection. As<bool> on such a value throws, so readers must ask IsNull first.
  EXPECT_EQ(Texts(adapters, "IPEnabled"), (std::vector<std::string>{"False", "False", "False", "<null>"}));
  const ManagementObject& unknown = *std::next(adapters.begin(), 3);
  EXPECT_TRUE(unknown["IsUp"].IsNull());
  EXPECT_EQ(unknown["IPAddresses"].As<StringArray>(), StringArray{"fd00::4"});
}

TEST(NetworkAdapterClassTest, PlainFilesOfSysClassNetAreNoAdapters) {
  // The typical fixture has the bonding driver's control file beside its
  // interfaces, as machines with the bonding module loaded do.
  ASSERT_TRUE(std::filesystem::is_regular_file(std::string(VALDRA_TEST_DATA_DIR) +
                                               "/typical/sys/class/net/bonding_masters"));
  const ManagementObjectCollection adapters = ManagementClass(FixtureScope("typical"), "Linux_NetworkAdapter").GetInstances();
  // The count below would also hold if the file had taken the place of a real adapter, so the
  // names are checked as well.
  for (const ManagementObject& adapter : adapters) EXPECT_NE(adapter["Name"].As<std::string>(), "bonding_masters");
  EXPECT_EQ(adapters.Count(), 4u);
}

TEST(NetworkAdapterClassTest, AnAdapterWithoutHardwareAddressHasANullMac) {
  const ManagementObjectCollection adapters =
      ManagementClass(FixtureScope("selected-tunnel"), "Linux_NetworkAdapter").GetInstances();
  const ManagementObject& tunnel = *std::next(adapters.begin(), 1);
  EXPECT_EQ(tunnel["Name"].As<std::string>(), "wg0");
  // Selection does not depend on a hardware address. This is the case in which GetMACAddress gives
  // the empty text although an adapter is selected.
  EXPECT_TRUE(tunnel["IPEnabled"].As<bool>());
  EXPECT_TRUE(tunnel["MACAddress"].IsNull());
}

TEST(DiskDriveClassTest, ListsPhysicalDisksInKernelNameOrderWithTheirSerials) {
  // The order decides which disk GetDiskSequenceID reports. It is not alphabetical, which would
  // put nvme0n1 first; here sda leads, and its serial is the one expected for this fixture.
  const ManagementObjectCollection disks = ManagementClass(FixtureScope("typical"), "Linux_DiskDrive").GetInstances();
  // loop0, zram0 and dm-0 are virtual, sr0 is optical.
  EXPECT_EQ(Texts(disks, "Name"), (std::vector<std::string>{"sda", "vda", "nvme0n1"}));
  // From the udev database, the disk's own serial file and its device's.
  EXPECT_EQ(Texts(disks, "SerialNumber"),
            (std::vector<std::string>{"WD-WCC4E1234567", "vd-serial-0001", "S4EVNX0N123456"}));
  const ManagementObject& sda = *disks.begin();
  EXPECT_EQ(sda["DeviceID"].As<std::string>(), "/dev/sda");
  EXPECT_EQ(sda["Model"].As<std::string>(), "WDC WD10EZEX-08W");
  // Size is in bytes: 1953525168 sectors of 512 bytes make 1000204886016, which needs the 64-bit
  // type.
  EXPECT_EQ(sda["Size"].As<std::uint64_t>(), 1953525168ull * 512);
  // The second disk, vda, gives no model; the property is still there, with a null value.
  EXPECT_TRUE(std::next(disks.begin())->Properties()["Model"].Value().IsNull());
}

TEST(DiskDriveClassTest, BlankOrMissingSerialsAreNull) {
  const ManagementObjectCollection disks =
      ManagementClass(FixtureScope("no-selected-adapter"), "Linux_DiskDrive").GetInstances();
  // Both disks are still listed. A missing serial makes the value null and does not remove the
  // instance, which is why GetDiskSequenceID gives null here but throws where there are no disks.
  EXPECT_EQ(Texts(disks, "SerialNumber"), (std::vector<std::string>{"<null>", "<null>"}));
}

TEST(ProcessorClassTest, OneInstancePerPackageWithTheCpuidFormOfItsIdentifier) {
  const ManagementObjectCollection processors = ManagementClass(FixtureScope("typical"), "Linux_Processor").GetInstances();
  EXPECT_EQ(Texts(processors, "DeviceID"), (std::vector<std::string>{"CPU0", "CPU1"}));
  EXPECT_EQ(Texts(processors, "NumberOfLogicalProcessors"), (std::vector<std::string>{"2", "2"}));
  // Both packages give the same text: the identifier describes the processor's model and features,
  // and does not tell one package from another.
  EXPECT_EQ(Texts(processors, "ProcessorId"), (std::vector<std::string>{"BFEBFBFF000906EA", "BFEBFBFF000906EA"}));
  EXPECT_EQ(processors.begin()->Properties()["Manufacturer"].Value().As<std::string>(), "GenuineIntel");
  EXPECT_EQ((*processors.begin())["Name"].As<std::string>(), "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
}

TEST(ProcessorClassTest, AnArmProcessorIsIdentifiedByItsMainIdRegister) {
  const ManagementObjectCollection processors =
      ManagementClass(FixtureScope("no-selected-adapter"), "Linux_Processor").GetInstances();
  ASSERT_EQ(processors.Count(), 1u);  // no "physical id": one package; the board block is no processor
  const ManagementObject& processor = *processors.begin();
  EXPECT_EQ(processor["NumberOfLogicalProcessors"].As<std::uint64_t>(), 4u);
  // The register has eight digits, 410FD083, and is padded with zeros on the left to the sixteen
  // of the x86 form.
  EXPECT_EQ(processor["ProcessorId"].As<std::string>(), "00000000410FD083");
  // The implementer code stays as the kernel writes it; it is also the top byte, 41, of the
  // register above.
  EXPECT_EQ(processor["Manufacturer"].As<std::string>(), "0x41");
  EXPECT_TRUE(processor["Name"].IsNull());
}

TEST(ProcessorClassTest, AProcessorWithoutIdentifyingFieldsHasANullIdentifier) {
  const ManagementObjectCollection processors =
      ManagementClass(FixtureScope("selected-tunnel"), "Linux_Processor").GetInstances();
  ASSERT_EQ(processors.Count(), 1u);
  // The class reports null and does not throw; it is GetCPUSequenceID that turns this into a
  // ManagementException for the same fixture.
  EXPECT_TRUE((*processors.begin())["ProcessorId"].IsNull());
}

TEST(ManagementClassTest, AMachineWithoutInstancesGivesEmptyCollections) {
  for (const std::string& name : ManagementClass::GetClassNames()) {
    // An empty collection is a normal answer at this level. The three identity functions throw for
    // the same fixture.
    EXPECT_EQ(ManagementClass(FixtureScope("no-instances"), name).GetInstances().Count(), 0u) << name;
  }
}

TEST(ManagementObjectTest, UnknownPropertiesAndWrongTypesAreManagementErrors) {
  const ManagementObjectCollection adapters = ManagementClass(FixtureScope("typical"), "Linux_NetworkAdapter").GetInstances();
  const ManagementObject& adapter = *adapters.begin();
  // The index operator throws for an unknown name, while Find gives a null pointer: use Find where
  // a property may be absent.
  EXPECT_THROW(adapter["MacAddr"], ManagementException);
  EXPECT_EQ(adapter.Properties().Find("MacAddr"), nullptr);
  EXPECT_EQ(adapter["macaddress"], adapter["MACAddress"]);
  // As does not convert between types: text asked for as bool throws, and so does a null value
  // asked for as text. ToText is the form that accepts each of them.
  EXPECT_THROW(adapter["Name"].As<bool>(), ManagementException);
  EXPECT_THROW(ManagementValue().As<std::string>(), ManagementException);
}

TEST(ManagementValueTest, TextForms) {
  EXPECT_EQ(ManagementValue(true).ToText(), "True");
  EXPECT_EQ(ManagementValue(false).ToText(), "False");
  EXPECT_EQ(ManagementValue(std::uint64_t{42}).ToText(), "42");
  // A pointer converts to bool by a standard conversion, so this also guards against a literal
  // being stored as true.
  EXPECT_EQ(ManagementValue("text").ToText(), "text");
  EXPECT_EQ(ManagementValue(StringArray{"a", "b"}).ToText(), "a,b");
  // Null has no text at all, which is different from an empty one.
  EXPECT_EQ(ManagementValue().ToText(), std::nullopt);
}

TEST(ManagementObjectEnumeratorTest, WalksEachInstanceOnceAndReleasesOnDispose) {
  // The collection is destroyed when the lambda returns, so the enumerator must keep the instances
  // alive itself.
  ManagementObjectEnumerator enumerator = [] {
    const ManagementObjectCollection disks = ManagementClass(FixtureScope("typical"), "Linux_DiskDrive").GetInstances();
    return disks.GetEnumerator();  // outlives the collection
  }();
  // The enumerator starts before the first instance: MoveNext must succeed once before Current may
  // be read.
  EXPECT_THROW(enumerator.Current(), ManagementException);
  std::vector<std::string> names;
  while (enumerator.MoveNext()) names.push_back(enumerator.Current()["Name"].As<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"sda", "vda", "nvme0n1"}));
  // The end is final: another MoveNext stays false and Current throws again.
  EXPECT_FALSE(enumerator.MoveNext());
  EXPECT_THROW(enumerator.Current(), ManagementException);

  ManagementObjectEnumerator disposed = ManagementClass(FixtureScope("typical"), "Linux_DiskDrive").GetInstances().GetEnumerator();
  ASSERT_TRUE(disposed.MoveNext());
  // Disposed while standing on a valid instance, so it is Dispose, not the end of the walk, that
  // makes Current throw.
  disposed.Dispose();
  EXPECT_THROW(disposed.Current(), ManagementException);
  EXPECT_FALSE(disposed.MoveNext());
  // A second Dispose must do nothing.
  disposed.Dispose();
}

TEST(ManagementClassTest, AFileThatCannotBeReadIsAManagementError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file, so access cannot be denied";
  // The process number keeps test runs that go on at the same time out of each other's directory.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("valdra-denied-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "proc");
  // The temporary stream closes at the end of this statement, so the text is written before the
  // next line takes all rights away.
  std::ofstream(root / "proc/cpuinfo") << "processor : 0\n";
  std::filesystem::permissions(root / "proc/cpuinfo", std::filesystem::perms::none);
  // A file that exists but cannot be read must not look like a machine without processors.
  EXPECT_THROW(ManagementClass(ManagementScope(root), "Linux_Processor").GetInstances(), ManagementException);
  // Deleting needs rights on the directory, not on the file, so the removal works although the
  // file is unreadable.
  std::filesystem::remove_all(root);
}

TEST(ManagementClassTest, AFileThatFailsToOpenForAnotherReasonThanAbsenceIsAManagementError) {
  // A symbolic link to itself cannot be opened (ELOOP), whoever asks.
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("valdra-loop-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "proc");
  // The relative target is resolved from the link's own directory, so the link points to itself.
  // Permissions play no part, so this case also runs as root.
  std::filesystem::create_symlink("cpuinfo", root / "proc/cpuinfo");
  EXPECT_THROW(ManagementClass(ManagementScope(root), "Linux_Processor").GetInstances(), ManagementException);
  // Removes the link itself without following it.
  std::filesystem::remove_all(root);
}

}  // namespace
