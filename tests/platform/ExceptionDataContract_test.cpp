/*
 * Checks the XML form of a serialised exception in both directions, against text as Mono writes
 * it. An ExceptionDataContract goes out through ToElement and ToXml and comes back through
 * DataContractElement::ReadFrom and FromElement. The first two tests share SerialisedOtherError,
 * so writer and reader are held to the same text. The last test starts from a valid element tree
 * and removes or swaps one child at a time to see what FromElement refuses.
 */
#include "valdra/platform/serialization/ExceptionDataContract.h"

#include <gtest/gtest.h>

#include <string>

#include "XmlInspection.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/SerializationException.h"

namespace ExceptionDataContractTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Serialization;

// What Mono's DataContractSerializer writes for `new Shop.OtherError("M & <x>")`.
const std::string SerialisedOtherError =
    "<OtherError xmlns=\"http://schemas.datacontract.org/2004/07/Shop\" "
    "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"http://www.w3.org/2001/XMLSchema\">"
    "<ClassName i:type=\"x:string\" xmlns=\"\">Shop.OtherError</ClassName>"
    "<Message i:type=\"x:string\" xmlns=\"\">M &amp; &lt;x&gt;</Message>"
    "<Data i:nil=\"true\" xmlns=\"\"/><InnerException i:nil=\"true\" xmlns=\"\"/>"
    "<HelpURL i:nil=\"true\" xmlns=\"\"/><StackTraceString i:nil=\"true\" xmlns=\"\"/>"
    "<RemoteStackTraceString i:nil=\"true\" xmlns=\"\"/><RemoteStackIndex i:type=\"x:int\" "
    "xmlns=\"\">0</RemoteStackIndex>"
    "<ExceptionMethod i:nil=\"true\" xmlns=\"\"/><HResult i:type=\"x:int\" xmlns=\"\">-2146233088</HResult>"
    "<Source i:nil=\"true\" xmlns=\"\"/></OtherError>";

TEST(ExceptionDataContractTest, WritesTheFormDotNetSerialisesAnExceptionIn) {
  const ExceptionDataContract error("Shop.OtherError", "M & <x>");
  // The whole text is compared, so entry order, the i:type marks and the declarations on the root
  // all count. The constructor gets just a class name and a message; the stack index 0 and the
  // HResult -2146233088 are the object's defaults.
  EXPECT_EQ(error.ToElement().ToXml(), SerialisedOtherError);
  // Parsing the constant with pugixml checks the expected text itself: Message is found in no
  // namespace because of its empty xmlns, and its escaped content decodes to M & <x>.
  XmlInspection::Document document(SerialisedOtherError);
  const pugi::xml_node message =
      document.Path({{"http://schemas.datacontract.org/2004/07/Shop", "OtherError"}, {"", "Message"}});
  ASSERT_TRUE(message);
  EXPECT_STREQ(message.text().get(), "M & <x>");
}

TEST(ExceptionDataContractTest, ReadsWhatDotNetWritesIncludingAThrownException) {
  EXPECT_EQ(ExceptionDataContract::FromElement(DataContractElement::ReadFrom(SerialisedOtherError)),
            ExceptionDataContract("Shop.OtherError", "M & <x>"));

  // Mono's form of a thrown exception, with a stack trace and a source.
  const std::string thrown =
      "<OtherError xmlns=\"http://schemas.datacontract.org/2004/07/Shop\" "
      "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"http://www.w3.org/2001/XMLSchema\">"
      "<ClassName i:type=\"x:string\" xmlns=\"\">Shop.OtherError</ClassName><Message i:type=\"x:string\" "
      "xmlns=\"\">thrown</Message><Data i:nil=\"true\" xmlns=\"\"/><InnerException i:nil=\"true\" xmlns=\"\"/>"
      "<HelpURL i:nil=\"true\" xmlns=\"\"/><StackTraceString i:type=\"x:string\" xmlns=\"\">  at P.Main () "
      "[0x000c2] in &lt;92c2&gt;:0 </StackTraceString><RemoteStackTraceString i:nil=\"true\" xmlns=\"\"/>"
      "<RemoteStackIndex i:type=\"x:int\" xmlns=\"\">0</RemoteStackIndex><ExceptionMethod i:nil=\"true\" "
      "xmlns=\"\"/><HResult i:type=\"x:int\" xmlns=\"\">-2146233088</HResult><Source i:type=\"x:string\" "
      "xmlns=\"\">exp1</Source><WatsonBuckets i:nil=\"true\" xmlns=\"\"/></OtherError>";
  // The text holds a WatsonBuckets entry that SerialisedOtherError lacks, so an additional entry
  // must not make the reader fail.
  const ExceptionDataContract read = ExceptionDataContract::FromElement(DataContractElement::ReadFrom(thrown));
  EXPECT_EQ(read.ClassName(), "Shop.OtherError");
  EXPECT_EQ(read.Message(), "thrown");
  // The two leading spaces and the trailing one belong to the value; a reader that trimmed text
  // would fail here.
  EXPECT_EQ(read.StackTraceString(), "  at P.Main () [0x000c2] in <92c2>:0 ");
  EXPECT_EQ(read.Source(), "exp1");
  EXPECT_EQ(read.HResult(), ExceptionDataContract::DefaultHResult);
}

