/*
 * Turns data-contract trees into XML and parsed nodes back into such trees. Writing takes two
 * passes: the first looks for XML Schema types anywhere in the tree, because their prefix is
 * declared on the root, before its descendants are reached; the second streams the elements
 * through an XmlWriter. Reading hands over a tree the reader has already built, or else converts
 * the node and its children recursively, refusing content that is contradictory or mixed.
 */
#include "valdra/platform/serialization/text/internal/DataContractXml.h"

#include <boost/container/small_vector.hpp>

#include <vector>

#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/serialization/internal/XmlWriter.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

using ServiceModel::XmlReadException;

namespace {

// The work lists below stay on the stack for the usual tree: a reply or a
// fault detail is written at every call.
bool UsesXmlSchemaTypes(const DataContractElement& root) {
  // One match settles the answer, so the order of the visit does not matter.
  boost::container::small_vector<const DataContractElement*, 16> work{&root};
  while (!work.empty()) {
    const DataContractElement& element = *work.back();
    work.pop_back();
    if (element.XsiType() && element.XsiType()->Namespace() == DataContractNames::XmlSchemaNamespace) return true;
    for (const DataContractElement& child : element.Children()) work.push_back(&child);
  }
  return false;
}

// The start tag of `element`. Attributes come before namespace
// declarations, the order in which .NET's writer emits them:
// <HelpLink i:nil="true" xmlns="...">. Returns false for an element without
// content, written whole as <Name .../>.
bool WriteStartTag(const DataContractElement& element, const std::string* parentNamespace, bool declareXmlSchema,
                   std::size_t depth, XmlWriter& xml) {
  xml.StartElement(element.LocalName());
  std::string typePrefix;
  if (element.XsiType()) {
    const XmlQualifiedName& type = *element.XsiType();
    if (type.Namespace() == DataContractNames::XmlSchemaNamespace) {
      typePrefix = "x";
    } else {
      // The prefix .NET generates: d<depth>p1.
      typePrefix = 'd';
      // The root has depth 1, so a typed element two levels below it gets "d3p1". Nested typed
      // elements thus never rebind each other's prefix.
      typePrefix += std::to_string(depth);
      typePrefix += "p1";
    }
    xml.Attribute("i:type", typePrefix + ':' + type.Name());
  }
  if (element.IsNil()) xml.Attribute("i:nil", "true");
  // A null parent namespace marks the root, which declares "i" and, if needed, "x" once for all
  // its descendants.
  if (parentNamespace == nullptr) {
    if (!element.Namespace().empty()) xml.NamespaceDeclaration("", element.Namespace());
    xml.NamespaceDeclaration("i", DataContractNames::XmlSchemaInstanceNamespace);
    if (declareXmlSchema) xml.NamespaceDeclaration("x", DataContractNames::XmlSchemaNamespace);
  } else if (element.Namespace() != *parentNamespace) {
    // A child in no namespace under a parent that has one gets xmlns="" here, without which it
    // would inherit the parent's.
    xml.NamespaceDeclaration("", element.Namespace());
  }
  if (element.XsiType() && typePrefix != "x") {
    xml.NamespaceDeclaration(typePrefix, element.XsiType()->Namespace());
  }
  if (element.Children().empty() && element.Text().empty()) {
    xml.EndElement();
    return false;
  }
  return true;
}

// The tree in document order, with a stack of open elements instead of
// recursion: the tree may be nested deeper than the call stack goes.
void WriteTree(const DataContractElement& root, bool declareXmlSchema, XmlWriter& xml) {
  struct Open {
    const DataContractElement* element;
    std::size_t nextChild;
  };
  if (!WriteStartTag(root, nullptr, declareXmlSchema, 1, xml)) return;
  boost::container::small_vector<Open, 16> open{{&root, 0}};
  while (!open.empty()) {
    Open& top = open.back();
    const DataContractElement& element = *top.element;
    // WriteStartTag has already ended the elements with neither children nor text, so one on the
    // stack without children has text to write.
    if (element.Children().empty()) {
      xml.Text(element.Text());
    } else if (top.nextChild < element.Children().size()) {
      // The index moves on before the child is opened, so that the parent resumes with the next
      // sibling once the child is closed.
      const DataContractElement& child = element.Children()[top.nextChild++];
      if (WriteStartTag(child, &element.Namespace(), declareXmlSchema, open.size() + 1, xml)) {
        // The push may relocate the stack and leave `top` dangling, so nothing may read it before
        // the next round fetches it again.
        open.push_back({&child, 0});
      }
      continue;
    }
    xml.EndElement();
    open.pop_back();
  }
}

// The element's name for an error message, cut short if a document makes
// it long.
std::string Named(const XmlNode& node) { return XmlText::Excerpt(node.Name.ToString(), 128); }

// A missing attribute means not nil. White space around the value is dropped, so " 1 " is true,
// but the comparison is case-sensitive and "True" throws.
bool ReadNil(const XmlNode& node) {
  const XmlAttributeNode* nil = node.FindAttribute(DataContractNames::XmlSchemaInstanceNamespace, "nil");
  if (nil == nullptr) return false;
  const std::string_view value = XmlText::Trim(nil->Value);
  if (value == "true" || value == "1") return true;
  if (value == "false" || value == "0") return false;
  throw XmlReadException("The element \"" + Named(node) + "\" has an i:nil that is not a boolean.", node.Offset);
}

}  // namespace

