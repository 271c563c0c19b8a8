#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <cctype>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <tuple>

#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/serialization/text/internal/DataContractXml.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using ServiceModel::QuotaExceededException;
using ServiceModel::XmlReadException;

namespace {

constexpr std::string_view XmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view XmlnsNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// What pugixml is asked to keep: character data including white space (a
// member may be "  "), CDATA, the XML declaration and any DOCTYPE (both to
// be checked), and text outside the root (to be refused). References are
// left undecoded so that XmlText can decode them strictly. End-of-line and
// attribute white-space handling follow the XML rules.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_eol |
                                  pugi::parse_wconv_attribute | pugi::parse_declaration | pugi::parse_doctype |
                                  pugi::parse_fragment;

struct QName {
  std::string_view Prefix;
  std::string_view Local;
};

constexpr std::string_view XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view Soap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr std::string_view Soap12Namespace = "http://www.w3.org/2003/05/soap-envelope";

// An error's byte offset: a number, or a function that finds it (for the
// hot paths, which compute it only when they throw).
template <class O>
std::int64_t At(const O& offset) {
  if constexpr (std::is_invocable_v<const O&>) {
    return offset();
  } else {
    return offset;
  }
}

// XmlText::DecodeReferences, without its scans and copy work for the
// common text that has no reference and nothing to refuse.
template <class O>
std::string Decode(std::string_view raw, bool inAttribute, const O& offset) {
  if (raw.find('&') == std::string_view::npos &&
      (inAttribute ? raw.find('<') == std::string_view::npos : raw.find("]]>") == std::string_view::npos)) {
    return std::string(raw);
  }
  return XmlText::DecodeReferences(raw, inAttribute, At(offset));
}

// Decode for character data, appended to `out`: most text is appended as
// it stands.
template <class O>
void AppendDecoded(std::string& out, std::string_view raw, const O& offset) {
  if (raw.find('&') == std::string_view::npos && raw.find("]]>") == std::string_view::npos) {
    out.append(raw);
  } else {
    out += XmlText::DecodeReferences(raw, false, At(offset));
  }
}

bool Is(const XmlQualifiedName& name, std::string_view ns, std::string_view local) {
  return name.Name() == local && name.Namespace() == ns;
}

class TreeBuilder {
 public:
  TreeBuilder(const XmlReaderQuotas& quotas, std::int64_t base, XmlTreeReader::Payloads payloads)
      : quotas_(quotas), base_(base), payloads_(payloads) {}

  // Whether the element `name` at `depth`, child of `parent` (grandchild of
  // `grandparent`), is read as a data contract.
  bool IsPayload(const XmlQualifiedName& name, std::size_t depth, const XmlQualifiedName* parent,
                 const XmlQualifiedName* grandparent) const {
    switch (payloads_) {
      case XmlTreeReader::Payloads::None:
        return false;
      case XmlTreeReader::Payloads::Root:
        return depth == 1;
      case XmlTreeReader::Payloads::Soap:
        break;
    }
    if (parent == nullptr || grandparent == nullptr) return false;
    const std::string& env = grandparent->Namespace();
    if (env != Soap11Namespace && env != Soap12Namespace) return false;
    if (depth == 3) return Is(*grandparent, env, "Envelope") && Is(*parent, env, "Body") && !Is(name, env, "Fault");
    if (depth == 5 && Is(*grandparent, env, "Fault")) {
      return env == Soap11Namespace ? Is(*parent, "", "detail") : Is(*parent, env, "Detail");
    }
    return false;
  }

