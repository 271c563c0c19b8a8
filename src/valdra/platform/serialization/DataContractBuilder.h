// DataContractBuilder: builds the tree of an object the way .NET's
// DataContractSerializer orders it.
//
// The serializer writes the members of the most basic class first, then
// those of each derived class in turn; within one class the members come in
// ordinal order of their names, each in the namespace of the class that
// declares it. The builder takes the members class by class, in any order
// within a class, and sorts them:
//
//   DataContractBuilder builder("NotFoundFault", shopNs);
//   builder.BeginClass(wcfNs)                   // the base class first
//       .AddText("Type", "Shop.NotFoundError")
//       .AddText("Message", "not found")
//       .AddText("HelpLink", std::nullopt)       // nil
//       .AddElement("InnerException", inner)    // a nested object, or nil
//       .AddText("StackTrace", trace);
//   builder.BeginClass(shopNs).AddText("ItemKey", "42");
//   DataContractElement detail = builder.Build();
//
// Members added before the first BeginClass belong to a class in the root's
// namespace. Two members of one class may not share a name
// (ArgumentException; the builder is left unchanged).
#pragma once

#include "valdra/ToolkitExport.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "valdra/platform/serialization/DataContractElement.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT DataContractBuilder {
 public:
  // The object's own element name and namespace (ArgumentException for a
  // name that is not an XML name).
  DataContractBuilder(std::string localName, std::string ns);

  // BeginClass: the members added next belong to the class after the
  // previous one in the hierarchy (base first), in namespace `ns`.
  DataContractBuilder& BeginClass(std::string ns);
  // AddText: a text member, or a nil one when `text` is none.
  DataContractBuilder& AddText(std::string memberName, std::optional<std::string> text);
  // AddNil: a nil member.
  DataContractBuilder& AddNil(std::string memberName);
  // AddElement: a member holding `value`'s content and i:type under the
  // member's name and the class's namespace; nil when `value` is none.
  DataContractBuilder& AddElement(std::string memberName, std::optional<DataContractElement> value);

  // Build: the object's tree. Cost O(m log m) for m members, plus a copy of
  // every member's subtree; on a builder that is an rvalue
  // (`std::move(builder).Build()`) the members are moved, not copied, and
  // the builder is left without members.
  DataContractElement Build() const&;
  DataContractElement Build() &&;

 private:
  struct ClassMembers {
    std::string Namespace;
    std::vector<DataContractElement> Members;
    // The members' names, for the duplicate check of a class with many.
    std::unordered_set<std::string> Names;
    // Namespace, checked and shared by the members, once the first is added.
    std::shared_ptr<const std::string> SharedNamespace;
  };

  DataContractBuilder& Add(DataContractElement member);

  DataContractElement root_;
  std::vector<ClassMembers> classes_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
