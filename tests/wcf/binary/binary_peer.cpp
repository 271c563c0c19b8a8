// valdra_binary_peer: the C++ side of the binary XML interop test with Mono.
//
//   valdra_binary_peer dictionary <out.txt>            the static dictionary, one string a line
//   valdra_binary_peer sample <name> <out.xml>         a sample document (typed, envelope, names)
//   valdra_binary_peer write <in.xml> <out.bin>        the binary form the library writes
//   valdra_binary_peer list-text <in.xml> <out.txt>    the infoset of a text document
//   valdra_binary_peer list-binary <in.bin> <out.txt>  the infoset of a binary document, as the library reads it
//
// A listing has one line per element ("E {ns}local"), attribute ("A
// {ns}local=value", sorted, declarations left out), element text ("T
// text", CR and LF shown as \r and \n) and end ("/E"), so that two readers'
// views of one document compare line by line. tests/wcf/mono/BinaryPeer.cs
// writes the same listings from what Mono's binary reader reads.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"
#include "valdra/platform/serialization/binary/internal/StaticDictionary.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Binary::XmlBinaryWriter;
using Binary::internal::BinaryXmlReader;
using Binary::internal::StaticDictionary;
using internal::XmlNode;
using internal::XmlTreeReader;

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const char* path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

void List(const XmlNode& node, std::string& out) {
  out += "E {" + node.Name.Namespace() + "}" + node.Name.Name() + "\n";
  std::vector<std::string> attributes;
  for (const auto& attribute : node.Attributes) {
    attributes.push_back("A {" + attribute.Name.Namespace() + "}" + attribute.Name.Name() + "=" +
                         Shown(attribute.Value));
  }
  std::sort(attributes.begin(), attributes.end());
  for (const std::string& attribute : attributes) out += attribute + "\n";
  if (!node.Text.empty()) out += "T " + Shown(node.Text) + "\n";
  for (const XmlNode& child : node.Children) List(child, out);
  out += "/E\n";
}

// Texts in the forms of typed values, which the writer sends as typed
// records and Mono must read back as the same text.
const char* const Typed =
    "<Values xmlns=\"urn:values\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<Zero>0</Zero><One>1</One><Small>-34</Small><Short>300</Short><Int>123456789</Int><Long>1099511627776</Long>"
    "<Max>18446744073709551615</Max><True>true</True><False>false</False><Float>1.5</Float>"
    "<Double>3.14159265</Double><Date>2006-05-17T00:00:00</Date><Utc>2026-12-25T10:30:15.25Z</Utc>"
    "<Duration>PT3H20M</Duration><Negative>-PT5M44S</Negative><Days>P1DT0.5S</Days>"
    "<Guid>03020100-0504-0706-0809-0a0b0c0d0e0f</Guid><Id>urn:uuid:33221100-5544-7766-8899-aabbccddeeff</Id>"
    "<Bytes>AAECAwQFBgcICQoLDA==</Bytes><Type i:type=\"x:string\" xmlns:x=\"http://www.w3.org/2001/XMLSchema\">t</Type>"
    "<Anonymous>http://www.w3.org/2005/08/addressing/anonymous</Anonymous><Empty/><Blank a=\"\"/>"
    "</Values>";

const char* const Names =
    "<p:Root xmlns:p=\"urn:p\" xmlns:long=\"urn:long\" xmlns=\"urn:default\" p:a=\"1\" long:b=\"x y\" c=\"&quot;&amp;\">"
    "<long:Child long:name=\"v\">text &amp; &lt;more&gt;&#xD;\nline</long:Child>"
    "<Envelope>caf\xC3\xA9 \xF0\x9F\x98\x80</Envelope><s:Header xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"/>"
    "<Mixed>a<b/>c</Mixed>"
    "</p:Root>";

const char* const Envelope =
    "<s:Envelope xmlns:a=\"http://www.w3.org/2005/08/addressing\" xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<s:Header><a:Action s:mustUnderstand=\"1\">action</a:Action></s:Header><s:Body><Inventory>0</Inventory>"
    "</s:Body></s:Envelope>";

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dictionary" && argc == 3) {
      std::string out;
      for (std::uint32_t i = 0; i < StaticDictionary::Count(); ++i) {
        out += std::string(*StaticDictionary::Lookup(2 * i)) + "\n";
      }
      WriteFile(argv[2], out);
    } else if (command == "sample" && argc == 4) {
      const std::string name = argv[2];
      const std::string long_text(3000, 'x');
      WriteFile(argv[3], name == "typed"      ? std::string(Typed)
                         : name == "names"    ? std::string(Names)
                         : name == "envelope" ? std::string(Envelope)
                                              : "<Long>" + long_text + "</Long>");
    } else if (command == "write" && argc == 4) {
      WriteFile(argv[3], XmlBinaryWriter::FromText(ReadFile(argv[2])));
    } else if (command == "list-text" && argc == 4) {
      std::string out;
      List(XmlTreeReader::Read(ReadFile(argv[2]), {}), out);
      WriteFile(argv[3], out);
    } else if (command == "list-binary" && argc == 4) {
      std::string out;
      List(BinaryXmlReader::Read(ReadFile(argv[2]), {}, nullptr, BinaryXmlReader::Payloads::None), out);
      WriteFile(argv[3], out);
    } else {
      std::cerr << "usage: valdra_binary_peer dictionary|sample|write|list-text|list-binary ...\n";
      return 2;
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
