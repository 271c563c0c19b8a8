#include "valdra/platform/serialization/binary/internal/TextRecoder.h"

#include <pugixml.hpp>
#include <utility>

#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

std::string TextRecoder::Recode(std::string_view xml, XmlBinaryWriterSession* session) {
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  pugi::xml_document document;
  constexpr unsigned Options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                               pugi::parse_wconv_attribute | pugi::parse_ws_pcdata | pugi::parse_comments;
  if (!document.load_buffer(xml.data(), xml.size(), Options, pugi::encoding_utf8)) {
    throw ServiceModel::XmlReadException("The document is not well-formed XML.");
  }
  std::string out;
  out.reserve(xml.size() / 2);
  XmlBinaryWriter writer(out, session);
  const auto split = [](std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::pair<std::string_view, std::string_view>({}, name)
                                           : std::pair(name.substr(0, colon), name.substr(colon + 1));
  };
  // Document order with the tree's own links, not recursion.
  pugi::xml_node node = document.first_child();
  while (node) {
    switch (node.type()) {
      case pugi::node_element: {
        const auto [prefix, local] = split(node.name());
        writer.WriteStartElement(prefix, local);
        for (const pugi::xml_attribute& attribute : node.attributes()) {
          const std::string_view name = attribute.name();
          if (name == "xmlns") {
            writer.WriteXmlnsAttribute("", attribute.value());
          } else if (name.starts_with("xmlns:")) {
            writer.WriteXmlnsAttribute(name.substr(6), attribute.value());
          } else {
            const auto [attributePrefix, attributeLocal] = split(name);
            writer.WriteAttributeString(attributePrefix, attributeLocal, attribute.value());
          }
        }
        if (node.first_child()) {
          node = node.first_child();
          continue;
        }
        writer.WriteEndElement();
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (writer.Depth() != 0) writer.WriteString(node.value());
        break;
      case pugi::node_comment:
        writer.WriteComment(node.value());
        break;
      default:
        break;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element) writer.WriteEndElement();
    }
    if (node) node = node.next_sibling();
  }
  return out;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
