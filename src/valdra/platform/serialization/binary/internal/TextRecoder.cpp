/*
 * Turns XML text into binary XML by driving an XmlBinaryWriter in document order. Without a
 * session, Recode first tries a one-pass scanner that accepts a narrow form of text. If that
 * returns false or throws, its output is dropped and pugixml parses the whole document from the
 * start. With a session the pugixml way is taken at once, so an abandoned scan has never been
 * given one.
 */
#include "valdra/platform/serialization/binary/internal/TextRecoder.h"

#include <algorithm>
#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "valdra/platform/serialization/binary/XmlBinaryWriter.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

namespace {

// The references the library's text writer writes, decoded; false for any
// other, or for a character the text rules would change (a raw CR in text,
// raw white space other than spaces in an attribute).
// The next character AppendDecoded must look at (find_first_of calls memchr
// once a character).
std::size_t FindSpecial(std::string_view raw, std::size_t from, bool inAttribute) {
  // Tab and newline stop the search only in attributes, where an XML parser would turn them into
  // spaces; in text they are copied as they are.
  for (std::size_t i = from; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '&' || c == '<' || c == '\r' || (inAttribute && (c == '\t' || c == '\n'))) return i;
  }
  return std::string_view::npos;
}

// Replaces the content of `out`, which is incomplete when the result is false. Runs between stops
// are copied whole: in "a&lt;b" the 'a' is copied, the stop at 1 gives '<', `done` becomes 5, and
// the tail "b" follows after the loop.
bool AppendDecoded(std::string_view raw, bool inAttribute, std::string& out) {
  out.clear();
  std::size_t done = 0;
  for (std::size_t i = FindSpecial(raw, 0, inAttribute); i != std::string_view::npos;
       i = FindSpecial(raw, done, inAttribute)) {
    out.append(raw.substr(done, i - done));
    if (raw[i] != '&') return false;
    const std::size_t end = raw.find(';', i);
    if (end == std::string_view::npos) return false;
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "amp") {
      out += '&';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "#xD") {
      out += '\r';
    } else if (name == "#x9") {
      out += '\t';
    } else if (name == "#xA") {
      out += '\n';
    } else {
      // The match is exact, so "&#65;" or a lower-case "&#xd;" also ends here and is left to
      // pugixml.
      return false;
    }
    done = end + 1;
  }
  out.append(raw.substr(done));
  return true;
}

