// The example of docs/sundry.md, kept compiling and right.
#include <gtest/gtest.h>

#include <string>

#include "valdra/sundry/ComputerHelper.h"
#include "valdra/sundry/StringHelper.h"
#include "valdra/sundry/ThreadLock.h"

namespace SundryDocsExample {

using namespace Valdra::Common::Toolkit::Sundry;

struct Counter {
  int value = 0;
};

int AddIfPositive(Counter& counter, const std::string& input) {
  if (!StringHelper::IsPositiveInteger(input)) return counter.value;
  auto guard = ThreadLock::Lock(&counter);  // released at the end of the scope
  counter.value += std::stoi(input);
  return counter.value;
}

TEST(SundryDocsExampleTest, RunsAsDocumented) {
  Counter counter;
  EXPECT_EQ(AddIfPositive(counter, " 42 "), 42);
  EXPECT_EQ(AddIfPositive(counter, "-7"), 42);
  EXPECT_FALSE(ComputerHelper::GetComputerName().empty());
  EXPECT_EQ(ComputerHelper::GetCPUSequenceID().size(), 16u);
}

}  // namespace SundryDocsExample
