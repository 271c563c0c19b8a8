/*
 * Splits the text of /proc/cpuinfo into one field map per logical processor and rebuilds a
 * processor identifier from such a map. ProcessorId tries the x86 fields first and then the ARM
 * ones. Either path gives up when a field it needs is missing or a number is out of range;
 * otherwise it packs the fields into one 64-bit number, printed as 16 hex digits.
 */
#include "valdra/platform/management/internal/CpuInfo.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "valdra/platform/management/internal/SystemFiles.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

// The kernel's names for the feature bits of CPUID leaf 1 EDX, by bit;
// empty for reserved bits.
constexpr std::string_view kLeaf1EdxFlags[32] = {
    "fpu", "vme",  "de",    "pse",  "tsc",     "msr", "pae",  "mce",  "cx8",  "apic", "",   "sep",  "mtrr", "pge",  "mca", "cmov",
    "pat", "pse36", "pn",   "clflush", "",     "dts", "acpi", "mmx",  "fxsr", "sse",  "sse2", "ss", "ht",   "tm",   "ia64", "pbe"};

std::optional<std::uint64_t> Number(const CpuInfo::Fields& fields, std::string_view key, int base) {
  const auto found = fields.find(key);
  if (found == fields.end()) return std::nullopt;
  return SystemFiles::ParseUnsigned(found->second, base);
}

// A "0x41"-style hex field or a decimal one, as the kernel writes them.
std::optional<std::uint64_t> HexOrDecimal(const CpuInfo::Fields& fields, std::string_view key) {
  const auto found = fields.find(key);
  if (found == fields.end()) return std::nullopt;
  const std::string_view value = found->second;
  if (value.starts_with("0x") || value.starts_with("0X")) return SystemFiles::ParseUnsigned(value, 16);
  return SystemFiles::ParseUnsigned(value, 10);
}

std::string Hex16(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

std::optional<std::string> X86ProcessorId(const CpuInfo::Fields& processor) {
  const std::optional<std::uint64_t> family = Number(processor, "cpu family", 10);
  const std::optional<std::uint64_t> model = Number(processor, "model", 10);
  const std::optional<std::uint64_t> stepping = Number(processor, "stepping", 10);
  const auto flags = processor.find("flags");
  // An ARM block lacks these fields and leaves here, which lets ProcessorId go on to the ARM form.
  if (!family || !model || !stepping || flags == processor.end()) return std::nullopt;
  // Each part must fit its bits in EAX, or it would spill into its neighbour. The family may reach
  // 0xF + 0xFF = 270, because base and extended family are added.
  if (*family > 0xFF + 0xF || *model > 0xFF || *stepping > 0xF) return std::nullopt;

  // Family 15 and up is 0xF plus the extended family; the extended model
  // holds the model's high nibble.
  const std::uint64_t baseFamily = *family < 0xF ? *family : 0xF;
  const std::uint64_t extendedFamily = *family < 0xF ? 0 : *family - 0xF;
  // Family 23, model 49 (0x31), stepping 0: the base family is 0xF, the extended family 8, the
  // model splits into 3 and 1, and EAX becomes 0x00830F10.
  const std::uint64_t eax = *stepping | (*model & 0xF) << 4 | baseFamily << 8 | (*model >> 4) << 16 | extendedFamily << 20;

  std::uint64_t edx = 0;
  std::istringstream names(flags->second);
  std::string name;
  while (names >> name) {
    // Whole words are compared, so "pse36" does not set the bit of "pse". Names outside the table,
    // such as features from other CPUID leaves, set no bit.
    for (std::uint64_t bit = 0; bit < 32; ++bit) {
      if (!kLeaf1EdxFlags[bit].empty() && kLeaf1EdxFlags[bit] == name) edx |= std::uint64_t{1} << bit;
    }
  }
  return Hex16(edx << 32 | eax);
}

std::optional<std::string> ArmProcessorId(const CpuInfo::Fields& processor) {
  const std::optional<std::uint64_t> implementer = HexOrDecimal(processor, "CPU implementer");
  const std::optional<std::uint64_t> variant = HexOrDecimal(processor, "CPU variant");
  const std::optional<std::uint64_t> part = HexOrDecimal(processor, "CPU part");
  const std::optional<std::uint64_t> revision = HexOrDecimal(processor, "CPU revision");
  if (!implementer || !variant || !part || !revision) return std::nullopt;
  // Keeps each field within its bits of the register, so that the shifts below cannot overlap.
  if (*implementer > 0xFF || *variant > 0xF || *part > 0xFFF || *revision > 0xF) return std::nullopt;
  // MIDR: implementer, variant, architecture (0xF: features are described
  // by the ID registers, as on every ARMv7 and ARMv8 core), part, revision.
  const std::uint64_t midr = *implementer << 24 | *variant << 20 | 0xFULL << 16 | *part << 4 | *revision;
  // Implementer 0x41, variant 0, part 0xD08 and revision 3 give "00000000410FD083"; the upper half
  // stays zero.
  return Hex16(midr);
}

}  // namespace

std::vector<CpuInfo::Fields> CpuInfo::ParseProcessors(std::string_view text) {
  std::vector<Fields> processors;
  Fields block;
  // Stores the block only if it describes a processor, and empties it either way. The clear is
  // needed after the move too, since a moved-from map has no guaranteed content.
  const auto finishBlock = [&] {
    if (block.contains("processor")) processors.push_back(std::move(block));
    block.clear();
  };
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // The first colon separates key and value, so a value may itself contain colons. A line that
    // is neither blank nor has a colon is ignored.
    const std::size_t colon = line.find(':');
    if (SystemFiles::Trim(line).empty()) {
      finishBlock();
    } else if (colon != std::string::npos) {
      std::string key(SystemFiles::Trim(std::string_view(line).substr(0, colon)));
      std::string value(SystemFiles::Trim(std::string_view(line).substr(colon + 1)));
      // A repeated "processor" key without a blank line starts a new block.
      if (key == "processor" && block.contains("processor")) finishBlock();
      // emplace keeps the first value when a key repeats within a block.
      block.emplace(std::move(key), std::move(value));
    }
  }
  // The text may end without a blank line; without this call the last processor would be lost.
  finishBlock();
  return processors;
}

std::optional<std::string> CpuInfo::ProcessorId(const Fields& processor) {
  if (std::optional<std::string> id = X86ProcessorId(processor)) return id;
  return ArmProcessorId(processor);
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
