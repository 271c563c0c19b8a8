// Collections and enums in data contracts: the form .NET's
// DataContractSerializer gives them (ArrayOfint/ArrayOfstring items in the
// Arrays namespace, ArrayOfX items in X's namespace, enums by name), read
// back into std::vector and enum members, and the errors for values without
// a form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/XmlInspection.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "wcf/support/Orders.h"

namespace {

// The tests push values through DataContractSerializer in both directions and compare the outcome
// with literal names, XML text or C++ values. Writing yields a DataContractElement tree, which is
// either inspected, handed straight back to the reader, or turned into text and parsed again, so
// both the tree and its textual form are exercised. The order tests take their data from
// Shop::SampleOrder, so literals such as the Id 7 must change together with that sample. Unnamed
// gets no type declaration here, and the error case for undeclared enum members depends on that.
enum class Unnamed { A, B };

}  // namespace

namespace DataContractCollectionsTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using XmlInspection::Document;

// Spelled out, unlike the two constants below, so the expected namespace does not follow a change
// in the library.
const std::string ShopNs = "http://schemas.datacontract.org/2004/07/Shop";
const std::string ArraysNs(DataContractNames::ArraysNamespace);
const std::string XsiNs(DataContractNames::XmlSchemaInstanceNamespace);

TEST(DataContractCollectionsTest, ContractNamesAreThoseDotNetGives) {
  struct Case {
    const Type* type;
    std::string name;
    std::string ns;
  };
  const std::string xs(DataContractNames::XmlSchemaNamespace);
  // A vector's name is "ArrayOf" plus its item's contract name, applied once per level: int gives
  // ArrayOfint, and a vector of that gives ArrayOfArrayOfint. Items from the XML Schema namespace
  // move the vector to Arrays, while Shop items keep it in ShopNs. A shared_ptr to Line is named
  // exactly like Line itself.
  const Case cases[] = {
      {&Type::Of<int>(), "int", xs},
      {&Type::Of<std::string>(), "string", xs},
      {&Type::Of<bool>(), "boolean", xs},
      {&Type::Of<unsigned char>(), "unsignedByte", xs},
      {&Type::Of<long long>(), "long", xs},
      {&Type::Of<Shop::OrderState>(), "OrderState", ShopNs},
      {&Type::Of<std::vector<int>>(), "ArrayOfint", ArraysNs},
      {&Type::Of<std::vector<std::string>>(), "ArrayOfstring", ArraysNs},
      {&Type::Of<std::vector<double>>(), "ArrayOfdouble", ArraysNs},
      {&Type::Of<std::vector<Shop::Line>>(), "ArrayOfLine", ShopNs},
      {&Type::Of<std::vector<std::shared_ptr<Shop::Line>>>(), "ArrayOfLine", ShopNs},
      {&Type::Of<std::vector<Shop::OrderState>>(), "ArrayOfOrderState", ShopNs},
      {&Type::Of<std::vector<std::vector<int>>>(), "ArrayOfArrayOfint", ArraysNs},
  };
  for (const Case& c : cases) {
    const XmlQualifiedName name = DataContractSerializer::GetContractName(*c.type);
    // The rows have no label, so the type's full name tells which one failed.
    EXPECT_EQ(name.Name(), c.name) << c.type->FullName();
    EXPECT_EQ(name.Namespace(), c.ns) << c.type->FullName();
    EXPECT_TRUE(DataContractSerializer::IsSerializable(*c.type)) << c.type->FullName();
  }
}