  XmlNode Build(const pugi::xml_node& element, const std::shared_ptr<const NamespaceScope>& parentScope,
                std::size_t depth, const XmlQualifiedName* parent = nullptr,
                const XmlQualifiedName* grandparent = nullptr) const {
    const std::int64_t offset = OffsetOf(element);
    if (depth > quotas_.MaxDepth) {
      throw QuotaExceededException("The document nests elements deeper than the maximum depth of " +
                                   std::to_string(quotas_.MaxDepth) + " (at byte " + std::to_string(offset) + ").");
    }
    XmlNode node;
    node.Offset = offset;

    // Namespace declarations first: they apply to the element's own name
    // and attributes.
    NamespaceScope::Bindings bindings;
    boost::container::small_vector<std::string_view, 4> rawNames;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
      const std::string_view name = attribute.name();
      rawNames.push_back(name);
      if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
      std::string value = XmlText::DecodeReferences(attribute.value(), true, offset);
      std::string prefix = name == "xmlns" ? std::string() : std::string(name.substr(6));
      CheckBinding(prefix, value, offset);
      bindings.push_back({std::move(prefix), Intern(value, offset)});
    }
    // Sorting finds duplicates in O(a log a), however many attributes a
    // hostile document gives one element.
    std::sort(rawNames.begin(), rawNames.end());
    if (const auto twice = std::adjacent_find(rawNames.begin(), rawNames.end()); twice != rawNames.end()) {
      throw XmlReadException("The attribute \"" + XmlText::Excerpt(*twice) + "\" appears twice.", offset);
    }
    node.Scope =
        bindings.empty() ? parentScope : std::make_shared<const NamespaceScope>(parentScope, std::move(bindings));

    const QName elementName = Split(element.name(), offset);
    const std::shared_ptr<const std::string>& elementNs = ResolveShared(*node.Scope, elementName.Prefix, offset);
    node.Name = XmlQualifiedName(std::string(elementName.Local), *elementNs);

    for (const pugi::xml_attribute& attribute : element.attributes()) {
      const std::string_view name = attribute.name();
      if (name == "xmlns" || name.starts_with("xmlns:")) continue;
      const QName attributeName = Split(name, offset);
      // An unprefixed attribute is in no namespace.
      XmlQualifiedName qualified(
          std::string(attributeName.Local),
          attributeName.Prefix.empty() ? std::string() : Resolve(*node.Scope, attributeName.Prefix, offset));
      node.Attributes.push_back({std::move(qualified), XmlText::DecodeReferences(attribute.value(), true, offset)});
    }
    // Two prefixes for one namespace may still name the same attribute.
    if (node.Attributes.size() > 1) {
      boost::container::small_vector<const XmlQualifiedName*, 4> expanded;
      for (const XmlAttributeNode& attribute : node.Attributes) expanded.push_back(&attribute.Name);
      const auto order = [](const XmlQualifiedName* left, const XmlQualifiedName* right) {
        return std::tie(left->Namespace(), left->Name()) < std::tie(right->Namespace(), right->Name());
      };
      std::sort(expanded.begin(), expanded.end(), order);
      const auto twice = std::adjacent_find(
          expanded.begin(), expanded.end(),
          [](const XmlQualifiedName* left, const XmlQualifiedName* right) { return *left == *right; });
      if (twice != expanded.end()) {
        throw XmlReadException("The attribute \"" + XmlText::Excerpt((*twice)->ToString()) + "\" appears twice.",
                               offset);
      }
    }

    if (IsPayload(node.Name, depth, parent, grandparent)) {
      const XmlAttributeNode* nil = node.FindAttribute(XsiNamespace, "nil");
      const XmlAttributeNode* type = node.FindAttribute(XsiNamespace, "type");
      node.Payload.emplace(DataContractXml::Blank());
      Content(element, node.Scope, elementName.Prefix, elementName.Local, elementNs,
              nil ? &nil->Value : nullptr, type ? &type->Value : nullptr, depth, offset, *node.Payload);
      node.Attributes.clear();
      return node;
    }

    const auto isElement = [](const pugi::xml_node& child) { return child.type() == pugi::node_element; };
    node.Children.reserve(static_cast<std::size_t>(std::count_if(element.begin(), element.end(), isElement)));
    for (const pugi::xml_node& child : element.children()) {
      switch (child.type()) {
        case pugi::node_element:
          node.Children.push_back(Build(child, node.Scope, depth + 1, &node.Name, parent));
          break;
        case pugi::node_pcdata:
          node.Text += XmlText::DecodeReferences(child.value(), false, OffsetOf(child));
          break;
        case pugi::node_cdata:
          node.Text += child.value();
          break;
        case pugi::node_doctype:
          throw XmlReadException("A DOCTYPE declaration is not allowed.", OffsetOf(child));
        case pugi::node_declaration:
          throw XmlReadException("An XML declaration may only begin the document.", OffsetOf(child));
        default:
          break;
      }
    }
    return node;
  }

