#include "valdra/platform/FunctionSignature.h"

#include <gtest/gtest.h>

namespace {

using Valdra::Common::Toolkit::Platform::FunctionSignature;

struct SignatureCase {
  const char* text;
  const char* dottedScope;
  const char* name;
  const char* parameters;
};

class FunctionSignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(FunctionSignatureTest, SplitsScopeNameAndParameters) {
  const SignatureCase& c = GetParam();
  const FunctionSignature signature = FunctionSignature::Parse(c.text);
  EXPECT_EQ(signature.DottedScope(), c.dottedScope);
  EXPECT_EQ(signature.Name(), c.name);
  EXPECT_EQ(signature.Parameters(), c.parameters);
}

INSTANTIATE_TEST_SUITE_P(
    GccNames, FunctionSignatureTest,
    testing::Values(SignatureCase{"void A::B::C::Run(int)", "A.B.C", "Run", "int"},
                    SignatureCase{"void A::B::Box<T>::Get() const [with T = int]", "A.B.Box", "Get", ""},
                    SignatureCase{"A::B::C::Run()::<lambda()>", "A.B.C", "Run", ""},
                    SignatureCase{"std::vector<std::pair<int, int> > Shop::Store::List(const std::map<int, int>&)",
                                  "Shop.Store", "List", "const std::map<int, int>&"},
                    SignatureCase{"static unsigned int Shop::Store::Count()", "Shop.Store", "Count", ""},
                    SignatureCase{"Shop::Store::Store(std::string)", "Shop.Store", "Store", "std::string"},
                    SignatureCase{"void Shop::Store::operator()(int)", "Shop.Store", "operator()", "int"},
                    SignatureCase{"int main()", "", "main", ""},
                    SignatureCase{"Run", "", "Run", ""},
                    SignatureCase{"", "", "", ""}));

}  // namespace