TEST(DataContractCollectionsTest, AnOrderIsWrittenAsDotNetWritesIt) {
  // The sample is a temporary here, hence Own; the read-back test keeps its order in a local
  // variable and passes it with Ref.
  const std::string xml = DataContractSerializer::WriteObject(Object::Own(Shop::SampleOrder())).ToXml();
  // pugi nodes are only handles into the parsed document, so it must outlive root and every node
  // taken from it below.
  const Document document(xml);
  const pugi::xml_node root = document.Root();
  ASSERT_EQ(XmlInspection::LocalName(root), "Order");
  EXPECT_EQ(XmlInspection::NamespaceOf(root), ShopNs);
  // Members in ordinal order, all in the class's namespace.
  EXPECT_EQ(Document::ChildNames(root),
            (std::vector<std::string>{"{" + ShopNs + "}History", "{" + ShopNs + "}Id", "{" + ShopNs + "}Lines",
                                      "{" + ShopNs + "}Note", "{" + ShopNs + "}Quantities", "{" + ShopNs + "}State",
                                      "{" + ShopNs + "}Tags"}));
  EXPECT_STREQ(Document::Child(root, ShopNs, "State").text().get(), "Shipped");
  EXPECT_EQ(Document::ChildNames(Document::Child(root, ShopNs, "History")),
            (std::vector<std::string>{"{" + ShopNs + "}OrderState", "{" + ShopNs + "}OrderState"}));
  EXPECT_STREQ(Document::Child(root, ShopNs, "History").last_child().text().get(), "Cancelled");

  // Primitive items are named after their XML Schema type, in Arrays.
  const pugi::xml_node quantities = Document::Child(root, ShopNs, "Quantities");
  EXPECT_EQ(Document::ChildNames(quantities),
            (std::vector<std::string>{"{" + ArraysNs + "}int", "{" + ArraysNs + "}int", "{" + ArraysNs + "}int"}));
  // The second of three items; its minus sign has to survive the writing.
  EXPECT_STREQ(quantities.first_child().next_sibling().text().get(), "-2");
  const pugi::xml_node tags = Document::Child(root, ShopNs, "Tags");
  // Fatal on a wrong count, because the next line indexes the first name.
  ASSERT_EQ(Document::ChildNames(tags).size(), 3u);
  EXPECT_EQ(Document::ChildNames(tags)[0], "{" + ArraysNs + "}string");
  // pugi has already decoded entities at this point, so reading "a & b" and "<c>" back means the
  // writer escaped them. Unescaped, "<c>" would have been parsed as an element instead of text.
  EXPECT_STREQ(tags.first_child().text().get(), "a & b");
  EXPECT_STREQ(tags.last_child().text().get(), "<c>");

  // Data-contract items: a null one is nil, a derived one carries i:type.
  const pugi::xml_node lines = Document::Child(root, ShopNs, "Lines");
  // The null item and the derived item keep the element name Line as well; only their attributes
  // set them apart. The check is fatal because the code below steps through exactly these three
  // siblings.
  ASSERT_EQ(Document::ChildNames(lines),
            (std::vector<std::string>{"{" + ShopNs + "}Line", "{" + ShopNs + "}Line", "{" + ShopNs + "}Line"}));
  pugi::xml_node line = lines.first_child();
  EXPECT_STREQ(Document::Child(line, ShopNs, "Sku").text().get(), "S-1");
  line = line.next_sibling();
  // pugi does not resolve namespaces, so this lookup matches the literal prefix and relies on the
  // writer binding "i" to the schema instance namespace.
  EXPECT_STREQ(line.attribute("i:nil").value(), "true");
  line = line.next_sibling();
  const std::string type = line.attribute("i:type").value();
  ASSERT_FALSE(type.empty()) << xml;
  // The value is a qualified name held as text. For "b:SpecialLine" the colon is at 1, which gives
  // the local name "SpecialLine" and the prefix "b", looked up from this element's scope. Without
  // a colon the whole value is the local name and the empty prefix stands for the default
  // namespace.
  const std::size_t colon = type.find(':');
  EXPECT_EQ(type.substr(colon == std::string::npos ? 0 : colon + 1), "SpecialLine");
  EXPECT_EQ(XmlInspection::NamespaceOf(line, colon == std::string::npos ? "" : type.substr(0, colon)), ShopNs);
  EXPECT_STREQ(Document::Child(line, ShopNs, "Discount").text().get(), "0.25");
  // An empty optional member is still written, as a nil element, which is why Note also appears in
  // the list of child names above.
  EXPECT_STREQ(Document::Child(root, ShopNs, "Note").attribute("i:nil").value(), "true");
}

TEST(DataContractCollectionsTest, AnOrderReadsBackMemberForMember) {
  const Shop::Order sent = Shop::SampleOrder();
  const std::string xml = DataContractSerializer::WriteObject(Object::Ref(sent)).ToXml();
  const auto read = DataContractSerializer::ReadObject<Shop::Order>(DataContractElement::ReadFrom(xml));
  EXPECT_EQ(read.Id, 7);
  EXPECT_EQ(read.State, Shop::OrderState::Shipped);
  EXPECT_EQ(read.Quantities, sent.Quantities);
  EXPECT_EQ(read.Tags, sent.Tags);
  EXPECT_EQ(read.History, sent.History);
  EXPECT_FALSE(read.Note.has_value());
  // Lines holds smart pointers, whose == compares addresses, so the items are checked one by one
  // instead of against sent.Lines.
  ASSERT_EQ(read.Lines.size(), 3u);
  ASSERT_NE(read.Lines[0], nullptr);
  EXPECT_EQ(read.Lines[0]->Sku, "S-1");
  EXPECT_EQ(read.Lines[0]->Count, 2);
  // A plain Line must not come back as the derived class; a failed pointer cast yields null.
  EXPECT_EQ(dynamic_cast<Shop::SpecialLine*>(read.Lines[0].get()), nullptr);
  EXPECT_EQ(read.Lines[1], nullptr);
  const auto* special = dynamic_cast<Shop::SpecialLine*>(read.Lines[2].get());
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->Sku, "S-2");
  // 0.25 has an exact binary form, so comparing with == is sound.
  EXPECT_EQ(special->Discount, 0.25);
}

