#include "valdra/platform/serialization/DataContractSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/reflection/internal/TypeBuilder.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

using Reflection::Activator;
using Reflection::Object;
using Reflection::PropertyInfo;
using Reflection::Type;

namespace {

bool IsExceptionType(const Type& type) {
  const Type& root = Type::Of<Exception>();
  return &type == &root || type.IsSubclassOf(root);
}

// The contract classes of a type's hierarchy, the most basic first.
std::vector<const Type*> ContractClasses(const Type& type) {
  std::vector<const Type*> classes;
  for (const Type* current = &type; current != nullptr; current = current->BaseType()) {
    if (DataContractSerializer::IsDataContract(*current)) classes.insert(classes.begin(), current);
  }
  return classes;
}

std::string ContractNamespace(const Type& type) {
  const auto marks = type.GetCustomAttributes<DataContractAttribute>();
  if (!marks.empty() && marks.front()->Namespace()) return *marks.front()->Namespace();
  return DataContractNames::NamespaceForClrNamespace(type.Namespace());
}

// The data members a class declares itself, with their element names.
struct DataMember {
  const PropertyInfo* property;
  std::string name;
};

std::vector<DataMember> OwnDataMembers(const Type& type) {
  std::vector<DataMember> members;
  for (const PropertyInfo* property : type.GetProperties()) {
    if (&property->DeclaringType() != &type) continue;
    const auto marks = property->GetCustomAttributes<DataMemberAttribute>();
    if (marks.empty()) continue;
    members.push_back({property, marks.front()->Name().value_or(property->Name())});
  }
  return members;
}

[[noreturn]] void Unsupported(const std::string& what, const Type& type) {
  throw SerializationException(what + " of type '" + type.FullName() +
                               "' cannot be serialised: it is neither text, a number, bool, an enum with declared "
                               "members, a std::vector of these nor a data contract.");
}

// The value type of a std::optional, the type itself otherwise.
const Type& Unwrapped(const Type& type) {
  if (type.IsNullable() && type.GetElementType() != nullptr) return *type.GetElementType();
  return type;
}

// A collection the serializer writes: enumerable, with an element type, and
// no text (strings are enumerable in no sense here).
bool IsCollection(const Type& type) {
  return type.IsEnumerable() && !type.IsString() && type.GetElementType() != nullptr;
}

bool IsSerializableCollection(const Type& type) {
  return IsCollection(type) && DataContractSerializer::IsSerializable(*type.GetElementType());
}

const Type& ItemType(const Type& collection) { return Unwrapped(*collection.GetElementType()); }

// The XML Schema name of a primitive type or text, or null.
const char* PrimitiveContractName(const Type& type) {
  if (type.IsString()) return "string";
  struct Entry {
    const Type* type;
    const char* name;
  };
  static const Entry entries[] = {
      {&Type::Of<bool>(), "boolean"},
      {&Type::Of<signed char>(), "byte"},
      {&Type::Of<unsigned char>(), "unsignedByte"},
      {&Type::Of<short>(), "short"},
      {&Type::Of<unsigned short>(), "unsignedShort"},
      {&Type::Of<int>(), "int"},
      {&Type::Of<unsigned int>(), "unsignedInt"},
      {&Type::Of<long>(), sizeof(long) == 8 ? "long" : "int"},
      {&Type::Of<unsigned long>(), sizeof(long) == 8 ? "unsignedLong" : "unsignedInt"},
      {&Type::Of<long long>(), "long"},
      {&Type::Of<unsigned long long>(), "unsignedLong"},
      {&Type::Of<float>(), "float"},
      {&Type::Of<double>(), "double"},
  };
  for (const Entry& entry : entries) {
    if (entry.type == &type) return entry.name;
  }
  return nullptr;
}

const Platform::Reflection::internal::TypeOperations& TypeOperationsOf(const Type& type) {
  return *Platform::Reflection::internal::TypeAccess::Operations(type);
}

bool IsSerializableEnum(const Type& type) { return type.IsEnum() && !type.GetEnumNames().empty(); }

std::string EnumText(const Object& value) {
  const Type& type = value.GetType();
  const std::int64_t number = TypeOperationsOf(type).enumToInt64(value.Address());
  if (const std::string* name = type.GetEnumName(number)) return *name;
  throw SerializationException("Enum value '" + std::to_string(number) + "' is invalid for type '" + type.FullName() +
                               "' and cannot be serialised: its declaration names no member with that value.");
}

Object ParseEnum(const Type& type, const std::string& text) {
  const std::optional<std::int64_t> number = type.GetEnumValue(text);
  if (!number) {
    throw SerializationException("'" + text + "' is no member of the enum '" + type.FullName() + "'.");
  }
  return TypeOperationsOf(type).enumFromInt64(*number);
}

// Numbers and bool, by exact type.
template <class V>
bool TryFormat(const Object& value, std::string& text) {
  if (&value.GetType() != &Type::Of<V>()) return false;
  const V number = value.As<V>();
  if constexpr (std::is_same_v<V, bool>) {
    text = number ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<V>) {
    if (std::isnan(number)) {
      text = "NaN";
    } else if (std::isinf(number)) {
      text = number > 0 ? "INF" : "-INF";
    } else {
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      text.assign(buffer, result.ptr);
    }
  } else {
    text = std::to_string(number);
  }
  return true;
}

template <class... V>
bool TryFormatAny(const Object& value, std::string& text) {
  return (TryFormat<V>(value, text) || ...);
}

template <class V>
bool TryParse(const Type& type, const std::string& text, Object& value) {
  if (&type != &Type::Of<V>()) return false;
  if constexpr (std::is_same_v<V, bool>) {
    if (text == "true" || text == "1") {
      value = Object(true);
    } else if (text == "false" || text == "0") {
      value = Object(false);
    } else {
      throw SerializationException("'" + text + "' is not a bool.");
    }
  } else {
    V number{};
    if constexpr (std::is_floating_point_v<V>) {
      if (text == "NaN") {
        value = Object(std::numeric_limits<V>::quiet_NaN());
        return true;
      }
      if (text == "INF" || text == "-INF") {
        value = Object(text[0] == '-' ? -std::numeric_limits<V>::infinity() : std::numeric_limits<V>::infinity());
        return true;
      }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
      throw SerializationException("'" + text + "' is not a value of type " + type.FullName() + ".");
    }
    // Owned: a view of the local would dangle once this returns.
    value = Object::Own(number);
  }
  return true;
}

template <class... V>
bool TryParseAny(const Type& type, const std::string& text, Object& value) {
  return (TryParse<V>(type, text, value) || ...);
}

#define VALDRA_DATA_CONTRACT_NUMBERS_                                                                         \
  bool, signed char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long, long long, \
      unsigned long long, float, double

DataContractElement WriteContent(const Object& graph, XmlQualifiedName rootName);

// One value as the element (localName, ns), with `declared` its declared
// type: members, operation parameters and results, collection items.
DataContractElement WriteValueElement(std::string localName, std::string ns, const Object& value,
                                      const Type& declared) {
  if (value.IsNull()) return DataContractElement::Nil(std::move(localName), std::move(ns));
  const Type& type = value.GetType();
  std::string text;
  if (type.IsString()) return DataContractElement::WithText(std::move(localName), std::move(ns), value.ToString());
  if (TryFormatAny<VALDRA_DATA_CONTRACT_NUMBERS_>(value, text)) {
    return DataContractElement::WithText(std::move(localName), std::move(ns), std::move(text));
  }
  if (IsSerializableEnum(type))
    return DataContractElement::WithText(std::move(localName), std::move(ns), EnumText(value));
  if (DataContractSerializer::IsDataContract(type) || IsExceptionType(type)) {
    const Type& root = Unwrapped(declared);
    const Type& rootType = (&root == &type || type.IsSubclassOf(root)) ? root : type;
    return DataContractSerializer::WriteObject(value, rootType).Renamed(std::move(localName), std::move(ns));
  }
  if (IsSerializableCollection(type)) {
    const Type& item = ItemType(type);
    const XmlQualifiedName itemName = DataContractSerializer::GetContractName(item);
    const std::string itemNs = DataContractSerializer::GetContractName(type).Namespace();
    std::vector<DataContractElement> items;
    for (auto walk = value.GetEnumerator(); walk->MoveNext();) {
      items.push_back(WriteValueElement(itemName.Name(), itemNs, walk->Current(), item));
    }
    return DataContractElement::WithChildren(std::move(localName), std::move(ns), std::move(items));
  }
  Unsupported("The value '" + localName + "'", type);
}

void AddMember(DataContractBuilder& builder, const DataMember& member, const Object& value) {
  if (value.IsNull()) {
    builder.AddNil(member.name);
    return;
  }
  const Type& type = value.GetType();
  std::string text;
  if (type.IsString()) {
    builder.AddText(member.name, value.ToString());
  } else if (TryFormatAny<VALDRA_DATA_CONTRACT_NUMBERS_>(value, text)) {
    builder.AddText(member.name, std::move(text));
  } else if (IsSerializableEnum(type)) {
    builder.AddText(member.name, EnumText(value));
  } else if (DataContractSerializer::IsDataContract(type) || IsExceptionType(type) || IsSerializableCollection(type)) {
    builder.AddElement(member.name, WriteValueElement(member.name, "", value, member.property->PropertyType()));
  } else {
    Unsupported("The member '" + member.name + "'", type);
  }
}

DataContractElement WriteException(const Exception& error) {
  ExceptionDataContract contract(error.GetType().FullName(), error.Message());
  contract.SetHelpURL(error.HelpLink());
  contract.SetStackTraceString(error.StackTrace());
  return contract.ToElement();
}

DataContractElement WriteContent(const Object& graph, XmlQualifiedName rootName) {
  const Type& type = graph.GetType();
  if (IsExceptionType(type)) {
    const auto* error = static_cast<const Exception*>(graph.AddressAs(Type::Of<Exception>()));
    return WriteException(*error).Renamed(rootName.Name(), rootName.Namespace());
  }
  if (!DataContractSerializer::IsDataContract(type)) Unsupported("An object", type);
  DataContractBuilder builder(rootName.Name(), rootName.Namespace());
  for (const Type* contractClass : ContractClasses(type)) {
    builder.BeginClass(ContractNamespace(*contractClass));
    for (const DataMember& member : OwnDataMembers(*contractClass)) {
      AddMember(builder, member, member.property->GetValue(graph));
    }
  }
  return builder.Build();
}

// The type an i:type names: the registered type whose contract has that name.
const Type& ResolveXsiType(const XmlQualifiedName& name, const Type& declared) {
  const std::string_view base = DataContractNames::DefaultNamespaceBase;
  const Type* found = nullptr;
  if (name.Namespace().starts_with(base)) {
    const std::string clrNamespace = name.Namespace().substr(base.size());
    found = Type::GetType(clrNamespace.empty() ? name.Name() : clrNamespace + "." + name.Name());
  }
  if (found == nullptr || !(found == &declared || found->IsSubclassOf(declared))) {
    throw SerializationException("The element's i:type '" + name.ToString() + "' names no known subclass of '" +
                                 declared.FullName() + "'.");
  }
  if (!(DataContractSerializer::GetContractName(*found) == name)) {
    throw SerializationException("The element's i:type '" + name.ToString() + "' is not the contract of '" +
                                 found->FullName() + "'.");
  }
  return *found;
}

Object ReadContent(const DataContractElement& element, const Type& declared);

// One value of declared type `declared` from `element`, whatever its name.
Object ReadValueElement(const DataContractElement& element, const Type& declared) {
  if (element.IsNil()) return Object();
  const Type& type = Unwrapped(declared);
  if (type.IsString()) return Object(element.ReadText());
  Object value;
  if (type.IsPrimitive()) {
    if (TryParseAny<VALDRA_DATA_CONTRACT_NUMBERS_>(type, element.ReadText(), value)) return value;
    Unsupported("The value '" + element.LocalName() + "'", type);
  }
  if (IsSerializableEnum(type)) return ParseEnum(type, std::string(internal::XmlText::Trim(element.ReadText())));
  if (DataContractSerializer::IsDataContract(type) || IsExceptionType(type)) return ReadContent(element, type);
  if (IsSerializableCollection(type) && TypeOperationsOf(type).makeSequence != nullptr) {
    if (element.Kind() == DataContractElement::ContentKind::Text && !element.Text().empty()) {
      throw SerializationException("The element '" + element.LocalName() + "' holds text where the items of '" +
                                   type.FullName() + "' were expected.");
    }
    const Type& item = ItemType(type);
    const XmlQualifiedName itemName = DataContractSerializer::GetContractName(item);
    const std::string itemNs = DataContractSerializer::GetContractName(type).Namespace();
    std::vector<Object> items;
    items.reserve(element.Children().size());
    for (const DataContractElement& child : element.Children()) {
      child.ExpectName(itemName.Name(), itemNs);
      items.push_back(ReadValueElement(child, *type.GetElementType()));
    }
    try {
      return TypeOperationsOf(type).makeSequence(items);
    } catch (const SerializationException&) {
      throw;
    } catch (const Exception& refused) {
      throw SerializationException("The items of '" + element.LocalName() + "' do not fit '" + type.FullName() +
                                   "': " + refused.Message());
    }
  }
  Unsupported("The value '" + element.LocalName() + "'", type);
}

Object ReadMember(const DataContractElement& child, const PropertyInfo& property) {
  return ReadValueElement(child, property.PropertyType());
}

Object ReadException(const DataContractElement& element, const Type& type) {
  const ExceptionDataContract contract = ExceptionDataContract::FromElement(element);
  Object made = Activator::CreateInstance(type, {contract.Message().value_or(std::string())});
  made.Share<Exception>()->SetHelpLink(contract.HelpURL());
  return made;
}

Object ReadContent(const DataContractElement& element, const Type& declared) {
  if (element.IsNil()) return Object();
  const Type& type = element.XsiType() ? ResolveXsiType(*element.XsiType(), declared) : declared;
  if (IsExceptionType(type)) return ReadException(element, type);
  if (!DataContractSerializer::IsDataContract(type)) Unsupported("An object", type);
  if (element.Kind() == DataContractElement::ContentKind::Text && !element.Text().empty()) {
    throw SerializationException("The element '" + element.LocalName() + "' holds text where an object of '" +
                                 type.FullName() + "' was expected.");
  }
  Object graph = Activator::CreateInstance(type);
  for (const Type* contractClass : ContractClasses(type)) {
    const std::string ns = ContractNamespace(*contractClass);
    for (const DataMember& member : OwnDataMembers(*contractClass)) {
      const DataContractElement* child = element.FindChild(member.name, ns);
      if (child == nullptr) continue;
      Object value = ReadMember(*child, *member.property);
      if (!member.property->CanWrite()) {
        throw SerializationException("The data member '" + member.name + "' of '" + contractClass->FullName() +
                                     "' has no setter to read it into.");
      }
      try {
        member.property->SetValue(graph, value);
      } catch (const ArgumentException& refused) {
        throw SerializationException("The data member '" + member.name + "' of '" + contractClass->FullName() +
                                     "' cannot take the value read: " + refused.Message());
      }
    }
  }
  return graph;
}

}  // namespace

