// DataContractSerializer: objects of declared data contracts to and from the
// data-contract tree (DataContractElement), the way .NET's
// DataContractSerializer writes and reads them.
//
// A class takes part by its type declaration: DataContractAttribute on the
// class, DataMemberAttribute on each serialised property (see there). Then
//
//   DataContractElement tree = DataContractSerializer::WriteObject(Object::Ref(fault));
//   Object back = DataContractSerializer::ReadObject(tree, Type::Of<Shop::NotFoundFault>());
//   auto typed = DataContractSerializer::ReadObject<Shop::NotFoundFault>(tree);
//
// and MessageFault::GetDetail<Shop::NotFoundFault>() and FaultException<T>
// use it through DataContractTraits (specialised below for every class).
//
// Written form. The root element is named after the contract of the
// declared type; the members of the most basic contract class come first,
// then those of each derived class, each class's members in ordinal order of
// their names and in that class's contract namespace (DataContractBuilder).
// Member values:
//   null (a null pointer, an empty std::optional)  nil
//   text (std::string)                            the text; a nil read into
//                                                 std::string is "" (.NET
//                                                 sends null for every
//                                                 string it never set), into
//                                                 std::optional<std::string>
//                                                 it stays null
//   bool                                          "true" / "false"
//   integers, float, double                       decimal, shortest
//                                                 round-trip form; "INF",
//                                                 "-INF", "NaN"
//   a data-contract object (held by value or by   a nested element; with
//   pointer)                                      i:type when its run-time
//                                                 type is a subclass of the
//                                                 declared one
//   an enum whose declaration names its members   the member's name
//   (TypeDeclaration::EnumMember)                 ("Shipped"); a value
//                                                 without a name is a
//                                                 SerializationException
//   a collection (std::vector<T>; written from    one item element per
//   any enumerable of such items)                 element, named after the
//                                                 item's contract
//   a time point of system_clock (nanoseconds  xs:dateTime in UTC, as
//   to seconds)                                  .NET writes a DateTime:
//                                                2026-12-25T10:26:32.1234567Z
//   a std::chrono duration (nanoseconds to       ser:duration, as .NET
//   hours)                                       writes a TimeSpan: PT1H2M3.5S
//   Platform::Guid                               ser:guid, 8-4-4-4-12 digits
//   std::vector<std::uint8_t>                    xs:base64Binary, as byte[]
//   a std::map or std::unordered_map             a dictionary (below)
// (internal/ValueContracts.h tells how .NET's DateTime kinds, the 100-ns
// tick precision and the ends of the ranges are read and written.)
// Any other member type is a SerializationException naming the member.
//
// Contract names, as .NET gives them: a primitive or text has its XML
// Schema name ("int", "string", "boolean", "unsignedByte" ...); an enum its
// type's Name in its namespace's default data-contract namespace (or its
// DataContractAttribute's); a collection "ArrayOf" plus its item's name, in
// the item's namespace, except that collections of primitives and text are
// in DataContractNames::ArraysNamespace:
//   std::vector<int>          <ArrayOfint xmlns="http://schemas.microsoft.com/2003/10/Serialization/Arrays">
//                               <int>1</int><int>2</int></ArrayOfint>
//   std::vector<Shop::Line>   <ArrayOfLine xmlns="http://schemas.datacontract.org/2004/07/Shop"><Line>..</Line>..
// Reading builds a std::vector of values, std::optional or std::shared_ptr
// elements (a nil item is a null element); items of another name are a
// SerializationException.
// Dictionaries are written as .NET writes a Dictionary<K,V>: one
// KeyValueOf<K><V> item per entry, holding a Key and a Value element, all in
// the Arrays namespace, named as DataContractNames::ForGenericType names
// them:
//   std::map<std::string, int>  <ArrayOfKeyValueOfstringint xmlns="http://schemas.microsoft.com/2003/10/Serialization/Arrays">
//                                 <KeyValueOfstringint><Key>a</Key><Value>1</Value></KeyValueOfstringint>..
// A key read twice is a SerializationException, as it is in .NET.
// Base classes without DataContractAttribute contribute no members.
//
// Exceptions. An exception class (derived from Platform::Exception) is not a
// data contract; it is written in the form .NET serialises an exception as
// a fault detail (ExceptionDataContract): its type's full name, message,
// help link and stack-trace text. Read back, it is a new exception of the
// requested type with that message and help link, built by Activator (so it
// carries no stack-trace text of its own).
//
// Reading ignores members it does not know and leaves members that are
// absent as the default constructor made them (as .NET does without
// IsRequired). The class needs a default constructor (declared or implicit)
// and a setter for each data member.
//
// Errors: SerializationException for a type that is no data contract, a
// root of another name, an i:type naming no registered subclass, a member
// text that does not parse, a member without setter or a value its setter
// refuses; a failure while reading a member ends with the member's path
// from the root, "(member NotFoundFault.Lines[1].Name)". Runtime cost O(n)
// in the size of the tree, plus the look-ups of the type information.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <type_traits>
#include <vector>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/serialization/DataContractElement.h"
#include "valdra/platform/serialization/DataContractTraits.h"
#include "valdra/platform/serialization/XmlQualifiedName.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

