// DataContractElement: a neutral tree of data-contract XML, the form in which
// .NET's DataContractSerializer writes an object.
//
// An element has a local name, a namespace and one of three contents:
//   nil       a null reference or string, written  <Name i:nil="true"/>
//   text      a string or a primitive value,       <Name>M &amp; &lt;x&gt;</Name>
//   elements  the members of an object, in order,  <Name><A>..</A><B i:nil="true"/></Name>
// and optionally an i:type, the data-contract type of a value whose declared
// type is wider (the members of a serialised exception carry "x:string").
// The tree knows no C++ types; DataContractBuilder orders members the way
// the serializer does, and DataContractTraits maps a C++ type onto a tree.
//
//   auto detail = DataContractElement::WithChildren("NotFoundFault", shopNs, {
//       DataContractElement::Nil("HelpLink", wcfNs),
//       DataContractElement::WithText("Message", wcfNs, "not found")});
//   std::string xml = detail.ToXml();
//   DataContractElement back = DataContractElement::ReadFrom(xml);
//
// ToXml writes what the serializer writes: the root declares its default
// namespace and xmlns:i (and xmlns:x when an i:type uses XML Schema names); a
// child declares xmlns only where its namespace differs from its parent's;
// & < > and carriage return are escaped (CR as &#xD;). Text that XML 1.0
// cannot carry (control characters other than tab, LF and CR, U+FFFE,
// U+FFFF, ill-formed UTF-8) is written as U+FFFD: .NET writes such
// characters as references its own readers refuse, which would make the
// whole message unreadable.
//
// An element with no content at all (<Name/>) reads back as the empty text;
// operator== treats the empty text and an element without children alike.
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/serialization/XmlQualifiedName.h"
#include "valdra/platform/serialization/XmlReaderQuotas.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

namespace internal {
class DataContractXml;
}  // namespace internal
class DataContractBuilder;

class VALDRA_TOOLKIT_EXPORT DataContractElement {
 public:
  enum class ContentKind { Nil, Text, Elements };

  // An element without content: an object with no members, or the empty
  // text. `localName` must be an XML name without colon and `ns` valid
  // UTF-8 (empty: no namespace); otherwise ArgumentException.
  DataContractElement(std::string localName, std::string ns);

  // Copying, comparing, writing and destroying walk the tree with a stack
  // of their own: a tree may be nested far deeper than the call stack
  // could follow (an exception's chain of 100,000 inner records). Cost O(n)
  // each.
  DataContractElement(const DataContractElement& other);
  DataContractElement& operator=(const DataContractElement& other);
  DataContractElement(DataContractElement&&) noexcept = default;
  DataContractElement& operator=(DataContractElement&&) noexcept = default;
  ~DataContractElement();

  // Nil: a null member.
  static DataContractElement Nil(std::string localName, std::string ns);
  // WithText: a member holding text (any UTF-8; see above for what cannot
  // be written).
  static DataContractElement WithText(std::string localName, std::string ns, std::string text);
  // WithOptionalText: WithText, or Nil when `text` is none.
  static DataContractElement WithOptionalText(std::string localName, std::string ns, std::optional<std::string> text);
  // WithChildren: an object whose members are `children`, in that order.
  static DataContractElement WithChildren(std::string localName, std::string ns,
                                          std::vector<DataContractElement> children);

  const std::string& LocalName() const noexcept { return localName_; }
  const std::string& Namespace() const noexcept { return *namespace_; }
  XmlQualifiedName Name() const { return XmlQualifiedName(localName_, *namespace_); }
  ContentKind Kind() const noexcept { return kind_; }
  bool IsNil() const noexcept { return kind_ == ContentKind::Nil; }
  // Text: the text of a text element; empty for the other kinds.
  const std::string& Text() const noexcept { return text_; }
  // Children: the members of an object; empty for the other kinds.
  const std::vector<DataContractElement>& Children() const noexcept { return children_; }

  // XsiType: the i:type of the element, or none.
  const std::optional<XmlQualifiedName>& XsiType() const noexcept { return xsiType_ ? *xsiType_ : NoXsiType(); }
  // SetXsiType: sets or clears the i:type. The type needs an XML name and a
  // namespace (ArgumentException otherwise).
  void SetXsiType(std::optional<XmlQualifiedName> type);

  // Renamed: the same content and i:type under another name. Cost O(n) for
  // the copy, O(1) when called on a temporary.
  DataContractElement Renamed(std::string localName, std::string ns) const&;
  DataContractElement Renamed(std::string localName, std::string ns) &&;

  // Reading members, for typed readers. Each is O(number of children).
  //
  // FindChild: the first child with that name, or null.
  const DataContractElement* FindChild(std::string_view localName, std::string_view ns) const noexcept;
  // GetChild: the first child with that name; SerializationException when
  // there is none.
  const DataContractElement& GetChild(std::string_view localName, std::string_view ns) const;
  // ReadOptionalText: none for nil, the text otherwise (the empty text for
  // an element without content); SerializationException for an element
  // with children.
  std::optional<std::string> ReadOptionalText() const;
  // ReadText: as ReadOptionalText, and SerializationException for nil.
  std::string ReadText() const;
  // ExpectName: SerializationException unless the element has this name, in
  // the words .NET uses ("Expecting element 'NotFoundFault' from namespace
  // '...'. Encountered element 'X' from namespace '...'.").
  void ExpectName(std::string_view localName, std::string_view ns) const;

  // ToXml: the element as the root of a data-contract document, in the
  // form described above. Cost O(n), at any depth.
  std::string ToXml() const;
  // WriteTo: appends ToXml() to `out`.
  void WriteTo(std::string& out) const;

  // ReadFrom: the tree of a data-contract document. Names are resolved by
  // namespace URI, not prefix; white space between members is ignored.
  // Throws QuotaExceededException, XmlReadException (see there; also text
  // mixed with members, a nil element with content, an i:nil other than
  // true/false/1/0, an i:type whose prefix is undeclared). Other attributes
  // are ignored. Cost O(n).
  static DataContractElement ReadFrom(std::string_view xml, const XmlReaderQuotas& quotas = {});

  friend VALDRA_TOOLKIT_EXPORT bool operator==(const DataContractElement& left, const DataContractElement& right);

 private:
  friend class internal::DataContractXml;
  friend class DataContractBuilder;

  // RenamedInto: Renamed for a builder that names many members in one
  // namespace: `ns` is checked and shared into `shared` with the first.
  DataContractElement RenamedInto(std::string localName, std::shared_ptr<const std::string>& shared,
                                  const std::string& ns) &&;

  DataContractElement(std::string localName, std::string ns, ContentKind kind);
  // For the reader, which has checked the name already and shares one
  // namespace string among the elements of a document.
  DataContractElement(std::string localName, std::shared_ptr<const std::string> ns, ContentKind kind) noexcept
      : localName_(std::move(localName)), namespace_(std::move(ns)), kind_(kind) {}
  // Shell: a copy of everything but the children.
  static DataContractElement Shell(const DataContractElement& other);
  DataContractElement() = default;
  static const std::optional<XmlQualifiedName>& NoXsiType() noexcept;

  std::string localName_;
  std::shared_ptr<const std::string> namespace_;
  std::string text_;
  std::vector<DataContractElement> children_;
  // Few elements carry an i:type: held apart, so that every other element
  // of a tree is the smaller (a document's elements are built and moved
  // by the thousand).
  std::unique_ptr<const std::optional<XmlQualifiedName>> xsiType_;
  ContentKind kind_ = ContentKind::Elements;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
