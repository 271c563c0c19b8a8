/*
 * Turns the entries of sys/block under the scope's root into disk instances. Enumerate orders the
 * names, drops virtual and optical devices and those without a device entry, and reads the
 * remaining disks' properties from small files. A model, size or serial number that is not found
 * becomes a null value, so an instance still carries the full set of properties.
 */
#include "valdra/platform/management/internal/DiskDriveProvider.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "valdra/platform/management/internal/SystemFiles.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

bool IsVirtualOrOpticalName(std::string_view name) {
  constexpr std::string_view kPrefixes[] = {"loop", "ram", "zram", "dm-", "sr"};
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// ID_SERIAL_SHORT of the udev database entry of the block device whose
// "major:minor" number is `device`.
std::optional<std::string> UdevSerial(const ManagementScope& scope, const std::string& device) {
  // The database file is named after the device number: "8:0" leads to run/udev/data/b8:0.
  const std::optional<std::string> database = SystemFiles::ReadText(scope.Root() / "run/udev/data" / ("b" + device));
  if (!database) return std::nullopt;
  constexpr std::string_view kKey = "E:ID_SERIAL_SHORT=";
  std::istringstream lines(*database);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with(kKey)) continue;
    const std::string_view value = SystemFiles::Trim(std::string_view(line).substr(kKey.size()));
    // An empty value does not end the search; a later line with the same key may still supply one.
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

// Tries the sources in order and stops at the first hit: the disk's own serial, its device's
// serial, then the udev database, which is found through the number in "dev".
std::optional<std::string> SerialNumber(const ManagementScope& scope, const std::filesystem::path& disk) {
  if (std::optional<std::string> serial = SystemFiles::ReadValue(disk / "serial")) return serial;
  if (std::optional<std::string> serial = SystemFiles::ReadValue(disk / "device/serial")) return serial;
  if (const std::optional<std::string> device = SystemFiles::ReadValue(disk / "dev")) return UdevSerial(scope, *device);
  return std::nullopt;
}

}  // namespace

std::vector<ManagementObject> DiskDriveProvider::Enumerate(const ManagementScope& scope) {
  const std::filesystem::path blockDirectory = scope.Root() / "sys/block";
  std::vector<std::string> names = SystemFiles::ListDirectory(blockDirectory);
  // Shorter names go first, so "sdz" comes before "sdaa", which a plain text sort would reverse.
  // The stable sort leaves names of equal length in the order ListDirectory returned them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });

  std::vector<ManagementObject> instances;
  for (const std::string& name : names) {
    const std::filesystem::path disk = blockDirectory / name;
    // The name check comes first, so a loop or optical device costs no file lookup.
    if (IsVirtualOrOpticalName(name) || !SystemFiles::Exists(disk / "device")) continue;
    // Stays null when the sector count is missing or its product with 512 would overflow 64 bits.
    // The kernel counts in units of 512 bytes whatever the disk's own block size, so 2,000 sectors
    // give 1,024,000 bytes.
    ManagementValue size;
    if (const std::optional<std::uint64_t> sectors = SystemFiles::ReadUnsigned(disk / "size");
        sectors && *sectors <= std::numeric_limits<std::uint64_t>::max() / 512) {
      size = ManagementValue(*sectors * 512);
    }
    std::vector<PropertyData> properties;
    properties.emplace_back("Name", ManagementValue(name));
    properties.emplace_back("DeviceID", ManagementValue("/dev/" + name));
    properties.emplace_back("Model", ManagementValue::FromOptional(SystemFiles::ReadValue(disk / "device/model")));
    properties.emplace_back("Size", std::move(size));
    properties.emplace_back("SerialNumber", ManagementValue::FromOptional(SerialNumber(scope, disk)));
    instances.emplace_back(std::string(kClassName), std::move(properties));
  }
  return instances;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