// Splits at the first colon: "a:b" gives "a" and "b", and a name without colon gets an empty
// prefix. Both parts are views into `name`.
std::pair<std::string_view, std::string_view> Split(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::pair<std::string_view, std::string_view>({}, name)
                                         : std::pair(name.substr(0, colon), name.substr(colon + 1));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text the library's own writer writes (elements, attributes in double
// quotes, text and its references; no comment, CDATA or DOCTYPE), scanned
// once without a tree. False, with `out` to be thrown away, for anything
// else: the caller then takes pugixml's way.
bool FastRecode(std::string_view xml, std::string& out) {
  // The writer fills `out` while the scan is still going on, which is why a false result leaves
  // partial output there.
  XmlBinaryWriter writer(out, nullptr);
  std::string decoded;
  std::size_t i = 0;
  if (xml.starts_with("<?xml")) {
    i = xml.find("?>");
    if (i == std::string_view::npos) return false;
    i += 2;
  }
  // Names of the elements still open, prefix included, as views into `xml`. End tags are compared
  // with them here because WriteEndElement takes no name.
  std::vector<std::string_view> open;
  while (i < xml.size()) {
    if (xml[i] != '<') {
      // Without a further '<', find gives npos and min turns that into the end of the input.
      const std::size_t end = std::min(xml.find('<', i), xml.size());
      if (!open.empty()) {
        if (!AppendDecoded(xml.substr(i, end - i), false, decoded)) return false;
        writer.WriteString(decoded);
      } else if (!std::all_of(xml.begin() + static_cast<std::ptrdiff_t>(i),
                              xml.begin() + static_cast<std::ptrdiff_t>(end), IsSpace)) {
        return false;
      }
      i = end;
      continue;
    }
    if (i + 1 >= xml.size()) return false;
    if (xml[i + 1] == '/') {
      const std::size_t end = xml.find('>', i);
      if (end == std::string_view::npos || open.empty()) return false;
      std::string_view name = xml.substr(i + 2, end - i - 2);
      while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
      // The name must equal the innermost open one character for character, so crossed tags such
      // as "<a><b></a>" are refused.
      if (name != open.back()) return false;
      open.pop_back();
      writer.WriteEndElement();
      i = end + 1;
      continue;
    }
    if (xml[i + 1] == '!' || xml[i + 1] == '?') return false;
    std::size_t at = i + 1;
    std::size_t nameEnd = at;
    while (nameEnd < xml.size() && !IsSpace(xml[nameEnd]) && xml[nameEnd] != '/' && xml[nameEnd] != '>') ++nameEnd;
    // An empty name, as in "<>" or "< a>", is refused, and so is input that ends within the name.
    if (nameEnd == xml.size() || nameEnd == at) return false;
    const std::string_view name = xml.substr(at, nameEnd - at);
    const auto [prefix, local] = Split(name);
    // The element is started before its attributes are scanned, so the declaration of its prefix
    // may reach the writer only after the prefix itself.
    writer.WriteStartElement(prefix, local);
    at = nameEnd;
    for (;;) {
      while (at < xml.size() && IsSpace(xml[at])) ++at;
      if (at >= xml.size()) return false;
      if (xml[at] == '>') {
        open.push_back(name);
        ++at;
        break;
      }
      // An empty element is ended at once and never enters `open`, since no end tag will come to
      // remove it.
      if (xml[at] == '/') {
        if (at + 1 >= xml.size() || xml[at + 1] != '>') return false;
        writer.WriteEndElement();
        at += 2;
        break;
      }
      // The quote must follow the equals sign directly; a='1' or a = "1" goes to pugixml.
      const std::size_t equals = xml.find('=', at);
      if (equals == std::string_view::npos || equals + 1 >= xml.size() || xml[equals + 1] != '"') return false;
      const std::string_view attribute = xml.substr(at, equals - at);
      // The search for '=' can run past a name without a value: in `a b="1"` it yields "a b",
      // which the space gives away.
      if (attribute.empty() || std::any_of(attribute.begin(), attribute.end(), IsSpace)) return false;
      // With `id="7"` at 10, `equals` is 12, the value starts at 14, `close` is 15 and the scan
      // resumes at 16.
      const std::size_t close = xml.find('"', equals + 2);
      if (close == std::string_view::npos) return false;
      if (!AppendDecoded(xml.substr(equals + 2, close - equals - 2), true, decoded)) return false;
      // Declarations are picked out before Split, which would otherwise report "xmlns" as an
      // ordinary prefix.
      if (attribute == "xmlns") {
        writer.WriteXmlnsAttribute("", decoded);
      } else if (attribute.starts_with("xmlns:")) {
        writer.WriteXmlnsAttribute(attribute.substr(6), decoded);
      } else {
        const auto [attributePrefix, attributeLocal] = Split(attribute);
        writer.WriteAttributeString(attributePrefix, attributeLocal, decoded);
      }
      at = close + 1;
    }
    i = at;
  }
  // Input that stops inside an element leaves its name in `open` and is refused here.
  return open.empty() && writer.Depth() == 0;
}

}  // namespace

std::string TextRecoder::Recode(std::string_view xml, XmlBinaryWriterSession* session) {
  // A UTF-8 byte order mark is dropped first, as the scanner would take it for text before the
  // root element.
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  if (session == nullptr) {
    // Local to this attempt, so whatever a failed scan wrote vanishes with it and the second way
    // starts from an empty string.
    std::string out;
    out.reserve(xml.size() / 2);
    try {
      if (FastRecode(xml, out)) return out;
    } catch (const std::exception&) {
      // Not the writer's own text after all: pugixml's way decides.
    }
  }
  return RecodeWithPugixml(xml, session);
}

std::string TextRecoder::RecodeWithPugixml(std::string_view xml, XmlBinaryWriterSession* session) {
  pugi::xml_document document;
  // parse_ws_pcdata keeps text made of white space alone, which pugixml drops by default.
  // Processing instructions, the declaration and DOCTYPE are not asked for, so they get no nodes.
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
        // Going down leaves the element open; its end is written by the climb below, once its last
        // child is done.
        if (node.first_child()) {
          node = node.first_child();
          continue;
        }
        writer.WriteEndElement();
        break;
      }
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // CDATA becomes ordinary text, and text outside the root element is left out.
        if (writer.Depth() != 0) writer.WriteString(node.value());
        break;
      case pugi::node_comment:
        writer.WriteComment(node.value());
        break;
      default:
        break;
    }
    // Climbs until a node has a next sibling, ending each element it returns to. For
    // "<a><b/></a>", b was ended above, the climb ends a, then passes the document node, which is
    // no element, and reaches null, which stops the outer loop.
    while (node && !node.next_sibling()) {
      node = node.parent();
      if (node && node.type() == pugi::node_element) writer.WriteEndElement();
    }
    if (node) node = node.next_sibling();
  }
  return out;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
