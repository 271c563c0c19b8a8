/*
 * Implements the element tree: construction with checked names, deep copy, teardown, renaming,
 * lookup, typed reading and comparison. Names pass through CheckName and CheckedNamespace before
 * an element takes them, and elements of one namespace can share a single immutable string, kept
 * at hand per thread. Copying, destroying and comparing replace recursion with a work list of
 * their own, so nesting depth does not consume the call stack. Conversion to and from XML text is
 * handed to DataContractXml, with XmlTreeReader parsing the input first.
 */
#include "valdra/platform/serialization/DataContractElement.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <utility>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/serialization/text/internal/DataContractXml.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/serialization/text/internal/XmlTreeReader.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

namespace {

using internal::XmlText;

void CheckName(const std::string& localName, const char* paramName) {
  if (!XmlText::IsNcName(localName)) {
    throw ArgumentException("\"" + localName + "\" is not an XML name without colon.", paramName);
  }
}

void CheckNamespace(const std::string& ns, const char* paramName) {
  if (XmlText::FindInvalid(ns) != std::string::npos) {
    throw ArgumentException("The namespace is not valid UTF-8 XML text.", paramName);
  }
}

std::string Describe(std::string_view localName, std::string_view ns) {
  return "'" + std::string(localName) + "' from namespace '" + std::string(ns) + "'";
}

// Holds for the empty text and for an element without children, but not for nil, which is a value
// of its own.
bool HasNoContent(const DataContractElement& element) {
  return !element.IsNil() && element.Text().empty() && element.Children().empty();
}

}  // namespace

DataContractElement::DataContractElement(std::string localName, std::string ns)
    : DataContractElement(std::move(localName), std::move(ns), ContentKind::Elements) {}

namespace {

// RecentNamespaces: the namespaces this thread gave elements last, checked
// and shared. The elements of a tree and of the trees made call after call
// use a handful of namespaces; one found here is neither checked nor
// allocated again.
class RecentNamespaces {
 public:
  // The pointer leads into kept_ and is good only until Keep overwrites that slot, so the caller
  // copies the shared_ptr at once.
  const std::shared_ptr<const std::string>* Find(const std::string& ns) const noexcept {
    for (const auto& kept : kept_) {
      if (kept != nullptr && *kept == ns) return &kept;
    }
    return nullptr;
  }
  // Slots are replaced in turn, whether or not they were used lately: after the eighth, next_ is
  // (7 + 1) % 8 = 0 and the ninth namespace replaces the first. Elements still using the replaced
  // string keep it alive through their own references.
  const std::shared_ptr<const std::string>& Keep(std::shared_ptr<const std::string> ns) noexcept {
    std::shared_ptr<const std::string>& slot = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    slot = std::move(ns);
    return slot;
  }

 private:
  std::array<std::shared_ptr<const std::string>, 8> kept_;
  std::size_t next_ = 0;
};

// The shared, checked namespace string of an element (ArgumentException
// naming `paramName` for one that is not valid UTF-8 XML text).
std::shared_ptr<const std::string> CheckedNamespace(std::string ns, const char* paramName) {
  // One empty string serves all threads; it needs no check and takes up no slot in the recent
  // list.
  static const auto none = std::make_shared<const std::string>();
  if (ns.empty()) return none;
  // Each thread has its own list, so lookups need no lock.
  thread_local RecentNamespaces recent;
  if (const auto* kept = recent.Find(ns)) return *kept;
  // The check comes before Keep: a namespace that fails it is never stored, so a hit in the list
  // always means a checked string.
  CheckNamespace(ns, paramName);
  return recent.Keep(std::make_shared<const std::string>(std::move(ns)));
}

}  // namespace

DataContractElement::DataContractElement(std::string localName, std::string ns, ContentKind kind)
    : localName_(std::move(localName)), kind_(kind) {
  CheckName(localName_, "localName");
  namespace_ = CheckedNamespace(std::move(ns), "ns");
}

// XsiType returns a reference even when there is no type, so it needs an empty optional that
// outlives the call.
const std::optional<XmlQualifiedName>& DataContractElement::NoXsiType() noexcept {
  static const std::optional<XmlQualifiedName> none;
  return none;
}

namespace {

// Each element owns its type alone, so a copy gets a new object; null stays null and costs no
// allocation.
std::unique_ptr<const std::optional<XmlQualifiedName>> CopyXsiType(
    const std::unique_ptr<const std::optional<XmlQualifiedName>>& type) {
  return type ? std::make_unique<const std::optional<XmlQualifiedName>>(*type) : nullptr;
}

}  // namespace