TEST(DataContractCollectionsTest, RootCollectionsAndEnumsRoundTrip) {
  const std::vector<int> numbers{3, 1, 2};
  const DataContractElement tree = DataContractSerializer::WriteObject(Object::Ref(numbers));
  // Compared as one exact string, so declaration order and white space count too. The unsorted 3,
  // 1, 2 shows that items keep their order.
  EXPECT_EQ(tree.ToXml(),
            "<ArrayOfint xmlns=\"" + ArraysNs + "\" xmlns:i=\"" + XsiNs + "\"><int>3</int><int>1</int><int>2</int></ArrayOfint>");
  EXPECT_EQ(DataContractSerializer::ReadObject<std::vector<int>>(tree), numbers);

  // The empty vector in the middle must stay an item of its own; dropping it would move {2, 3} up
  // to index 1.
  const std::vector<std::vector<int>> nested{{1}, {}, {2, 3}};
  const auto nestedTree = DataContractSerializer::WriteObject(Object::Ref(nested));
  EXPECT_EQ(nestedTree.Children().at(0).LocalName(), "ArrayOfint");
  EXPECT_EQ(DataContractSerializer::ReadObject<std::vector<std::vector<int>>>(
                DataContractElement::ReadFrom(nestedTree.ToXml())),
            nested);

  // An empty collection is an element without children, not a nil one, and reads back as empty.
  const std::vector<std::string> empty;
  EXPECT_EQ(DataContractSerializer::WriteObject(Object::Ref(empty)).ToXml(),
            "<ArrayOfstring xmlns=\"" + ArraysNs + "\" xmlns:i=\"" + XsiNs + "\"/>");
  EXPECT_TRUE(DataContractSerializer::ReadObject<std::vector<std::string>>(
                  DataContractElement::ReadFrom(DataContractSerializer::WriteObject(Object::Ref(empty)).ToXml()))
                  .empty());

  // WriteValue takes the element's name and namespace from the caller instead of from the
  // contract, so the type has to be passed again when reading.
  const DataContractElement state =
      DataContractSerializer::WriteValue("state", "urn:x", Object(Shop::OrderState::Cancelled),
                                         Type::Of<Shop::OrderState>());
  EXPECT_EQ(state.Text(), "Cancelled");
  const Object back = DataContractSerializer::ReadValue(state, Type::Of<Shop::OrderState>());
  EXPECT_EQ(back.As<Shop::OrderState>(), Shop::OrderState::Cancelled);
  // Surrounding white space is allowed around an enum name, as .NET reads it.
  EXPECT_EQ(DataContractSerializer::ReadValue(DataContractElement::WithText("s", "", " Shipped\n"),
                                              Type::Of<Shop::OrderState>())
                .As<Shop::OrderState>(),
            Shop::OrderState::Shipped);
}

TEST(DataContractCollectionsTest, ValuesWithoutAFormAreSerializationExceptions) {
  // `mentions` is only a fragment the message must contain, so the rest of its wording may change
  // without breaking the test.
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* mentions;
  };
  const Case cases[] = {
      {"an enum value without a declared name",
       [] {
         DataContractSerializer::WriteValue("s", "", Object(static_cast<Shop::OrderState>(5)),
                                            Type::Of<Shop::OrderState>());
       },
       "'5'"},
      {"an unknown enum name",
       [] {
         DataContractSerializer::ReadValue(DataContractElement::WithText("s", "", "Lost"), Type::Of<Shop::OrderState>());
       },
       "'Lost'"},
      {"an enum number instead of its name",
       [] {
         // Digits get no special treatment: they fail like any other unknown name.
         DataContractSerializer::ReadValue(DataContractElement::WithText("s", "", "1"), Type::Of<Shop::OrderState>());
       },
       "'1'"},
      {"an enum whose members are not declared",
       [] { DataContractSerializer::WriteValue("s", "", Object(Unnamed::B), Type::Of<Unnamed>()); }, "Unnamed"},
      {"items of another name",
       [] {
         // The namespace is right and only the local name is wrong; the message must quote the
         // name that was expected, not the one found.
         DataContractSerializer::ReadValue(
             DataContractElement::WithChildren("q", "", {DataContractElement::WithText("long", ArraysNs, "1")}),
             Type::Of<std::vector<int>>());
       },
       "'int'"},
      {"an item that does not parse",
       [] {
         DataContractSerializer::ReadValue(
             DataContractElement::WithChildren("q", "", {DataContractElement::WithText("int", ArraysNs, "x")}),
             Type::Of<std::vector<int>>());
       },
       "'x'"},
      {"a nil item of a vector of values",
       [] {
         // An int has no null state to hold a nil, unlike the shared_ptr items of Order::Lines.
         // The message names the enclosing element 'q'.
         DataContractSerializer::ReadValue(
             DataContractElement::WithChildren("q", "", {DataContractElement::Nil("int", ArraysNs)}),
             Type::Of<std::vector<int>>());
       },
       "'q'"},
      {"text where items belong",
       [] {
         // Text is not split at spaces into items.
         DataContractSerializer::ReadValue(DataContractElement::WithText("q", "", "1 2"), Type::Of<std::vector<int>>());
       },
       "'q'"},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE does not throw, so a row that raises nothing is recorded and the loop goes on.
    // An exception of another type is not caught here and ends the whole test as failed.
    try {
      c.run();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const SerializationException& error) {
      EXPECT_NE(error.Message().find(c.mentions), std::string::npos) << c.what << ": " << error.Message();
    }
  }
}

}  // namespace DataContractCollectionsTests