class VALDRA_TOOLKIT_EXPORT DataContractSerializer {
 public:
  DataContractSerializer() = delete;

  // IsDataContract: the type itself carries DataContractAttribute.
  // Runtime cost O(attributes).
  static bool IsDataContract(const Reflection::Type& type);

  // IsSerializable: whether values of the declared type can be written and
  // read: primitives, text, enums with declared members, data contracts,
  // exceptions, time points, durations, Guid, byte vectors, std::optional of
  // these, std::vector collections of them and dictionaries of them.
  // The one answer to "can this type be carried": the reader takes a
  // collection by it, and the checks of a contract (ServiceHost::Open,
  // ChannelFactory) ask it of every part, walking a data contract's members
  // themselves (this looks at the type, not at its members). A type the
  // serializer learns to carry belongs here.
  static bool IsSerializable(const Reflection::Type& type);

  // DataMember: one member of a data-contract class, as written.
  struct DataMember {
    std::string Name;
    const Reflection::Type* MemberType;
  };
  // GetDataMembers: the members `type` declares itself (not those of its
  // base classes), in the order they are written (ordinal by name).
  // SerializationException for a type that is no data contract.
  static std::vector<DataMember> GetDataMembers(const Reflection::Type& type);
  // GetBaseContract: the nearest base class that is a data contract, or
  // null.
  static const Reflection::Type* GetBaseContract(const Reflection::Type& type);
  // DictionaryTypes: what a dictionary holds.
  struct DictionaryTypes {
    const Reflection::Type* KeyType;
    const Reflection::Type* ValueType;
    // The name of its items ("KeyValueOfstringint", in the Arrays
    // namespace).
    XmlQualifiedName ItemName;
  };
  // IsDictionary: `type` is a map the serializer writes as a dictionary
  // (std::map and std::unordered_map of serializable keys and values).
  static bool IsDictionary(const Reflection::Type& type);
  // GetDictionaryTypes: the key and value types and the item name of a
  // dictionary type; SerializationException for another type.
  static DictionaryTypes GetDictionaryTypes(const Reflection::Type& type);
  // IsExceptionContract: an exception class, written in the form .NET
  // serialises exceptions (see ExceptionDataContract).
  static bool IsExceptionContract(const Reflection::Type& type);

  // GetContractName: the contract name and namespace of a data-contract
  // type, of an exception type (its ExceptionDataContract root), of a
  // primitive, text, enum or collection (see above).
  // SerializationException for other types.
  static XmlQualifiedName GetContractName(const Reflection::Type& type);

  // WriteObject: the tree of `graph`, its root named after the contract of
  // `graph`'s run-time type. ArgumentNullException for the null object.
  static DataContractElement WriteObject(const Reflection::Object& graph);
  // WriteObject: the same with the root named after `declaredType`'s
  // contract and an i:type when `graph` is of a subclass of it; the nil
  // root for the null object.
  static DataContractElement WriteObject(const Reflection::Object& graph, const Reflection::Type& declaredType);

  // WriteValue: one value as an element `localName` in `ns`: nil, text, a
  // number or bool, an enum, a collection or a data contract (with i:type
  // when its run-time type is a subclass of `declaredType`), as members are
  // written.
  static DataContractElement WriteValue(std::string localName, std::string ns, const Reflection::Object& value,
                                        const Reflection::Type& declaredType);

  // ReadValue: one value of `declaredType` read from `element` whatever the
  // element's name (an operation's parameter, a member): the counterpart of
  // WriteValue. The null object for nil. SerializationException as above.
  static Reflection::Object ReadValue(const DataContractElement& element, const Reflection::Type& declaredType);

  // ReadObject: the object of `type` (or of the subclass the root's i:type
  // names) read from `element`, owned by the returned Object; the null
  // object for a nil root. `type` may also be a primitive, text, enum or
  // collection type, read from its contract-named root.
  static Reflection::Object ReadObject(const DataContractElement& element, const Reflection::Type& type);
  template <class T>
  static T ReadObject(const DataContractElement& element) {
    const Reflection::Object read = ReadObject(element, Reflection::Type::Of<T>());
    if (read.IsNull()) ThrowNullRoot(Reflection::Type::Of<T>());
    return read.As<T>();
  }

 private:
  [[noreturn]] static void ThrowNullRoot(const Reflection::Type& type);
};

// Every class maps onto its tree through the serializer: a data contract
// member by member, an exception in its serialised form (a class that is
// neither fails at run time with a SerializationException naming it).
template <class T>
requires(std::is_class_v<T> && !std::is_same_v<T, std::string>) struct DataContractTraits<T> {
  static T FromElement(const DataContractElement& element) { return DataContractSerializer::ReadObject<T>(element); }
  static DataContractElement ToElement(const T& value) {
    return DataContractSerializer::WriteObject(Reflection::Object::Ref(value), Reflection::Type::Of<T>());
  }
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