// Starts from the private default constructor, which leaves namespace_ null until it is set here.
// The namespace string is shared with the source, not duplicated.
DataContractElement DataContractElement::Shell(const DataContractElement& other) {
  DataContractElement shell;
  shell.localName_ = other.localName_;
  shell.namespace_ = other.namespace_;
  shell.kind_ = other.kind_;
  shell.text_ = other.text_;
  shell.xsiType_ = CopyXsiType(other.xsiType_);
  return shell;
}

DataContractElement::DataContractElement(const DataContractElement& other)
    : localName_(other.localName_),
      namespace_(other.namespace_),
      text_(other.text_),
      xsiType_(CopyXsiType(other.xsiType_)),
      kind_(other.kind_) {
  // Level by level: each target's children are all made before any of them
  // is filled in, so the addresses kept in `work` stay valid.
  std::vector<std::pair<const DataContractElement*, DataContractElement*>> work{{&other, this}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    to->children_.reserve(from->children_.size());
    for (const DataContractElement& child : from->children_) to->children_.push_back(Shell(child));
    for (std::size_t i = 0; i < from->children_.size(); ++i) {
      // Childless elements are already complete after Shell and are not queued. The pairs are
      // independent, so the order in which they are taken does not matter.
      if (!from->children_[i].children_.empty()) work.emplace_back(&from->children_[i], &to->children_[i]);
    }
  }
}

DataContractElement& DataContractElement::operator=(const DataContractElement& other) {
  // The copy is finished before anything of this element is released. A failed copy therefore
  // leaves it unchanged, and assigning one of its own descendants to it works.
  if (this != &other) *this = DataContractElement(other);
  return *this;
}

DataContractElement::~DataContractElement() {
  // Also the quick way out for elements whose children were moved away, which includes those
  // emptied by the loop below.
  if (children_.empty()) return;
  // The lists of children are taken out, one per element that has any, and
  // destroyed once their own elements' lists are out: every element is then
  // destroyed childless, and only lists move, never elements. Should the
  // work list fail to grow, what is left goes the recursive way.
  try {
    // On the stack for the usual tree, whose elements with children are few
    // at a time.
    boost::container::small_vector<std::vector<DataContractElement>, 8> pending;
    pending.push_back(std::move(children_));
    while (!pending.empty()) {
      // The list is moved out of pending before the loop pushes to it, since a push may relocate
      // the entries. For a root with children A and B, where A holds C, the first round takes {A,
      // B}, queues {C} and destroys A and B childless; the second destroys C.
      std::vector<DataContractElement> level = std::move(pending.back());
      pending.pop_back();
      for (DataContractElement& child : level) {
        if (!child.children_.empty()) pending.push_back(std::move(child.children_));
      }
    }
  } catch (...) {
  }
}

DataContractElement DataContractElement::Nil(std::string localName, std::string ns) {
  return DataContractElement(std::move(localName), std::move(ns), ContentKind::Nil);
}

DataContractElement DataContractElement::WithText(std::string localName, std::string ns, std::string text) {
  DataContractElement element(std::move(localName), std::move(ns), ContentKind::Text);
  element.text_ = std::move(text);
  return element;
}

DataContractElement DataContractElement::WithOptionalText(std::string localName, std::string ns,
                                                          std::optional<std::string> text) {
  if (!text) return Nil(std::move(localName), std::move(ns));
  return WithText(std::move(localName), std::move(ns), std::move(*text));
}

// The children are taken as they come: neither their order nor repeated names are checked here, as
// DataContractBuilder does that for its own members.
DataContractElement DataContractElement::WithChildren(std::string localName, std::string ns,
                                                      std::vector<DataContractElement> children) {
  DataContractElement element(std::move(localName), std::move(ns), ContentKind::Elements);
  element.children_ = std::move(children);
  return element;
}

// All checks run before xsiType_ is touched, so a refused type leaves the old one in place. A
// non-null xsiType_ always holds a value; clearing resets the pointer to null.
void DataContractElement::SetXsiType(std::optional<XmlQualifiedName> type) {
  if (type) {
    if (!XmlText::IsNcName(type->Name())) {
      throw ArgumentException("\"" + type->Name() + "\" is not an XML name without colon.", "type");
    }
    if (type->Namespace().empty()) throw ArgumentException("An i:type needs a namespace.", "type");
    CheckNamespace(type->Namespace(), "type");
  }
  xsiType_ = type ? std::make_unique<const std::optional<XmlQualifiedName>>(std::move(type)) : nullptr;
}

DataContractElement DataContractElement::Renamed(std::string localName, std::string ns) const& {
  DataContractElement copy(*this);
  return std::move(copy).Renamed(std::move(localName), std::move(ns));
}

