/*
 * Checks how FunctionSignature::Parse splits a compiler's text for a function into a dotted scope,
 * a name and a parameter list. One parameterized test body runs over three tables: GCC spellings,
 * names whose operators or return types contain the separating characters, and Clang spellings.
 * Each row carries the input and the three expected parts, so a new spelling needs a new row and
 * no new code. Text for a lambda or local class inside a function yields the parts of the
 * outermost function, while a lambda placed directly in a scope yields that scope and an empty
 * name.
 */
#include "valdra/platform/FunctionSignature.h"

#include <gtest/gtest.h>

namespace {

using Valdra::Common::Toolkit::Platform::FunctionSignature;

// One row of a table. The members are pointers to string literals, so rows can be copied freely
// and own nothing. GoogleTest has no printer for this type and no name generator is given, so a
// failing row is known by its index within its suite.
struct SignatureCase {
  // The signature as the compiler writes it. It may hold a return type, a trailing const or a
  // template note such as "[with T = int]", and none of these may leak into the three parts.
  const char* text;
  // The scope with "::" turned into "." and template arguments dropped: "A::B::Box<T>" becomes
  // "A.B.Box". An unnamed namespace has the one spelling {anonymous}, whichever compiler wrote the
  // text. A free function such as main has an empty scope.
  const char* dottedScope;
  // Operators keep their symbol, and conversion operators keep their target type, as in "operator
  // std::string". A constructor has the name of its class, which then also ends the scope.
  const char* name;
  // The text between the function's own parentheses. Clang's space before "&" and "*" is dropped,
  // so "const char *, int &&" is expected as "const char*, int&&". A list that is cut off keeps
  // what is there: "void A::f(int" gives "int".
  const char* parameters;
};

// Holds no state; it ties the three tables to the same test body. Their prefixes must differ,
// because GoogleTest builds the test names from prefix and index.
class FunctionSignatureTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(FunctionSignatureTest, SplitsScopeNameAndParameters) {
  const SignatureCase& c = GetParam();
  // Parse gets the text alone and no hint of the compiler, so both notations must be recognized
  // from the text itself. Empty text is valid input and gives three empty parts.
  const FunctionSignature signature = FunctionSignature::Parse(c.text);
  // These expectations do not stop the test, so a bad row shows each wrong part in one run.
  EXPECT_EQ(signature.DottedScope(), c.dottedScope);
  EXPECT_EQ(signature.Name(), c.name);
  EXPECT_EQ(signature.Parameters(), c.parameters);
}

// The List row shows why brackets must be tracked: the spaces, commas and colons inside
// "std::vector<std::pair<int, int> >" must not end the return type or start the scope. In the
// operator() row the first pair of parentheses belongs to the name and the second holds the
// parameters.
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

// Names whose operator symbols, conversion types or return types hold the
// brackets, colons and spaces that otherwise separate the parts.
INSTANTIATE_TEST_SUITE_P(
    OperatorsAndReturnTypes, FunctionSignatureTest,
    testing::Values(SignatureCase{"bool A::B::C::operator<(const A::B::C&) const", "A.B.C", "operator<", "const A::B::C&"},
                    SignatureCase{"bool A::B::C::operator<=(const A::B::C&) const", "A.B.C", "operator<=", "const A::B::C&"},
                    SignatureCase{"int A::B::C::operator<=>(const A::B::C&) const", "A.B.C", "operator<=>",
                                  "const A::B::C&"},
                    SignatureCase{"A::B::C& A::B::C::operator<<(int)", "A.B.C", "operator<<", "int"},
                    SignatureCase{"A::B::C& A::B::C::operator<<=(int)", "A.B.C", "operator<<=", "int"},
                    SignatureCase{"std::ostream& A::B::operator<<(std::ostream&, const C&)", "A.B", "operator<<",
                                  "std::ostream&, const C&"},
                    SignatureCase{"A::B::C* A::B::C::operator->()", "A.B.C", "operator->", ""},
                    SignatureCase{"A::B::C::operator std::string() const", "A.B.C", "operator std::string", ""},
                    SignatureCase{"A::B::C::operator std::vector<int>() const", "A.B.C", "operator std::vector<int>", ""},
                    SignatureCase{"static void* A::B::C::operator new[](std::size_t)", "A.B.C", "operator new[]",
                                  "std::size_t"},
                    SignatureCase{"A::B::Km A::B::operator\"\"_km(long double)", "A.B", "operator\"\"_km", "long double"},
                    SignatureCase{"decltype(auto) A::B::C::Get()", "A.B.C", "Get", ""},
                    SignatureCase{"void (* A::B::C::Handler())(int)", "A.B.C", "Handler", ""},
                    SignatureCase{"void A::B::C::Run()::Local::Go()", "A.B.C", "Run", ""},
                    SignatureCase{"A::B::C::Run()::<lambda()>::<lambda()>", "A.B.C", "Run", ""},
                    SignatureCase{"A::B::Box<int>::Get() const::<lambda()>", "A.B.Box", "Get", ""},
                    SignatureCase{"A::B::<lambda()>", "A.B", "", ""},
                    SignatureCase{"void A::B::{anonymous}::Hidden::F()", "A.B.{anonymous}.Hidden", "F", ""},
                    SignatureCase{"void A::f(int", "A", "f", "int"}));

// Clang 19's std::source_location names, as it writes them; each gives the
// parts GCC's name of the same function gives.
INSTANTIATE_TEST_SUITE_P(
    ClangNames, FunctionSignatureTest,
    testing::Values(SignatureCase{"void A::B::C::f(T, int) [T = double]", "A.B.C", "f", "T, int"},
                    SignatureCase{"auto A::B::C::f(double, int)::(anonymous class)::operator()() const", "A.B.C", "f",
                                  "double, int"},
                    SignatureCase{"auto A::B::C::f(double, int)::(anonymous class)::operator()()::(anonymous "
                                  "class)::operator()(int) const",
                                  "A.B.C", "f", "double, int"},
                    SignatureCase{"void A::B::Box<int>::Get() const [T = int]", "A.B.Box", "Get", ""},
                    SignatureCase{"auto A::B::Box<int>::Get()::(anonymous class)::operator()() const [T = int]",
                                  "A.B.Box", "Get", ""},
                    SignatureCase{"void A::B::Box<std::map<int, int>>::Put(const std::map<int, int> &) [T = "
                                  "std::map<int, int>]",
                                  "A.B.Box", "Put", "const std::map<int, int>&"},
                    SignatureCase{"auto A::B::C::Tl(double)::(anonymous class)::operator()(auto) const [x:auto = int]",
                                  "A.B.C", "Tl", "double"},
                    SignatureCase{"auto A::B::(anonymous class)::operator()() const", "A.B", "", ""},
                    SignatureCase{"auto main()::(anonymous class)::operator()() const", "", "main", ""},
                    SignatureCase{"static void A::B::(anonymous namespace)::Hidden::F()", "A.B.{anonymous}.Hidden", "F",
                                  ""},
                    SignatureCase{"bool A::B::C::operator<(const C &) const", "A.B.C", "operator<", "const C&"},
                    SignatureCase{"C &A::B::C::operator<<(int)", "A.B.C", "operator<<", "int"},
                    SignatureCase{"std::string A::B::C::operator basic_string() const", "A.B.C", "operator basic_string",
                                  ""},
                    SignatureCase{"void *A::B::C::operator new[](std::size_t)", "A.B.C", "operator new[]",
                                  "std::size_t"},
                    SignatureCase{"int A::B::C::operator[](int)", "A.B.C", "operator[]", "int"},
                    SignatureCase{"void (*A::B::C::Handler())(int)", "A.B.C", "Handler", ""},
                    SignatureCase{"std::vector<std::pair<int, int>> A::B::C::List(const char *, int &&)", "A.B.C",
                                  "List", "const char*, int&&"},
                    SignatureCase{"void A::B::C::Run()::Local::Go()", "A.B.C", "Run", ""},
                    SignatureCase{"A::B::C::C()", "A.B.C", "C", ""},
                    SignatureCase{"void A::B::(lambda at src/a.cpp:3:9)::operator()() const", "A.B", "", ""}));

}  // namespace
