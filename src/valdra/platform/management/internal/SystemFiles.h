// SystemFiles: reading the small text files of /sys and /proc.
//
// Absence is an answer here: a file that does not exist, or a sysfs
// attribute the driver cannot report right now, reads as "no value". Only a
// refusal (access denied) or a failure of the process itself (out of file
// descriptors) throws ManagementException.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Management::internal {

class SystemFiles {
 public:
  SystemFiles() = delete;

  // ReadText: the whole content of `path`, or none when it has none to give.
  static std::optional<std::string> ReadText(const std::filesystem::path& path);
  // ReadValue: the content without surrounding white space; none when the
  // file is absent or holds only white space.
  static std::optional<std::string> ReadValue(const std::filesystem::path& path);
  // ReadUnsigned: the content as an unsigned number in `base` (a "0x"
  // prefix is allowed in base 16); none when absent or not such a number.
  static std::optional<std::uint64_t> ReadUnsigned(const std::filesystem::path& path, int base = 10);
  // Exists: whether `path` names something (a symbolic link is followed).
  static bool Exists(const std::filesystem::path& path);
  // IsDirectory: whether `path` names a directory (a symbolic link is
  // followed); false when it is absent or cannot be examined.
  static bool IsDirectory(const std::filesystem::path& path);
  // ListDirectory: the names in `path`, sorted, without those that start
  // with '.'; empty when the directory does not exist.
  static std::vector<std::string> ListDirectory(const std::filesystem::path& path);

  // Trim: `text` without leading and trailing ASCII white space.
  static std::string_view Trim(std::string_view text) noexcept;
  // ParseUnsigned: `text` as an unsigned number in `base`, the whole text.
  static std::optional<std::uint64_t> ParseUnsigned(std::string_view text, int base = 10) noexcept;
};

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
