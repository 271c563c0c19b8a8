// DataContractSerializer on declared classes: the written form of a derived
// contract (base members first, each class in its own namespace), nil
// members, escaping, the way back from XML, and the errors for members it
// cannot write.
#include "valdra/platform/serialization/DataContractSerializer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/SerializationException.h"

namespace Store {
struct Record {
  virtual ~Record() = default;
  std::string Name;
  std::optional<std::string> Note;
  int Count = 0;
};
namespace Books {
struct Book : Record {
  std::string Title;
  double Price = 0;
  bool InStock = false;
  std::optional<std::string> Author;
  std::shared_ptr<Record> Related;
};
}  // namespace Books
// A contract with a member the serializer has no form for (a map with
// repeated keys: .NET's dictionaries have unique ones).
struct Shelf {
  std::string Label;
  std::multimap<std::string, int> Tags;
};
// A class without DataContractAttribute.
struct Loose {
  std::string Label;
};
}  // namespace Store

namespace {
using Valdra::Common::Toolkit::Platform::Serialization::DataContractAttribute;
using Valdra::Common::Toolkit::Platform::Serialization::DataMemberAttribute;
}  // namespace

VALDRA_TYPE_DECLARATION(Store::Record, type) {
  type.Attribute(DataContractAttribute())
      .Property("Name", &Store::Record::Name, DataMemberAttribute())
      .Property("Note", &Store::Record::Note, DataMemberAttribute())
      .Property("Count", &Store::Record::Count, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Store::Books::Book, type) {
  type.Bases<Store::Record>()
      .Attribute(DataContractAttribute())
      .Property("Title", &Store::Books::Book::Title, DataMemberAttribute())
      .Property("Price", &Store::Books::Book::Price, DataMemberAttribute())
      .Property("InStock", &Store::Books::Book::InStock, DataMemberAttribute())
      .Property("Author", &Store::Books::Book::Author, DataMemberAttribute())
      .Property("Related", &Store::Books::Book::Related, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Store::Shelf, type) {
  type.Attribute(DataContractAttribute())
      .Property("Label", &Store::Shelf::Label, DataMemberAttribute())
      .Property("Tags", &Store::Shelf::Tags, DataMemberAttribute());
}
VALDRA_TYPE(Store::Loose, (), Label)

namespace DataContractSerializerTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Store::Books::Book;

const std::string StoreNs = "http://schemas.datacontract.org/2004/07/Store";
const std::string BooksNs = "http://schemas.datacontract.org/2004/07/Store.Books";

Book SampleBook() {
  Book book;
  book.Name = "A & B";
  book.Note = std::nullopt;
  book.Count = 3;
  book.Title = "<T>\r\nsecond line";
  book.Price = 12.5;
  book.InStock = true;
  book.Author = std::nullopt;
  return book;
}

// Base members first in the base's namespace, then the class's own in its
// namespace, each class in ordinal order; nulls as nil; & < > and CR
// escaped.
const std::string SampleBookXml =
    "<Book xmlns=\"" + BooksNs +
    "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<Count xmlns=\"" +
    StoreNs + "\">3</Count><Name xmlns=\"" + StoreNs + "\">A &amp; B</Name><Note i:nil=\"true\" xmlns=\"" + StoreNs +
    "\"/>"
    "<Author i:nil=\"true\"/><InStock>true</InStock><Price>12.5</Price><Related i:nil=\"true\"/>"
    "<Title>&lt;T&gt;&#xD;\nsecond line</Title></Book>";

void ExpectSameBook(const Book& read, const Book& written) {
  EXPECT_EQ(read.Name, written.Name);
  EXPECT_EQ(read.Note, written.Note);
  EXPECT_EQ(read.Count, written.Count);
  EXPECT_EQ(read.Title, written.Title);
  EXPECT_EQ(read.Price, written.Price);
  EXPECT_EQ(read.InStock, written.InStock);
  EXPECT_EQ(read.Author, written.Author);
}

TEST(DataContractSerializerTest, WritesADerivedContractInTheSerializersForm) {
  const Book book = SampleBook();
  const DataContractElement tree = DataContractSerializer::WriteObject(Object::Ref(book));
  EXPECT_EQ(tree.Name(), XmlQualifiedName("Book", BooksNs));
  EXPECT_EQ(tree.ToXml(), SampleBookXml);
  // Declared as itself, the object needs no i:type.
  EXPECT_EQ(DataContractSerializer::WriteObject(Object::Ref(book), Type::Of<Book>()), tree);
}

TEST(DataContractSerializerTest, RoundTripsThroughXml) {
  Book book = SampleBook();
  book.Note = "";  // the empty text is not nil
  book.Author = "R. Writer";
  book.Price = 0.1;  // shortest round-trip form
  const std::string xml = DataContractSerializer::WriteObject(Object::Ref(book)).ToXml();
  const DataContractElement tree = DataContractElement::ReadFrom(xml);
  const Book read = DataContractSerializer::ReadObject<Book>(tree);
  ExpectSameBook(read, book);
  EXPECT_EQ(read.Related, nullptr);
  EXPECT_EQ(DataContractSerializer::WriteObject(Object::Ref(read)).ToXml(), xml);

  // The sample's nils and escaped texts read back as they were.
  ExpectSameBook(DataContractSerializer::ReadObject<Book>(DataContractElement::ReadFrom(SampleBookXml)), SampleBook());
}

TEST(DataContractSerializerTest, AMemberHoldingASubclassCarriesItsTypeAndReadsBackAsIt) {
  Book book = SampleBook();
  auto related = std::make_shared<Book>(SampleBook());
  related->Title = "the sequel";
  book.Related = related;
  const std::string xml = DataContractSerializer::WriteObject(Object::Ref(book)).ToXml();
  // The prefix is the one .NET chooses at that depth.
  EXPECT_NE(xml.find("<Related i:type=\"d2p1:Book\" xmlns:d2p1=\"" + BooksNs + "\">"), std::string::npos) << xml;

  const Book read = DataContractSerializer::ReadObject<Book>(DataContractElement::ReadFrom(xml));
  ASSERT_NE(read.Related, nullptr);
  const auto* sequel = dynamic_cast<const Book*>(read.Related.get());
  const Store::Record& relatedRecord = *read.Related;
  ASSERT_NE(sequel, nullptr) << "read back as " << typeid(relatedRecord).name();
  EXPECT_EQ(sequel->Title, "the sequel");
  EXPECT_EQ(sequel->Related, nullptr);

  // Declared as the base, the root itself carries the i:type.
  const DataContractElement asRecord =
      DataContractSerializer::WriteObject(Object::Ref(book), Type::Of<Store::Record>());
  EXPECT_EQ(asRecord.Name(), XmlQualifiedName("Record", StoreNs));
  ASSERT_TRUE(asRecord.XsiType().has_value());
  EXPECT_EQ(*asRecord.XsiType(), XmlQualifiedName("Book", BooksNs));
}

TEST(DataContractSerializerTest, UnsupportedMembersAndTypesAreClearSerializationExceptions) {
  const Store::Shelf shelf{"top", {{"a", 1}, {"b", 2}}};
  try {
    DataContractSerializer::WriteObject(Object::Ref(shelf));
    FAIL() << "wrote a multimap member";
  } catch (const SerializationException& error) {
    EXPECT_NE(error.Message().find("'Tags'"), std::string::npos) << error.Message();
  }
  // Reading a tree into that member fails the same way.
  const DataContractElement tree = DataContractElement::WithChildren(
      "Shelf", StoreNs,
      {DataContractElement::WithText("Label", StoreNs, "top"), DataContractElement::WithText("Tags", StoreNs, "a")});
  try {
    DataContractSerializer::ReadObject<Store::Shelf>(tree);
    FAIL() << "read a multimap member";
  } catch (const SerializationException& error) {
    EXPECT_NE(error.Message().find("'Tags'"), std::string::npos) << error.Message();
  }

  const Store::Loose loose{"x"};
  EXPECT_THROW(DataContractSerializer::WriteObject(Object::Ref(loose)), SerializationException);
  EXPECT_THROW(DataContractSerializer::GetContractName(Type::Of<Store::Loose>()), SerializationException);
}

TEST(DataContractSerializerTest, ReadingRefusesAnotherRootAndBadMemberText) {
  EXPECT_THROW(DataContractSerializer::ReadObject<Book>(DataContractElement::WithChildren("Book", StoreNs, {})),
               SerializationException);
  const DataContractElement badCount =
      DataContractElement::WithChildren("Book", BooksNs, {DataContractElement::WithText("Count", StoreNs, "three")});
  EXPECT_THROW(DataContractSerializer::ReadObject<Book>(badCount), SerializationException);
  EXPECT_THROW(DataContractSerializer::ReadObject<Book>(DataContractElement::Nil("Book", BooksNs)),
               SerializationException);
}

}  // namespace DataContractSerializerTests