  // The scope the last sibling made for its single declaration: siblings
  // that declare the same binding (the base-class members of a data
  // contract each declare its namespace again) share one scope, which is
  // what each would have built.
  struct SiblingScope {
    std::string_view prefix;
    const std::string* ns = nullptr;
    std::shared_ptr<const NamespaceScope> scope;
  };

  // A data-contract element read straight from the text: the checks of
  // Build for names, prefixes, declarations and attributes, then those of a
  // data contract's content (DataContractXml::FromNode). Builds into
  // `result`, a blank element in its parent's list of children: nothing is
  // moved on its way into the tree. The reader
  // recurses once per level (up to XmlReaderQuotas::MaxDepthLimit), so the
  // head is read by a function of its own, whose locals are gone before the
  // members are built.
  void BuildDataContract(const pugi::xml_node& element, const std::shared_ptr<const NamespaceScope>& parentScope,
                         std::size_t depth, std::string_view parentPrefix,
                         const std::shared_ptr<const std::string>& parentNs, SiblingScope& sibling,
                         DataContractElement& result) const {
    const auto offset = [this, &element] { return OffsetOf(element); };
    if (depth > quotas_.MaxDepth) {
      throw QuotaExceededException("The document nests elements deeper than the maximum depth of " +
                                   std::to_string(quotas_.MaxDepth) + " (at byte " + std::to_string(offset()) + ").");
    }
    const Head head = ReadHead(element, parentScope, parentPrefix, parentNs, sibling, result);
    Members(element, *head.scope, head.prefix, head.local, *head.ns, head.isNil, depth, offset, result);
  }

  // What the members of an element need of its head.
  struct Head {
    const std::shared_ptr<const NamespaceScope>* scope;
    const std::shared_ptr<const std::string>* ns;
    std::string_view prefix;
    std::string_view local;
    bool isNil;
  };

