// The example of the user documentation is this folder's
// ReadmeExample_test.cpp, character for character.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace DocumentationTests {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DocumentationTest, TheExampleIsTheCompiledTest) {
  // The data folder need not exist, so the paths are cut from its name.
  const std::string data = VALDRA_TEST_DATA_DIR;
  const std::string folder = data.substr(0, data.rfind('/'));                    // tests/assertions
  const std::string root = folder.substr(0, folder.rfind('/', folder.rfind('/') - 1));  // the source tree
  const std::string docs = ReadFile(root + "/docs/typeinfo.md");
  const std::string example = ReadFile(folder + "/ReadmeExample_test.cpp");
  ASSERT_FALSE(example.empty());
  const std::string marker = "<!-- the code of tests/assertions/ReadmeExample_test.cpp -->\n```cpp\n";
  const std::size_t start = docs.find(marker);
  ASSERT_NE(start, std::string::npos) << "the documentation lost its example";
  const std::size_t codeStart = start + marker.size();
  const std::size_t codeEnd = docs.find("```\n", codeStart);
  ASSERT_NE(codeEnd, std::string::npos);
  EXPECT_EQ(docs.substr(codeStart, codeEnd - codeStart), example);
}

}  // namespace DocumentationTests
