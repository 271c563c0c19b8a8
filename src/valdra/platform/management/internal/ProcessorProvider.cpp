/*
 * Groups the logical processors listed in proc/cpuinfo into physical packages and reports one
 * object per package. Enumerate parses the text into one field map per logical processor, counts
 * the maps for each "physical id", and takes the descriptive values from the first map of each
 * package.
 */
#include "valdra/platform/management/internal/ProcessorProvider.h"

#include <cstdint>
#include <optional>
#include <string>

#include "valdra/platform/management/internal/CpuId.h"
#include "valdra/platform/management/internal/CpuInfo.h"
#include "valdra/platform/management/internal/SystemFiles.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

// Treats a key with an empty value like a missing key, so both lead to null or to the next
// fallback.
std::optional<std::string> Field(const CpuInfo::Fields& fields, std::string_view key) {
  const auto found = fields.find(key);
  if (found == fields.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

struct Package {
  std::string physicalId;
  // Points into the vector of parsed processors, which must outlive the packages and must not be
  // changed while they are in use.
  const CpuInfo::Fields* first;
  std::uint64_t logicalProcessors;
};

}  // namespace

std::vector<ManagementObject> ProcessorProvider::Enumerate(const ManagementScope& scope) {
  const std::optional<std::string> text = SystemFiles::ReadText(scope.Root() / "proc/cpuinfo");
  if (!text) return {};
  const std::vector<CpuInfo::Fields> processors = CpuInfo::ParseProcessors(*text);

  std::vector<Package> packages;
  for (const CpuInfo::Fields& processor : processors) {
    const std::string physicalId = Field(processor, "physical id").value_or("");
    // Searched anew for each processor, since push_back may move the packages and leave an older
    // pointer dangling. Ids 0, 0, 1, 1 give two packages with a count of 2 each.
    Package* package = nullptr;
    for (Package& known : packages) {
      if (known.physicalId == physicalId) package = &known;
    }
    if (package == nullptr) {
      packages.push_back(Package{physicalId, &processor, 1});
    } else {
      ++package->logicalProcessors;
    }
  }

  // Read once and then used for every package; only when it is empty does each package get an id
  // from its own fields.
  const std::optional<std::string> instructionId = scope.IsLocalMachine() ? CpuId::ProcessorId() : std::nullopt;
  std::vector<ManagementObject> instances;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const CpuInfo::Fields& first = *packages[i].first;
    std::optional<std::string> manufacturer = Field(first, "vendor_id");
    if (!manufacturer) manufacturer = Field(first, "CPU implementer");
    std::vector<PropertyData> properties;
    // Numbered by position, not by physical id: packages with ids 0 and 3 become "CPU0" and
    // "CPU1".
    properties.emplace_back("DeviceID", ManagementValue("CPU" + std::to_string(i)));
    properties.emplace_back("Name", ManagementValue::FromOptional(Field(first, "model name")));
    properties.emplace_back("Manufacturer", ManagementValue::FromOptional(manufacturer));
    properties.emplace_back("NumberOfLogicalProcessors", ManagementValue(packages[i].logicalProcessors));
    properties.emplace_back("ProcessorId",
                            ManagementValue::FromOptional(instructionId ? instructionId : CpuInfo::ProcessorId(first)));
    instances.emplace_back(std::string(kClassName), std::move(properties));
  }
  return instances;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
