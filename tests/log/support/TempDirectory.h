// TempDirectory: a fresh directory under the system's temporary directory,
// removed with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace LogTests {

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valdra-log-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// ReadFile: the whole content of a file, empty when it does not exist.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// WriteFile: replaces a file's content.
inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// FileAppenderConfig: a log4cxx XML configuration whose root logger, at
// `level`, writes "logger|LEVEL|message" lines to `logFile`.
inline std::string FileAppenderConfig(const std::filesystem::path& logFile, const std::string& level = "all") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n"
         "  <appender name=\"File\" class=\"org.apache.log4j.FileAppender\">\n"
         "    <param name=\"File\" value=\"" + logFile.string() + "\"/>\n"
         "    <param name=\"Append\" value=\"true\"/>\n"
         "    <param name=\"Encoding\" value=\"UTF-8\"/>\n"
         "    <layout class=\"org.apache.log4j.PatternLayout\">\n"
         "      <param name=\"ConversionPattern\" value=\"%c|%p|%m%n\"/>\n"
         "    </layout>\n"
         "  </appender>\n"
         "  <root>\n"
         "    <priority value=\"" + level + "\"/>\n"
         "    <appender-ref ref=\"File\"/>\n"
         "  </root>\n"
         "</log4j:configuration>\n";
}

}  // namespace LogTests
