/*
 * Checks how the builder orders, names and refuses members, and how default contract names follow
 * from type names. The builder tests add members out of order, call Build and read the children
 * back. Names turns the children into {namespace}name strings, so one comparison covers order and
 * namespace together. BeginClass decides the namespace of the adds that follow it, so the order of
 * those calls matters. The last test needs no builder and calls the DataContractNames functions
 * alone.
 */
#include "valdra/platform/serialization/DataContractBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/DataContractNames.h"

namespace DataContractBuilderTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Serialization;

// Keeps the children in their stored order and does not sort, so a comparison with the result
// checks the order too.
std::vector<std::string> Names(const DataContractElement& element) {
  std::vector<std::string> names;
  for (const DataContractElement& child : element.Children()) names.push_back(child.Name().ToString());
  return names;
}

TEST(DataContractBuilderTest, BaseMembersFirstEachClassInOrdinalOrder) {
  DataContractBuilder builder("Derived", "urn:derived");
  // By code unit B is 0x42, _ is 0x5F, a is 0x61 and b is 0x62, hence B, _z, a, b. Sorting covers
  // one class at a time: a sort over the whole object would put urn:derived's A first.
  builder.BeginClass("urn:base").AddText("b", "1").AddText("B", "2").AddText("a", "3").AddText("_z", "4");
  builder.BeginClass("urn:middle").AddNil("Zeta").AddText("Alpha", "5");
  builder.BeginClass("urn:derived").AddText("Own", "6").AddText("A", "7");
  const DataContractElement built = builder.Build();
  EXPECT_EQ(built.Name(), XmlQualifiedName("Derived", "urn:derived"));
  // Ordinal: upper case before '_' before lower case.
  EXPECT_EQ(Names(built),
            (std::vector<std::string>{"{urn:base}B", "{urn:base}_z", "{urn:base}a", "{urn:base}b", "{urn:middle}Alpha",
                                      "{urn:middle}Zeta", "{urn:derived}A", "{urn:derived}Own"}));
  // Index 5 is Zeta, after four members of urn:base and Alpha. The nil mark has to move with its
  // member.
  EXPECT_TRUE(built.Children()[5].IsNil());
}

TEST(DataContractBuilderTest, NestedObjectsTakeTheMemberNameAndClassNamespace) {
  DataContractBuilder inner("WCFExceptionFaultBase", "urn:wcf");
  inner.AddText("Message", "inner");
  DataContractElement innerTree = inner.Build();
  // Set on the finished tree, so the type must survive the renaming in AddElement below.
  innerTree.SetXsiType(XmlQualifiedName("Special", "urn:types"));

  DataContractBuilder outer("NotFoundFault", "urn:shop");
  // The member name replaces the root name of the nested tree, while its child Message stays as
  // built. An absent element becomes a nil member and is not left out.
  outer.BeginClass("urn:wcf").AddElement("InnerException", innerTree).AddElement("Missing", std::nullopt);
  const DataContractElement built = outer.Build();
  ASSERT_EQ(built.Children().size(), 2u);
  const DataContractElement& member = built.Children()[0];
  EXPECT_EQ(member.Name(), XmlQualifiedName("InnerException", "urn:wcf"));
  EXPECT_EQ(member.XsiType(), XmlQualifiedName("Special", "urn:types"));
  ASSERT_EQ(member.Children().size(), 1u);
  EXPECT_EQ(member.Children()[0].Name(), XmlQualifiedName("Message", "urn:wcf"));
  EXPECT_TRUE(built.Children()[1].IsNil());
}

TEST(DataContractBuilderTest, MembersWithoutAClassBelongToTheRootNamespace) {
  DataContractBuilder builder("R", "urn:r");
  builder.AddText("b", "1").AddText("a", "2");
  EXPECT_EQ(Names(builder.Build()), (std::vector<std::string>{"{urn:r}a", "{urn:r}b"}));
}

TEST(DataContractBuilderTest, DuplicateMemberInOneClassIsRejectedAndChangesNothing) {
  DataContractBuilder builder("R", "urn:r");
  builder.BeginClass("urn:base").AddText("Message", "base");
  builder.BeginClass("urn:r").AddText("Message", "own");  // another class: allowed
  EXPECT_THROW(builder.AddText("Message", "again"), ArgumentException);
  // The element itself is valid; the space in the member name is what gets refused.
  EXPECT_THROW(builder.AddElement("bad name", DataContractElement("X", "")), ArgumentException);
  const DataContractElement built = builder.Build();
  EXPECT_EQ(Names(built), (std::vector<std::string>{"{urn:base}Message", "{urn:r}Message"}));
  EXPECT_EQ(built.Children()[1].Text(), "own");
}

TEST(DataContractNamesTest, DefaultNamesOfTypes) {
  EXPECT_EQ(DataContractNames::NamespaceForClrNamespace("Valdra.Common.Toolkit.WCF"),
            "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF");
  EXPECT_EQ(DataContractNames::ForTypeFullName("Shop.NotFoundFault"),
            XmlQualifiedName("NotFoundFault", "http://schemas.datacontract.org/2004/07/Shop"));
  // The last dot ends the namespace, and the + of a nested type becomes a dot.
  EXPECT_EQ(DataContractNames::ForTypeFullName("A.B.Outer+Inner"),
            XmlQualifiedName("Outer.Inner", "http://schemas.datacontract.org/2004/07/A.B"));
  EXPECT_EQ(DataContractNames::ForTypeFullName("Global"),
            XmlQualifiedName("Global", "http://schemas.datacontract.org/2004/07/"));
  for (const char* bad : {"", "Shop.", "Shop.List`1", "Shop.Box<int>"}) {
    EXPECT_THROW(DataContractNames::ForTypeFullName(bad), ArgumentException) << bad;
  }
}

}  // namespace DataContractBuilderTests