bool DataContractSerializer::IsDataContract(const Type& type) {
  return type.IsDeclared() && type.IsDefined(Type::Of<DataContractAttribute>());
}

bool DataContractSerializer::IsSerializable(const Type& type) {
  const Type& value = Unwrapped(type);
  if (PrimitiveContractName(value) != nullptr || IsSerializableEnum(value) || IsDataContract(value) ||
      IsExceptionType(value)) {
    return true;
  }
  return IsCollection(value) && IsSerializable(*value.GetElementType());
}

std::vector<DataContractSerializer::DataMember> DataContractSerializer::GetDataMembers(const Type& type) {
  if (!IsDataContract(type)) {
    throw SerializationException("Type '" + type.FullName() +
                                 "' is not a data contract: declare it with DataContractAttribute.");
  }
  std::vector<DataMember> members;
  for (const auto& member : OwnDataMembers(type)) members.push_back({member.name, &member.property->PropertyType()});
  std::sort(members.begin(), members.end(),
            [](const DataMember& left, const DataMember& right) { return left.Name < right.Name; });
  return members;
}

const Type* DataContractSerializer::GetBaseContract(const Type& type) {
  for (const Type* base = type.BaseType(); base != nullptr; base = base->BaseType()) {
    if (IsDataContract(*base)) return base;
  }
  return nullptr;
}

