// DataContractNames: the names .NET's DataContractSerializer gives to types
// and the namespaces it uses.
//
//   DataContractNames::NamespaceForClrNamespace("Valdra.Common.Toolkit.WCF")
//     -> "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF"
//   DataContractNames::ForTypeFullName("Shop.NotFoundFault")
//     -> {Name "NotFoundFault", Namespace "http://schemas.datacontract.org/2004/07/Shop"}
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <string_view>
#include <vector>

#include "valdra/platform/serialization/XmlQualifiedName.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT DataContractNames {
 public:
  DataContractNames() = delete;

  // The base of every default data-contract namespace.
  static constexpr std::string_view DefaultNamespaceBase = "http://schemas.datacontract.org/2004/07/";
  // The namespace of i:nil and i:type.
  static constexpr std::string_view XmlSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
  // The namespace of the primitive type names ("string", "int") in i:type.
  static constexpr std::string_view XmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
  // The namespace of collections of primitive values and text
  // ("ArrayOfint", "ArrayOfstring") and of their items.
  static constexpr std::string_view ArraysNamespace = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
  // The namespace of the serializer's own types (char, guid, duration).
  static constexpr std::string_view SerializationNamespace = "http://schemas.microsoft.com/2003/10/Serialization/";

  // NamespaceForClrNamespace: the default data-contract namespace of a
  // dotted namespace ("Shop"); DefaultNamespaceBase itself for the global
  // namespace (""). Cost O(n).
  static std::string NamespaceForClrNamespace(std::string_view clrNamespace);

  // ForTypeFullName: the default data-contract name of a type given by its
  // dotted full name: the part after the last '.' in the namespace of the
  // part before it. A nested type's '+' ("Shop.Outer+Inner") becomes '.'
  // ("Outer.Inner"), as .NET names it. Throws ArgumentException when the
  // name part is empty or not an XML name (generic type names, for one).
  // Cost O(n).
  static XmlQualifiedName ForTypeFullName(std::string_view fullName);

  // ForGenericType: the name .NET gives an instance of a generic data
  // contract: `baseName` followed by the names of its arguments
  // ("KeyValueOf" + "string" + "int"), and, when an argument's namespace is
  // neither XmlSchemaNamespace nor SerializationNamespace, a digest of the
  // arguments' namespaces that keeps names from different namespaces apart
  // ("KeyValueOfstringLineoqmWvj_PW"): the first 6 bytes of the MD5 hash of
  // " <argument count> <ns1> <ns2>..." in base64, '+' and '/' written "_P"
  // and "_S". Cost O(n) in the names' length.
  static std::string ForGenericType(std::string_view baseName, const std::vector<XmlQualifiedName>& arguments);
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
