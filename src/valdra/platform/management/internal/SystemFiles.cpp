/*
 * Reads small kernel text files and directory listings, and separates errors that mean absence,
 * which give an empty result, from the others, which throw. ReadText does the raw reading,
 * ReadValue trims its result and ReadUnsigned parses the trimmed text, so a numeric read passes
 * through all three. ListDirectory sorts its errors by the same MeansAbsent test.
 */
#include "valdra/platform/management/internal/SystemFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "valdra/platform/management/ManagementException.h"

namespace Valdra::Common::Toolkit::Platform::Management::internal {

namespace {

// The errors that mean "this file or attribute has no value here": the file
// is missing, or the driver behind a sysfs attribute cannot report it now.
bool MeansAbsent(int error) noexcept {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case EINVAL:
    case EIO:
    case EOPNOTSUPP:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void ThrowReadError(const std::filesystem::path& path, int error) {
  const std::string reason = error == EACCES || error == EPERM ? "Access denied" : std::strerror(error);
  throw ManagementException(reason + ": cannot read '" + path.string() + "'.");
}

// Closes a descriptor when reading ends, also by an exception.
class FileDescriptor {
 public:
  // Takes ownership of the descriptor. Copying is deleted because two owners would close the same
  // number twice, and by then it might belong to another file.
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    // A failed open leaves a negative number here, and there is nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const noexcept { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> SystemFiles::ReadText(const std::filesystem::path& path) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program that another thread starts
  // meanwhile.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    const int error = errno;
    if (MeansAbsent(error) || error == EISDIR) return std::nullopt;
    ThrowReadError(path, error);
  }
  std::string content;
  char buffer[4096];
  // Reads until a count of zero, because the sizes reported for proc and sysfs files do not tell
  // how much text they yield.
  for (;;) {
    const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
    if (count > 0) {
      content.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      // An interrupted read (EINTR) matches no branch and is simply tried again.
      return content;
    } else if (errno != EINTR) {
      const int error = errno;
      // On Linux a directory can be opened read-only and fails only here, with EISDIR. A sysfs
      // attribute can likewise open and then fail; text read before the error is dropped.
      if (MeansAbsent(error) || error == EISDIR) return std::nullopt;
      ThrowReadError(path, error);
    }
  }
}

std::optional<std::string> SystemFiles::ReadValue(const std::filesystem::path& path) {
  const std::optional<std::string> text = ReadText(path);
  if (!text) return std::nullopt;
  const std::string_view value = Trim(*text);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

std::optional<std::uint64_t> SystemFiles::ReadUnsigned(const std::filesystem::path& path, int base) {
  const std::optional<std::string> value = ReadValue(path);
  if (!value) return std::nullopt;
  return ParseUnsigned(*value, base);
}

bool SystemFiles::Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

bool SystemFiles::IsDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

std::vector<std::string> SystemFiles::ListDirectory(const std::filesystem::path& path) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(path, error);
  if (error) {
    if (MeansAbsent(error.value())) return names;
    ThrowReadError(path, error.value());
  }
  // A failed increment sets the iterator to the end, so the loop stops and the error is examined
  // after it.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string name = entries->path().filename().string();
    if (!name.starts_with('.')) names.push_back(std::move(name));
  }
  if (error && !MeansAbsent(error.value())) ThrowReadError(path, error.value());
  // Directory order is unspecified, so sorting makes the result repeatable. The order is by
  // character: "eth10" comes before "eth2".
  std::sort(names.begin(), names.end());
  return names;
}

std::string_view SystemFiles::Trim(std::string_view text) noexcept {
  constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  // For " ab\n" first is 1 and last is 2, so the length is 2. The view refers to the caller's text
  // and must not outlive it.
  return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> SystemFiles::ParseUnsigned(std::string_view text, int base) noexcept {
  // std::from_chars accepts no "0x" prefix, even in base 16. With it removed, "0x1003" gives 4099,
  // and a bare "0x" leaves nothing and is rejected.
  if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // Checking the end pointer rejects trailing text such as "12 kB"; the error code covers overflow
  // and text that does not start with a digit.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace Valdra::Common::Toolkit::Platform::Management::internal