bool DataContractSerializer::IsExceptionContract(const Type& type) { return IsExceptionType(type); }

XmlQualifiedName DataContractSerializer::GetContractName(const Type& type) {
  if (IsExceptionType(type)) return DataContractNames::ForTypeFullName(type.FullName());
  if (const char* primitive = PrimitiveContractName(type)) {
    return XmlQualifiedName(primitive, std::string(DataContractNames::XmlSchemaNamespace));
  }
  if (type.IsNullable() && type.GetElementType() != nullptr) return GetContractName(*type.GetElementType());
  if (IsCollection(type)) {
    // As .NET names collections: ArrayOf and the item's name, in the item's
    // namespace, except that XML Schema and serializer types are in Arrays.
    const XmlQualifiedName item = GetContractName(ItemType(type));
    const bool builtIn = item.Namespace() == DataContractNames::XmlSchemaNamespace ||
                         item.Namespace() == DataContractNames::SerializationNamespace;
    return XmlQualifiedName("ArrayOf" + item.Name(),
                            builtIn ? std::string(DataContractNames::ArraysNamespace) : item.Namespace());
  }
  if (type.IsEnum()) {
    if (!IsSerializableEnum(type)) {
      throw SerializationException("The enum '" + type.FullName() +
                                   "' has no declared members: name them with EnumMember in its declaration.");
    }
    const auto marks = type.GetCustomAttributes<DataContractAttribute>();
    const std::optional<std::string> name = marks.empty() ? std::nullopt : marks.front()->Name();
    return XmlQualifiedName(name.value_or(type.Name()), ContractNamespace(type));
  }
  if (!IsDataContract(type)) {
    throw SerializationException("Type '" + type.FullName() +
                                 "' is not a data contract: declare it with DataContractAttribute.");
  }
  const auto marks = type.GetCustomAttributes<DataContractAttribute>();
  return XmlQualifiedName(marks.front()->Name().value_or(type.Name()), ContractNamespace(type));
}