TEST(ExceptionDataContractTest, EveryEntryRoundTrips) {
  ExceptionDataContract error("A.B.Outer+Failure", std::nullopt);
  error.SetHelpURL("https://help.example/?a=1&b=2");
  // XML parsing turns a literal CR LF into LF, so the ending \r\n checks that the carriage return
  // survives being written as text and read back.
  error.SetStackTraceString("   at A.B.Outer::Run() in run.cpp:line 3\r\n");
  error.SetRemoteStackTraceString("remote");
  error.SetRemoteStackIndex(2);
  error.SetExceptionMethod("Run");
  error.SetHResult(-2147024809);
  error.SetSource("valdra");
  // The name splits at its last dot: A.B completes the namespace URI, and the nested-type mark +
  // in Outer+Failure becomes a dot in the local name.
  EXPECT_EQ(error.ContractName(), XmlQualifiedName("Outer.Failure", "http://schemas.datacontract.org/2004/07/A.B"));
  const DataContractElement tree = error.ToElement();
  EXPECT_EQ(ExceptionDataContract::FromElement(DataContractElement::ReadFrom(tree.ToXml())), error);
}

TEST(ExceptionDataContractTest, RejectsWhatTheSerialisationConstructorWouldRefuse) {
  EXPECT_THROW(ExceptionDataContract("", "m"), ArgumentException);
  EXPECT_THROW(ExceptionDataContract("Shop.List`1", "m"), ArgumentException);

  const DataContractElement good = ExceptionDataContract("Shop.OtherError", "m").ToElement();
  // Copies the valid tree minus one child and keeps the root's name and namespace, so a failure
  // can come from the missing entry alone.
  auto without = [&](const std::string& entry) {
    std::vector<DataContractElement> children;
    for (const DataContractElement& child : good.Children()) {
      if (child.LocalName() != entry) children.push_back(child);
    }
    return DataContractElement::WithChildren(good.LocalName(), good.Namespace(), children);
  };
  // Absent is not the same as nil. InnerException and HelpURL are nil in the valid tree and read
  // well, yet leaving out the element itself is an error.
  for (const char* required : {"ClassName", "Message", "InnerException", "HelpURL", "StackTraceString",
                               "RemoteStackTraceString", "RemoteStackIndex", "ExceptionMethod", "HResult", "Source"}) {
    EXPECT_THROW(ExceptionDataContract::FromElement(without(required)), SerializationException) << required;
  }
  EXPECT_NO_THROW(ExceptionDataContract::FromElement(without("Data")));

  // The new element takes the old one's position but is used whole, so the caller must give it the
  // entry's own name.
  auto replaced = [&](const std::string& entry, DataContractElement value) {
    std::vector<DataContractElement> children;
    for (const DataContractElement& child : good.Children()) {
      children.push_back(child.LocalName() == entry ? value : child);
    }
    return DataContractElement::WithChildren(good.LocalName(), good.Namespace(), children);
  };
  EXPECT_THROW(
      ExceptionDataContract::FromElement(replaced("HResult", DataContractElement::WithText("HResult", "", "x1"))),
      SerializationException);
  // 4294967296 is 2 to the power 32. A parser that cut it to 32 bits would get 0 and accept it, so
  // the range must be checked before narrowing.
  EXPECT_THROW(ExceptionDataContract::FromElement(
                   replaced("HResult", DataContractElement::WithText("HResult", "", "4294967296"))),
               SerializationException);
  // A nil Message stands for an absent text, but the class name must have a value.
  EXPECT_THROW(ExceptionDataContract::FromElement(replaced("ClassName", DataContractElement::Nil("ClassName", ""))),
               SerializationException);
  // The constructor refuses a backtick with ArgumentException; when the same kind of name comes
  // from XML, the caller sees SerializationException instead.
  EXPECT_THROW(ExceptionDataContract::FromElement(
                   replaced("ClassName", DataContractElement::WithText("ClassName", "", "Bad`Name"))),
               SerializationException);
  // White space around an integer is allowed, as XML Schema collapses it before reading the
  // number.
  EXPECT_EQ(ExceptionDataContract::FromElement(
                replaced("RemoteStackIndex", DataContractElement::WithText("RemoteStackIndex", "", " 5 ")))
                .RemoteStackIndex(),
            5);
}

}  // namespace ExceptionDataContractTests
