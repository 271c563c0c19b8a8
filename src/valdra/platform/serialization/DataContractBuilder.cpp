/*
 * Collects an object's members class by class and flattens them into one element. The add methods
 * turn each value into an element in the current class's namespace and pass it to Add, which
 * refuses a second member of the same name within that class. Build sorts each class on its own
 * and joins the classes in the order they were begun, so base members stay ahead of derived ones.
 */
#include "valdra/platform/serialization/DataContractBuilder.h"

#include <algorithm>

#include "valdra/platform/ArgumentException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

DataContractBuilder::DataContractBuilder(std::string localName, std::string ns)
    : root_(std::move(localName), std::move(ns)) {}

DataContractBuilder& DataContractBuilder::BeginClass(std::string ns) {
  // The namespace is checked with the first member made in it.
  classes_.push_back({std::move(ns), {}, {}, nullptr});
  return *this;
}

DataContractBuilder& DataContractBuilder::AddText(std::string memberName, std::optional<std::string> text) {
  // A member given before any BeginClass opens a class in the root's namespace, so classes_.back()
  // is valid here and in Add.
  if (classes_.empty()) BeginClass(root_.Namespace());
  return Add(DataContractElement::WithOptionalText(std::move(memberName), classes_.back().Namespace, std::move(text)));
}

DataContractBuilder& DataContractBuilder::AddNil(std::string memberName) {
  return AddText(std::move(memberName), std::nullopt);
}

DataContractBuilder& DataContractBuilder::AddElement(std::string memberName, std::optional<DataContractElement> value) {
  if (!value) return AddNil(std::move(memberName));
  if (classes_.empty()) BeginClass(root_.Namespace());
  ClassMembers& members = classes_.back();
  // The value's own name gives way to the member's. The first such call for a class fills
  // SharedNamespace, and later ones reuse its pointer.
  return Add(std::move(*value).RenamedInto(std::move(memberName), members.SharedNamespace, members.Namespace));
}

DataContractBuilder& DataContractBuilder::Add(DataContractElement member) {
  ClassMembers& members = classes_.back();
  // A class of few members is checked by a scan of them, which costs less
  // than hashing and a node per name; the set takes over past that.
  constexpr std::size_t ScannedMembers = 16;
  const auto duplicate = [&] {
    throw ArgumentException("The class already has a member named \"" + member.LocalName() + "\".", "memberName");
  };
  if (members.Members.size() < ScannedMembers) {
    for (const DataContractElement& existing : members.Members) {
      if (existing.LocalName() == member.LocalName()) duplicate();
    }
    members.Members.push_back(std::move(member));
    return *this;
  }
  // First reached when 16 members are stored and the 17th arrives: the names gathered so far must
  // enter the set before it can decide.
  if (members.Names.empty()) {
    try {
      for (const DataContractElement& existing : members.Members) members.Names.insert(existing.LocalName());
    } catch (...) {
      members.Names.clear();  // a partial set would miss duplicates
      throw;
    }
  }
  const auto [name, added] = members.Names.insert(member.LocalName());
  if (!added) duplicate();
  try {
    members.Members.push_back(std::move(member));
  } catch (...) {
    // Set and list must hold the same names, or a retry after the failed push_back would be
    // refused as a duplicate.
    members.Names.erase(name);
    throw;
  }
  return *this;
}

DataContractElement DataContractBuilder::Build() const& { return DataContractBuilder(*this).Build(); }

DataContractElement DataContractBuilder::Build() && {
  std::vector<DataContractElement> children;
  std::size_t total = 0;
  for (const ClassMembers& members : classes_) total += members.Members.size();
  children.reserve(total);
  for (ClassMembers& members : classes_) {
    std::vector<DataContractElement>& sorted = members.Members;
    // Names compare byte by byte, so upper case precedes lower case: "Zone" sorts before "alpha".
    const auto byName = [](const DataContractElement& left, const DataContractElement& right) {
      return left.LocalName() < right.LocalName();
    };
    // Members added in order (a class that declares them so) need no sort,
    // nor its buffer.
    if (!std::is_sorted(sorted.begin(), sorted.end(), byName)) std::stable_sort(sorted.begin(), sorted.end(), byName);
    for (DataContractElement& member : sorted) children.push_back(std::move(member));
    sorted.clear();
    members.Names.clear();
  }
  return DataContractElement::WithChildren(root_.LocalName(), root_.Namespace(), std::move(children));
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