void DataContractXml::Write(const DataContractElement& element, std::string& out) {
  XmlWriter xml(out);
  Write(element, xml);
}

void DataContractXml::Write(const DataContractElement& element, XmlWriter& xml) {
  WriteTree(element, UsesXmlSchemaTypes(element), xml);
}

DataContractElement DataContractXml::FromNode(const XmlNode& node) {
  // The payload is taken out even though the node is const, so it can be had only once: a second
  // call finds none and goes on to the node's own attributes, children and text.
  if (node.Payload) {
    DataContractElement taken = std::move(*node.Payload);
    node.Payload.reset();
    return taken;
  }
  std::optional<XmlQualifiedName> type;
  if (const XmlAttributeNode* attribute = node.FindAttribute(DataContractNames::XmlSchemaInstanceNamespace, "type")) {
    type = node.ResolveQualifiedName(attribute->Value);
    if (type->Namespace().empty()) {
      throw XmlReadException("The element \"" + Named(node) + "\" has an i:type in no namespace.", node.Offset);
    }
  }

  const std::string& localName = node.Name.Name();
  const std::string& ns = node.Name.Namespace();
  std::optional<DataContractElement> element;
  if (ReadNil(node)) {
    // Throwing here keeps <a i:nil="true">5</a> from silently losing its 5.
    if (!node.Children.empty() || node.HasText()) {
      throw XmlReadException("The element \"" + Named(node) + "\" is nil but has content.", node.Offset);
    }
    element = DataContractElement::Nil(localName, ns);
  } else if (!node.Children.empty()) {
    if (node.HasText()) {
      throw XmlReadException("The element \"" + Named(node) + "\" mixes text with elements.", node.Offset);
    }
    std::vector<DataContractElement> children;
    children.reserve(node.Children.size());
    // This recurses once per level, unlike WriteTree. For nodes from XmlTreeReader the depth is
    // bounded by the MaxDepth quota.
    for (const XmlNode& child : node.Children) children.push_back(FromNode(child));
    element = DataContractElement::WithChildren(localName, ns, std::move(children));
  } else {
    // An element with no content and no true i:nil also ends up here, as empty text rather than
    // nil. The text is passed on untrimmed.
    element = DataContractElement::WithText(localName, ns, node.Text);
  }
  element->SetXsiType(std::move(type));
  // Returning *element without the move would copy the whole tree, since it is not itself a local
  // variable.
  return std::move(*element);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