DataContractElement DataContractSerializer::WriteObject(const Object& graph) {
  if (graph.IsNull()) throw ArgumentNullException("graph", "A null object has no data contract of its own.");
  const Type& type = graph.GetType();
  const XmlQualifiedName rootName = GetContractName(type);
  if (!IsDataContract(type) && !IsExceptionType(type)) {
    return WriteValueElement(rootName.Name(), rootName.Namespace(), graph, type);
  }
  return WriteContent(graph, rootName);
}

DataContractElement DataContractSerializer::WriteObject(const Object& graph, const Type& declaredType) {
  const XmlQualifiedName rootName = GetContractName(declaredType);
  if (graph.IsNull()) return DataContractElement::Nil(rootName.Name(), rootName.Namespace());
  if (!IsDataContract(declaredType) && !IsExceptionType(declaredType)) {
    return WriteValueElement(rootName.Name(), rootName.Namespace(), graph, declaredType);
  }
  const Type& type = graph.GetType();
  if (&type != &declaredType && !type.IsSubclassOf(declaredType)) {
    throw ArgumentException("The object of type '" + type.FullName() + "' is not a '" + declaredType.FullName() + "'.",
                            "graph");
  }
  DataContractElement tree = WriteContent(graph, rootName);
  if (&type != &declaredType) tree.SetXsiType(GetContractName(type));
  return tree;
}

DataContractElement DataContractSerializer::WriteValue(std::string localName, std::string ns, const Object& value,
                                                       const Type& declaredType) {
  return WriteValueElement(std::move(localName), std::move(ns), value, declaredType);
}

Object DataContractSerializer::ReadValue(const DataContractElement& element, const Type& declaredType) {
  return ReadValueElement(element, declaredType);
}

Object DataContractSerializer::ReadObject(const DataContractElement& element, const Type& type) {
  const XmlQualifiedName rootName = GetContractName(type);
  element.ExpectName(rootName.Name(), rootName.Namespace());
  if (IsDataContract(type) || IsExceptionType(type)) return ReadContent(element, type);
  return ReadValueElement(element, type);
}

void DataContractSerializer::ThrowNullRoot(const Type& type) {
  throw SerializationException("The element of '" + type.FullName() + "' is nil; there is no object to return.");
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization

// The serializer's own error, declared beside its main user.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::Serialization::SerializationException,
            (Valdra::Common::Toolkit::Platform::Exception))