// Whatever can be refused is checked before the member it concerns is assigned, and localName_ is
// set last, so an ArgumentException leaves the element as it was.
DataContractElement DataContractElement::Renamed(std::string localName, std::string ns) && {
  CheckName(localName, "localName");
  // The element's own namespace was checked when it was given.
  if (ns != *namespace_) namespace_ = CheckedNamespace(std::move(ns), "ns");
  localName_ = std::move(localName);
  return std::move(*this);
}

// Only the call that finds `shared` null reads `ns`; later calls take the pointer as it is. One
// `shared` must therefore serve one namespace only, as it does in the builder's ClassMembers.
DataContractElement DataContractElement::RenamedInto(std::string localName, std::shared_ptr<const std::string>& shared,
                                                     const std::string& ns) && {
  CheckName(localName, "localName");
  if (!shared) shared = CheckedNamespace(ns, "ns");
  namespace_ = shared;
  localName_ = std::move(localName);
  return std::move(*this);
}

// Name and namespace must both match. Of several children with the same name, the first in order
// is found and the others are passed over.
const DataContractElement* DataContractElement::FindChild(std::string_view localName,
                                                          std::string_view ns) const noexcept {
  for (const DataContractElement& child : children_) {
    if (child.localName_ == localName && *child.namespace_ == ns) return &child;
  }
  return nullptr;
}

const DataContractElement& DataContractElement::GetChild(std::string_view localName, std::string_view ns) const {
  if (const DataContractElement* child = FindChild(localName, ns)) return *child;
  throw SerializationException("The element " + Describe(localName_, *namespace_) + " has no member " +
                               Describe(localName, ns) + ".");
}

std::optional<std::string> DataContractElement::ReadOptionalText() const {
  switch (kind_) {
    case ContentKind::Nil:
      return std::nullopt;
    case ContentKind::Text:
      return text_;
    case ContentKind::Elements:
      break;
  }
  // An element of kind Elements without children reads as the empty text, because <Name/> does not
  // tell an empty string from an object without members.
  if (!children_.empty()) {
    throw SerializationException("The element " + Describe(localName_, *namespace_) +
                                 " holds elements where text was expected.");
  }
  return std::string();
}

std::string DataContractElement::ReadText() const {
  std::optional<std::string> text = ReadOptionalText();
  if (!text) {
    throw SerializationException("The element " + Describe(localName_, *namespace_) +
                                 " is nil where text was expected.");
  }
  // The move is spelled out because returning *text, a part of the optional, would copy the
  // string.
  return std::move(*text);
}

void DataContractElement::ExpectName(std::string_view localName, std::string_view ns) const {
  if (localName_ == localName && *namespace_ == ns) return;
  throw SerializationException("Expecting element " + Describe(localName, ns) + ". Encountered element " +
                               Describe(localName_, *namespace_) + ".");
}

std::string DataContractElement::ToXml() const {
  std::string out;
  WriteTo(out);
  return out;
}

void DataContractElement::WriteTo(std::string& out) const { internal::DataContractXml::Write(*this, out); }

// Works in two steps: the text is parsed into nodes under the given quotas, then the nodes are
// turned into elements. An exception from either step leaves no partial tree behind.
DataContractElement DataContractElement::ReadFrom(std::string_view xml, const XmlReaderQuotas& quotas) {
  return internal::DataContractXml::FromNode(
      internal::XmlTreeReader::Read(xml, quotas, internal::XmlTreeReader::Payloads::Root));
}

bool operator==(const DataContractElement& left, const DataContractElement& right) {
  std::vector<std::pair<const DataContractElement*, const DataContractElement*>> work{{&left, &right}};
  while (!work.empty()) {
    const auto [a, b] = work.back();
    work.pop_back();
    if (a->localName_ != b->localName_ || *a->namespace_ != *b->namespace_ || a->XsiType() != b->XsiType()) {
      return false;
    }
    // Settled before the kinds are compared, since an empty text and an element without children
    // differ in kind yet count as equal. Nil against either is unequal; two nils go on to the
    // comparison below and match there.
    if (HasNoContent(*a) || HasNoContent(*b)) {
      if (HasNoContent(*a) && HasNoContent(*b)) continue;
      return false;
    }
    if (a->kind_ != b->kind_ || a->text_ != b->text_ || a->children_.size() != b->children_.size()) return false;
    // Pairs are pushed last to first, so the first child is on top and is compared next. With two
    // children, index 1 is pushed, then index 0, and index 0 is popped first. Testing before the
    // decrement keeps the unsigned index from wrapping when there are no children.
    for (std::size_t i = a->children_.size(); i-- > 0;) work.emplace_back(&a->children_[i], &b->children_[i]);
  }
  return true;
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