  // The head of a data-contract element: the checks of Build for names,
  // prefixes, declarations and attributes, then its i:nil and i:type (the
  // type set on `result`).
  [[gnu::noinline]] Head ReadHead(const pugi::xml_node& element,
                                  const std::shared_ptr<const NamespaceScope>& parentScope,
                                  std::string_view parentPrefix, const std::shared_ptr<const std::string>& parentNs,
                                  SiblingScope& sibling, DataContractElement& result) const {
    const auto offset = [this, &element] { return OffsetOf(element); };
    // The parent's scope, or one of the element's own: not copied, since
    // most elements declare nothing.
    const std::shared_ptr<const NamespaceScope>* scope = &parentScope;
    bool declares = false;
    pugi::xml_attribute first = element.first_attribute();
    // The attributes in no or another namespace, resolved: most elements
    // have none, a nil or typed one has one.
    struct Resolved {
      const std::string* ns;
      std::string_view local;
      const char* value;
    };
    // Kept on the stack for the few attributes elements have.
    boost::container::small_vector<Resolved, 4> resolved;
    if (first) {
      // Each attribute's name and value are asked of pugixml once.
      struct Raw {
        std::string_view name;
        const char* value;
        bool declaration;
      };
      boost::container::small_vector<Raw, 4> attributes;
      std::size_t declarations = 0;
      for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute()) {
        const std::string_view name = attribute.name();
        const bool declaration = name == "xmlns" || name.starts_with("xmlns:");
        declarations += declaration ? 1 : 0;
        attributes.push_back({name, attribute.value(), declaration});
      }
      NamespaceScope::Bindings bindings;
      for (const Raw& attribute : attributes) {
        if (!attribute.declaration) continue;
        // A namespace without references is used as it stands.
        const std::string_view raw = attribute.value;
        std::string decoded;
        if (raw.find('&') != std::string_view::npos || raw.find('<') != std::string_view::npos) {
          decoded = XmlText::DecodeReferences(raw, true, offset());
        }
        const std::string_view value = decoded.empty() ? raw : std::string_view(decoded);
        const std::string_view prefix = attribute.name == "xmlns" ? std::string_view() : attribute.name.substr(6);
        if (declarations == 1 && sibling.ns != nullptr && prefix == sibling.prefix && value == *sibling.ns) {
          scope = &sibling.scope;  // checked and interned when the sibling declared it
          break;
        }
        CheckBinding(prefix, value, offset);
        bindings.push_back({std::string(prefix), Intern(value, offset)});
      }
      if (attributes.size() > 1) {
        boost::container::small_vector<std::string_view, 4> rawNames;
        for (const Raw& attribute : attributes) rawNames.push_back(attribute.name);
        std::sort(rawNames.begin(), rawNames.end());
        if (const auto twice = std::adjacent_find(rawNames.begin(), rawNames.end()); twice != rawNames.end()) {
          throw XmlReadException("The attribute \"" + XmlText::Excerpt(*twice) + "\" appears twice.", offset());
        }
      }
      declares = declarations != 0;
      if (!bindings.empty()) {
        const bool single = bindings.size() == 1;
        sibling.scope = std::make_shared<const NamespaceScope>(parentScope, std::move(bindings));
        scope = &sibling.scope;
        // A scope of several bindings matches no single declaration.
        sibling.ns = single ? sibling.scope->Declared().front().Namespace.get() : nullptr;
        sibling.prefix = single ? std::string_view(sibling.scope->Declared().front().Prefix) : std::string_view();
      }
      for (const Raw& attribute : attributes) {
        if (attribute.declaration) continue;
        const QName attributeName = Split(attribute.name, offset);
        static const std::string none;
        const std::string* ns =
            attributeName.Prefix.empty() ? &none : &Resolve(**scope, attributeName.Prefix, offset);
        resolved.push_back({ns, attributeName.Local, attribute.value});
      }
      if (resolved.size() > 1) {
        boost::container::small_vector<std::pair<std::string_view, std::string_view>, 4> expanded;
        for (const Resolved& attribute : resolved) expanded.emplace_back(*attribute.ns, attribute.local);
        std::sort(expanded.begin(), expanded.end());
        if (const auto twice = std::adjacent_find(expanded.begin(), expanded.end()); twice != expanded.end()) {
          throw XmlReadException("The attribute \"" +
                                     XmlText::Excerpt(XmlQualifiedName(std::string(twice->second),
                                                                       std::string(twice->first))
                                                          .ToString()) +
                                     "\" appears twice.",
                                 offset());
        }
      }
    }
    const QName elementName = Split(element.name(), offset);
    // Without declarations of its own, an element with its parent's prefix
    // is in its parent's namespace.
    const std::shared_ptr<const std::string>& ns = !declares && elementName.Prefix == parentPrefix
                                                       ? parentNs
                                                       : ResolveShared(**scope, elementName.Prefix, offset);
    std::string nil;
    std::string type;
    bool hasNil = false;
    bool hasType = false;
    for (const Resolved& attribute : resolved) {
      const bool xsi = *attribute.ns == XsiNamespace;
      if (xsi && attribute.local == "nil") {
        nil = Decode(attribute.value, true, offset);
        hasNil = true;
      } else if (xsi && attribute.local == "type") {
        type = Decode(attribute.value, true, offset);
        hasType = true;
      } else {
        // Other attributes are ignored, but still must be well-formed.
        (void)Decode(attribute.value, true, offset);
      }
    }
    const bool isNil = NilAndType(**scope, elementName.Local, *ns, hasNil ? &nil : nullptr, hasType ? &type : nullptr,
                                  offset, result);
    return Head{scope, &ns, elementName.Prefix, elementName.Local, isNil};
  }

  // Whether the element is nil (its i:nil, checked); sets its i:type.
  template <class O>
  static bool NilAndType(const NamespaceScope& scope, std::string_view localName, const std::string& ns,
                         const std::string* nil, const std::string* type, const O& offset,
                         DataContractElement& result) {
    const auto named = [&] { return XmlText::Excerpt(XmlQualifiedName(std::string(localName), ns).ToString(), 128); };
    bool isNil = false;
    if (nil != nullptr) {
      const std::string_view value = XmlText::Trim(*nil);
      if (value == "true" || value == "1") {
        isNil = true;
      } else if (value != "false" && value != "0") {
        throw XmlReadException("The element \"" + named() + "\" has an i:nil that is not a boolean.", At(offset));
      }
    }
    if (type != nullptr) {
      XmlQualifiedName xsiType = ResolveValue(scope, *type, offset);
      if (xsiType.Namespace().empty()) {
        throw XmlReadException("The element \"" + named() + "\" has an i:type in no namespace.", At(offset));
      }
      result.SetXsiType(std::move(xsiType));
    }
    return isNil;
  }

  // The content of a data-contract element whose head is read (the payload
  // of an envelope): nil, text or members, and its i:type.
  template <class O>
  void Content(const pugi::xml_node& element, const std::shared_ptr<const NamespaceScope>& scope,
               std::string_view prefix, std::string_view localName, const std::shared_ptr<const std::string>& ns,
               const std::string* nil, const std::string* type, std::size_t depth, const O& offset,
               DataContractElement& result) const {
    const bool isNil = NilAndType(*scope, localName, *ns, nil, type, offset, result);
    Members(element, scope, prefix, localName, ns, isNil, depth, offset, result);
  }

  // The text or members of an element, and the checks of a data contract's
  // content (DataContractXml::FromNode).
  template <class O>
  void Members(const pugi::xml_node& element, const std::shared_ptr<const NamespaceScope>& scope,
               std::string_view prefix, std::string_view localName, const std::shared_ptr<const std::string>& ns,
               bool isNil, std::size_t depth, const O& offset, DataContractElement& result) const {
    const auto named = [&] {
      return XmlText::Excerpt(XmlQualifiedName(std::string(localName), *ns).ToString(), 128);
    };
    // The children are asked of pugixml once, with their types, onto the
    // builder's stack of pending children (not this frame's: it is on the
    // call stack once per level); then the elements among them are built,
    // in document order with the text. Read by position: deeper levels
    // push theirs on top, which may move the list.
    const std::size_t begin = pending_.size();
    std::size_t elements = 0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
      const pugi::xml_node_type childType = child.type();
      elements += childType == pugi::node_element ? 1 : 0;
      pending_.emplace_back(child, childType);
    }
    const std::size_t end = pending_.size();
    std::string& text = DataContractXml::TextOf(result);
    std::vector<DataContractElement>& children = DataContractXml::ChildrenOf(result);
    children.reserve(elements);
    SiblingScope sibling;
    for (std::size_t at = begin; at != end; ++at) {
      const auto [child, childType] = pending_[at];
      switch (childType) {
        case pugi::node_element:
          BuildDataContract(child, scope, depth + 1, prefix, ns, sibling,
                            children.emplace_back(DataContractXml::Blank()));
          break;
        case pugi::node_pcdata:
          AppendDecoded(text, child.value(), [this, &child] { return OffsetOf(child); });
          break;
        case pugi::node_cdata:
          text += child.value();
          break;
        case pugi::node_doctype:
          throw XmlReadException("A DOCTYPE declaration is not allowed.", OffsetOf(child));
        case pugi::node_declaration:
          throw XmlReadException("An XML declaration may only begin the document.", OffsetOf(child));
        default:
          break;
      }
    }
    pending_.resize(begin);
    const bool hasText = !XmlText::IsWhitespace(text);
    using Kind = DataContractElement::ContentKind;
    Kind kind = Kind::Text;
    if (isNil) {
      if (!children.empty() || hasText) {
        throw XmlReadException("The element \"" + named() + "\" is nil but has content.", At(offset));
      }
      kind = Kind::Nil;
    } else if (!children.empty()) {
      if (hasText) throw XmlReadException("The element \"" + named() + "\" mixes text with elements.", At(offset));
      kind = Kind::Elements;
    }
    // Only a text element keeps its character data (the others' is white
    // space at most).
    if (kind != Kind::Text) std::string().swap(text);
    DataContractXml::SetHead(result, localName, ns, kind);
  }

  std::int64_t OffsetOf(const pugi::xml_node& node) const {
    const std::ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? -1 : base_ + static_cast<std::int64_t>(offset);
  }

 private:
  template <class O>
  static QName Split(std::string_view name, const O& offset) {
    const std::size_t colon = name.find(':');
    QName result{{}, name};
    if (colon != std::string_view::npos) {
      result.Prefix = name.substr(0, colon);
      result.Local = name.substr(colon + 1);
      if (!XmlText::IsNcName(result.Prefix)) {
        throw XmlReadException("\"" + XmlText::Excerpt(name) + "\" is not a qualified name.", At(offset));
      }
    }
    if (!XmlText::IsNcName(result.Local)) {
      throw XmlReadException("\"" + XmlText::Excerpt(name) + "\" is not a qualified name.", At(offset));
    }
    if (result.Prefix == "xmlns") {
      throw XmlReadException("The prefix \"xmlns\" names no element or attribute.", At(offset));
    }
    return result;
  }

  template <class O>
  static const std::string& Resolve(const NamespaceScope& scope, std::string_view prefix, const O& offset) {
    return *ResolveShared(scope, prefix, offset);
  }

  template <class O>
  static const std::shared_ptr<const std::string>& ResolveShared(const NamespaceScope& scope, std::string_view prefix,
                                                                 const O& offset) {
    const std::shared_ptr<const std::string>* ns = scope.LookupShared(prefix);
    if (ns == nullptr) {
      throw XmlReadException("The prefix \"" + XmlText::Excerpt(prefix) + "\" is not declared.", At(offset));
    }
    return *ns;
  }

  // A "prefix:name" value (i:type) resolved in `scope`, as
  // XmlNode::ResolveQualifiedName does.
  template <class O>
  static XmlQualifiedName ResolveValue(const NamespaceScope& scope, std::string_view value, const O& offset) {
    const std::string_view trimmed = XmlText::Trim(value);
    const std::size_t colon = trimmed.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : trimmed.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? trimmed : trimmed.substr(colon + 1);
    if ((colon != std::string_view::npos && !XmlText::IsNcName(prefix)) || !XmlText::IsNcName(local)) {
      throw XmlReadException("\"" + XmlText::Excerpt(trimmed) + "\" is not a qualified name.", At(offset));
    }
    return XmlQualifiedName(std::string(local), Resolve(scope, prefix, offset));
  }

  template <class O>
  static void CheckBinding(std::string_view prefix, std::string_view ns, const O& offset) {
    if (!prefix.empty() && !XmlText::IsNcName(prefix)) {
      throw XmlReadException("\"xmlns:" + XmlText::Excerpt(prefix) + "\" is not a namespace declaration.", At(offset));
    }
    if (prefix == "xmlns") throw XmlReadException("The prefix \"xmlns\" cannot be declared.", At(offset));
    if (prefix == "xml" ? ns != XmlNamespace : ns == XmlNamespace) {
      throw XmlReadException("The prefix \"xml\" is bound to its own namespace only.", At(offset));
    }
    if (ns == XmlnsNamespace) throw XmlReadException("The xmlns namespace cannot be declared.", At(offset));
    if (!prefix.empty() && ns.empty()) {
      throw XmlReadException("The prefix \"" + XmlText::Excerpt(prefix) + "\" cannot be bound to no namespace.",
                             At(offset));
    }
  }

  // Intern: one shared string per namespace of the document, however many
  // elements declare it, and at most MaxNamespaces of them. A document
  // usually has a handful: the first few are kept in a short list on the
  // stack of the builder; the rest in an ordered map, not a hash table, so
  // that a peer choosing the names cannot make lookups collide, and with
  // the quota each costs O(log MaxNamespaces) comparisons.
  template <class O>
  std::shared_ptr<const std::string> Intern(std::string_view ns, const O& offset) const {
    for (const std::shared_ptr<const std::string>& known : first_) {
      if (*known == ns) return known;
    }
    if (const auto known = interned_.find(ns); known != interned_.end()) return known->second;
    if (first_.size() + interned_.size() >= quotas_.MaxNamespaces) {
      throw QuotaExceededException("The document declares more than the maximum of " +
                                   std::to_string(quotas_.MaxNamespaces) + " distinct namespaces (at byte " +
                                   std::to_string(At(offset)) + ").");
    }
    auto shared = std::make_shared<const std::string>(ns);
    if (first_.size() < kFirstNamespaces) {
      first_.push_back(shared);
      return shared;
    }
    // The key views the shared string, which the map keeps alive.
    const std::string_view key = *shared;
    return interned_.emplace(key, std::move(shared)).first->second;
  }

  const XmlReaderQuotas& quotas_;
  std::int64_t base_;
  XmlTreeReader::Payloads payloads_;
  // The children of the elements on the path being built (see Members).
  mutable std::vector<std::pair<pugi::xml_node, pugi::xml_node_type>> pending_;
  static constexpr std::size_t kFirstNamespaces = 8;
  mutable boost::container::small_vector<std::shared_ptr<const std::string>, kFirstNamespaces> first_;
  mutable std::map<std::string_view, std::shared_ptr<const std::string>, std::less<>> interned_;
};

