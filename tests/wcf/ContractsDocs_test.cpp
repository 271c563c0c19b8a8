// The example of docs/contracts.md is tests/wcf/docs/ContractsDocsExample.cpp,
// character for character (wcf.ContractsDocsExample compiles and runs it).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ContractsDocsTests {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ContractsDocsTest, TheExampleIsTheCompiledProgram) {
  // The data folder need not exist, so the paths are cut from its name.
  const std::string data = VALDRA_TEST_DATA_DIR;
  const std::string folder = data.substr(0, data.rfind('/'));                              // tests/wcf
  const std::string root = folder.substr(0, folder.rfind('/', folder.rfind('/') - 1));  // the source tree
  const std::string docs = ReadFile(root + "/docs/contracts.md");
  const std::string example = ReadFile(folder + "/docs/ContractsDocsExample.cpp");
  ASSERT_FALSE(example.empty());
  const std::string marker = "<!-- the code of tests/wcf/docs/ContractsDocsExample.cpp -->\n```cpp\n";
  const std::size_t start = docs.find(marker);
  ASSERT_NE(start, std::string::npos) << "docs/contracts.md lost its example";
  const std::size_t codeStart = start + marker.size();
  const std::size_t codeEnd = docs.find("```\n", codeStart);
  ASSERT_NE(codeEnd, std::string::npos);
  EXPECT_EQ(docs.substr(codeStart, codeEnd - codeStart), example);
}

}  // namespace ContractsDocsTests