void CheckQuotas(const XmlReaderQuotas& quotas) {
  if (quotas.MaxDocumentSize == 0) {
    throw ArgumentOutOfRangeException("quotas", "MaxDocumentSize must be at least 1.");
  }
  if (quotas.MaxDepth == 0 || quotas.MaxDepth > XmlReaderQuotas::MaxDepthLimit) {
    throw ArgumentOutOfRangeException(
        "quotas", "MaxDepth must be between 1 and " + std::to_string(XmlReaderQuotas::MaxDepthLimit) + ".");
  }
  if (quotas.MaxNamespaces == 0) {
    throw ArgumentOutOfRangeException("quotas", "MaxNamespaces must be at least 1.");
  }
}

void CheckDeclaration(const pugi::xml_node& declaration, std::int64_t offset) {
  const std::string_view version = declaration.attribute("version").value();
  if (version != "1.0") {
    throw XmlReadException("Only XML version 1.0 is read.", offset);
  }
  const pugi::xml_attribute encoding = declaration.attribute("encoding");
  if (encoding) {
    std::string name = encoding.value();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "utf-8" && name != "utf8") {
      throw XmlReadException(
          "The document declares the encoding \"" + XmlText::Excerpt(encoding.value()) + "\"; only UTF-8 is read.",
          offset);
    }
  }
}

}  // namespace

XmlNode XmlTreeReader::Read(std::string_view text, const XmlReaderQuotas& quotas, Payloads payloads) {
  CheckQuotas(quotas);
  if (text.size() > quotas.MaxDocumentSize) {
    throw QuotaExceededException("The document is " + std::to_string(text.size()) +
                                 " bytes long, more than the maximum of " + std::to_string(quotas.MaxDocumentSize) +
                                 " bytes.");
  }
  std::int64_t base = 0;
  if (text.starts_with(ByteOrderMark)) {
    text.remove_prefix(ByteOrderMark.size());
    base = static_cast<std::int64_t>(ByteOrderMark.size());
  }
  if (const std::size_t invalid = XmlText::FindInvalid(text); invalid != std::string_view::npos) {
    throw XmlReadException("The document holds a byte sequence that is not UTF-8 or a character XML cannot carry.",
                           base + static_cast<std::int64_t>(invalid));
  }

  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_buffer(text.data(), text.size(), ParseOptions, pugi::encoding_utf8);
  if (!result) {
    throw XmlReadException(std::string("The document is not well-formed XML: ") + result.description() + ".",
                           base + static_cast<std::int64_t>(result.offset));
  }

  TreeBuilder builder(quotas, base, payloads);
  pugi::xml_node root;
  bool first = true;
  for (const pugi::xml_node& node : document.children()) {
    const std::int64_t offset = builder.OffsetOf(node);
    switch (node.type()) {
      case pugi::node_element:
        if (root) throw XmlReadException("The document has more than one root element.", offset);
        root = node;
        break;
      case pugi::node_pcdata:
        if (!XmlText::IsWhitespace(node.value())) {
          throw XmlReadException("The document has text outside its root element.", offset);
        }
        break;
      case pugi::node_cdata:
        throw XmlReadException("The document has a CDATA section outside its root element.", offset);
      case pugi::node_doctype:
        throw XmlReadException("A DOCTYPE declaration is not allowed.", offset);
      case pugi::node_declaration:
        if (!first) throw XmlReadException("An XML declaration may only begin the document.", offset);
        CheckDeclaration(node, offset);
        break;
      default:
        break;
    }
    first = false;
  }
  if (!root) throw XmlReadException("The document has no root element.", base);

  auto scope = std::make_shared<const NamespaceScope>(nullptr, NamespaceScope::Bindings{});
  return builder.Build(root, scope, 1);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
