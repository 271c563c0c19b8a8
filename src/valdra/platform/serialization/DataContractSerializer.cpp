/*
 * Turns values described by the reflection layer into trees of data-contract elements and back.
 * WriteObject and WriteValue pass a value to a TreeWriter; ReadObject and ReadValue pass an
 * element to a TreeReader. Both run a stack of frames: Begin settles a simple value at once or
 * pushes a frame, Step advances the innermost frame, and Deliver hands a finished result to the
 * frame waiting for it. Begin, IsSerializable and GetContractName classify types separately, so a
 * new kind of value has to be added to all of them. Look-ups per type are cached in thread-local
 * plans that the frames point into.
 */
#include "valdra/platform/serialization/DataContractSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/Enumerator.h"
#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/serialization/internal/ValueContracts.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

using Reflection::Activator;
using Reflection::Object;
using Reflection::PropertyInfo;
using Reflection::Type;

namespace {

// Types are compared by address throughout, which relies on one Type object per type.
bool IsExceptionType(const Type& type) {
  const Type& root = Type::Of<Exception>();
  return &type == &root || type.IsSubclassOf(root);
}

// The contract classes of a type's hierarchy, the most basic first.
std::vector<const Type*> FindContractClasses(const Type& type) {
  std::vector<const Type*> classes;
  for (const Type* current = &type; current != nullptr; current = current->BaseType()) {
    // The walk goes from the type up to its root, so inserting at the front turns the order round:
    // for C derived from B derived from A the result is A, B, C. A class without a contract is
    // left out, but the walk goes on to its bases.
    if (DataContractSerializer::IsDataContract(*current)) classes.insert(classes.begin(), current);
  }
  return classes;
}

std::string FindContractNamespace(const Type& type) {
  const auto marks = type.GetCustomAttributes<DataContractAttribute>();
  // What counts is whether the mark sets a namespace, not what it holds, so an empty one that was
  // set is used as it stands. Without one the default is derived from the type's own namespace.
  if (!marks.empty() && marks.front()->Namespace()) return *marks.front()->Namespace();
  return DataContractNames::NamespaceForClrNamespace(type.Namespace());
}

// The data members a class declares itself, with their element names.
struct DataMember {
  // Points to a property that belongs to the type's description; the member does not own it.
  const PropertyInfo* property;
  std::string name;
};

std::vector<DataMember> FindOwnDataMembers(const Type& type) {
  std::vector<DataMember> members;
  for (const PropertyInfo* property : type.GetProperties()) {
    // Properties declared by a base are skipped because the base has its own turn in the list of
    // contract classes. Taking them here as well would write them a second time, in the subclass's
    // namespace.
    if (&property->DeclaringType() != &type) continue;
    const auto marks = property->GetCustomAttributes<DataMemberAttribute>();
    if (marks.empty()) continue;
    members.push_back({property, marks.front()->Name().value_or(property->Name())});
  }
  return members;
}

// ContractPlan: what writing and reading a type's contract asks of the
// reflection layer (its contract classes, its namespace, the members it
// declares), looked up once per type and thread rather than at every
// object: a fault detail or a reply is written call after call. A type's
// declaration is complete before it is serialised, so all but its name is
// fixed; a renamed type (its descriptor named before its declaration ran)
// gets a new plan, and the old one stays, as frames may still point into
// it.
struct ContractPlan {
  // The address of the name string, not a copy of its text: PlanOf compares it to notice a renamed
  // type. The optionals below are empty until first asked for, so a type that was looked up and
  // has no members differs from one not yet looked up.
  const std::string* fullName = nullptr;
  std::optional<std::vector<const Type*>> classes;
  std::optional<std::string> ns;
  std::optional<std::vector<DataMember>> members;
};

ContractPlan& PlanOf(const Type& type) {
  // Being thread-local, the plans need no lock. They are held by pointer so that a plan keeps its
  // address when the map grows, since callers keep references to what is in it.
  thread_local std::unordered_map<const Type*, std::unique_ptr<ContractPlan>> plans;
  thread_local std::vector<std::unique_ptr<ContractPlan>> retired;
  std::unique_ptr<ContractPlan>& plan = plans[&type];
  if (plan != nullptr && plan->fullName == &type.FullName()) return *plan;
  // A replaced plan is moved here instead of being destroyed. It stays until the thread ends, so
  // this list grows by one plan for each renaming that is noticed.
  if (plan != nullptr) retired.push_back(std::move(plan));
  plan = std::make_unique<ContractPlan>();
  plan->fullName = &type.FullName();
  return *plan;
}

const std::vector<const Type*>& ContractClasses(const Type& type) {
  ContractPlan& plan = PlanOf(type);
  // Filled at the first request and returned by reference afterwards. WriteFrame and ReadFrame
  // store the address of this list, so it must not be rebuilt in place.
  if (!plan.classes) plan.classes = FindContractClasses(type);
  return *plan.classes;
}

const std::string& ContractNamespace(const Type& type) {
  ContractPlan& plan = PlanOf(type);
  if (!plan.ns) plan.ns = FindContractNamespace(type);
  return *plan.ns;
}

const std::vector<DataMember>& OwnDataMembers(const Type& type) {
  ContractPlan& plan = PlanOf(type);
  if (!plan.members) plan.members = FindOwnDataMembers(type);
  return *plan.members;
}

// `what` is the start of the sentence, such as "The member 'Price'". Callers rely on this not
// returning: Begin has nothing after its last call to it.
[[noreturn]] void Unsupported(const std::string& what, const Type& type) {
  throw SerializationException(what + " of type '" + type.FullName() +
                               "' cannot be serialised: it is neither text, a number, bool, an enum with declared "
                               "members, a time point, a duration, a Guid, a std::vector or std::map of these nor a "
                               "data contract.");
}

// The value type of a std::optional, the type itself otherwise.
const Type& Unwrapped(const Type& type) {
  // The element type is tested as well, so a nullable type that names none is returned as it is
  // and the reference is never made from null.
  if (type.IsNullable() && type.GetElementType() != nullptr) return *type.GetElementType();
  return type;
}

// A collection the serializer writes: enumerable, with an element type, and
// no text (strings are enumerable in no sense here).
bool IsCollection(const Type& type) {
  return type.IsEnumerable() && !type.IsString() && type.GetElementType() != nullptr;
}

// Asks less than IsSerializable does: the writer needs to enumerate the items but not to rebuild
// the collection. A collection without a makeSequence operation can therefore be written, while
// the reader refuses it.
bool IsSerializableCollection(const Type& type) {
  return IsCollection(type) && DataContractSerializer::IsSerializable(*type.GetElementType());
}

// The collection must have an element type, as IsCollection checks. The items of a
// std::vector<std::optional<int>> count as int here.
const Type& ItemType(const Type& collection) { return Unwrapped(*collection.GetElementType()); }

// The XML Schema name of a primitive type or text, or null.
const char* PrimitiveContractName(const Type& type) {
  if (type.IsString()) return "string";
  struct Entry {
    const Type* type;
    const char* name;
  };
  // Made at the first call and compared by address, so the match is exact and no conversion
  // between number types takes place. long takes its name from its width: with 8 bytes it is
  // "long", with 4 bytes "int". Plain char is not listed and gives null.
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

// The result is dereferenced at once, so the type must have operations. IsSerializable fetches the
// pointer itself because it tests it for null first.
const Platform::Reflection::internal::TypeOperations& TypeOperationsOf(const Type& type) {
  return *Platform::Reflection::internal::TypeAccess::Operations(type);
}

// A map the reflection layer can build (std::map, std::unordered_map), its
// element a std::pair of key and value.
bool IsMap(const Type& type) {
  return TypeOperationsOf(type).makeMap != nullptr && type.GetElementType() != nullptr &&
         type.GetElementType()->GetGenericArguments().size() == 2;
}

// The namespace of dictionary items, made once (and not at static
// initialisation, which may serialise before this unit is initialised).
const std::string& ArraysNs() {
  static const std::string ns(DataContractNames::ArraysNamespace);
  return ns;
}

// Enums travel as member names, so one without declared names has no text to write.
bool IsSerializableEnum(const Type& type) { return type.IsEnum() && !type.GetEnumNames().empty(); }

std::string EnumText(const Object& value) {
  const Type& type = value.GetType();
  // The number is looked up as a whole. With members of value 1 and 2, a combined value of 3 has
  // no name of its own and throws; it is not split into flags.
  const std::int64_t number = TypeOperationsOf(type).enumToInt64(value.Address());
  if (const std::string* name = type.GetEnumName(number)) return *name;
  throw SerializationException("Enum value '" + std::to_string(number) + "' is invalid for type '" + type.FullName() +
                               "' and cannot be serialised: its declaration names no member with that value.");
}

Object ParseEnum(const Type& type, const std::string& text) {
  // The text has to be the member name exactly; the reader trims the white space around it before
  // calling. A number in place of a name is not handled specially here.
  const std::optional<std::int64_t> number = type.GetEnumValue(text);
  if (!number) {
    throw SerializationException("'" + text + "' is no member of the enum '" + type.FullName() + "'.");
  }
  return TypeOperationsOf(type).enumFromInt64(*number);
}

// Numbers and bool, by exact type.
template <class V>
bool TryFormat(const Object& value, std::string& text) {
  // False means "not this type" and changes nothing, which lets TryFormatAny go on to the next
  // candidate.
  if (&value.GetType() != &Type::Of<V>()) return false;
  const V number = value.As<V>();
  if constexpr (std::is_same_v<V, bool>) {
    text = number ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<V>) {
    // These cases come before to_chars, which would spell them "nan" and "inf"; XML Schema writes
    // NaN, INF and -INF.
    if (std::isnan(number)) {
      text = "NaN";
    } else if (std::isinf(number)) {
      text = number > 0 ? "INF" : "-INF";
    } else {
      // Called without a precision, to_chars writes the shortest text that reads back as the same
      // value: 0.1 becomes "0.1". That fits well within 64 characters. It adds no NUL, so the text
      // ends at result.ptr.
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      text.assign(buffer, result.ptr);
    }
  } else {
    // The character-sized types are promoted to int here and come out as numbers: an unsigned char
    // of 65 is written "65", not "A".
    text = std::to_string(number);
  }
  return true;
}

template <class... V>
bool TryFormatAny(const Object& value, std::string& text) {
  // The fold stops at the first type that matches, so at most one of the calls sets the text.
  return (TryFormat<V>(value, text) || ...);
}

template <class V>
bool TryParse(const Type& type, const std::string& text, Object& value) {
  // False says only that the type differs; text that does not parse throws instead. A caller can
  // therefore take false from TryParseAny to mean that no listed type fits.
  if (&type != &Type::Of<V>()) return false;
  if constexpr (std::is_same_v<V, bool>) {
    // Both spellings of each value that XML Schema allows are read, though writing uses the words
    // alone. The comparison is exact, so "True" throws.
    if (text == "true" || text == "1") {
      value = Object(true);
    } else if (text == "false" || text == "0") {
      value = Object(false);
    } else {
      throw SerializationException("'" + text + "' is not a bool.");
    }
  } else {
    V number{};
    // The counterparts of the special texts in TryFormat, compared exactly before from_chars sees
    // them.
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
    // from_chars ignores the locale and skips no leading white space. It also stops quietly at the
    // first character it cannot use: "12x" gives 12 with the end at position 2 of 3, so the end
    // has to be compared. Reading "300" as an unsigned char reports an error because it is out of
    // range.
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

// One list for writing and reading, so that what one side formats the other can parse. It holds
// the same types as the table in PrimitiveContractName; a type added here needs its schema name
// there.
#define VALDRA_DATA_CONTRACT_NUMBERS_                                                                         \
  bool, signed char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long, long long, \
      unsigned long long, float, double

// An exception goes out through its type name, message, help link and stack trace. Data members
// that an exception subclass declares are not looked at.
DataContractElement WriteException(const Exception& error) {
  ExceptionDataContract contract(error.GetType().FullName(), error.Message());
  contract.SetHelpURL(error.HelpLink());
  contract.SetStackTraceString(error.StackTrace());
  return contract.ToElement();
}

// The writer and the reader below walk the object graph with a stack of
// frames of their own, one per object or collection being written or read:
// a graph may nest far deeper than the call stack goes (a fault record with
// a chain of 100,000 inner records). The frames live in a deque, whose
// elements keep their addresses while it grows: a frame's enumerator and
// its Object handle must not move.

// One object or collection being written.
struct WriteFrame {
  // The names of the element to be. For a collection they are moved into the element when the
  // frame closes; for an object the builder has its own from the start.
  std::string localName;
  std::string ns;
  // The frame's own handle. The enumerator is made from it and member values are read through it
  // until the frame closes, so it has to stay in place.
  Object value;
  bool isCollection = false;
  // Object: its builder, its contract classes and the member it is at.
  std::optional<DataContractBuilder> builder;
  // Set when the object's type is a subclass of the declared one, and put on the element after it
  // is built.
  std::optional<XmlQualifiedName> xsiType;
  // Points into the type's ContractPlan. It stays null in a dictionary entry, which makes Step
  // pass over the loop for contract classes.
  const std::vector<const Type*>* classes = nullptr;
  std::size_t classIndex = 0;
  const std::vector<DataMember>* members = nullptr;
  std::size_t memberIndex = 0;
  // False when the class at classIndex has not been started. Step returns after each member, so
  // this flag is what stops the class from being begun again at the next call.
  bool membersLoaded = false;
  // The member whose element is being written, delivered under its name.
  std::string pendingMember;
  // Dictionary: the pair's members; a dictionary entry: its key and value.
  bool isDictionary = false;
  bool isEntry = false;
  // The two properties of the pair, looked up once for the dictionary and then used for every
  // entry.
  const PropertyInfo* first = nullptr;
  const PropertyInfo* second = nullptr;
  const Type* keyType = nullptr;
  const Type* valueType = nullptr;
  // The key at 0 and the value at 1, fetched when the entry is opened and written by the two steps
  // that follow.
  Object entry[2];
  // Collection: its items so far and the enumerator of the rest.
  std::unique_ptr<Reflection::Enumerator> walk;
  const Type* itemType = nullptr;
  std::string itemName;
  std::string itemNs;
  std::vector<DataContractElement> items;
};

// Built for a single value. A finished element goes either to the innermost open frame or, when
// none is open, to result_, so a frame has to be popped before its element is delivered.
class TreeWriter {
 public:
  // One value as the element (localName, ns), with `declared` its declared
  // type: a root, a member, an operation parameter or result.
  DataContractElement Write(std::string localName, std::string ns, const Object& value, const Type& declared) {
    // A simple value such as an int is delivered inside this call and the loop below does not run.
    // Otherwise the root frame is open now, and closing it sets result_. Either way result_ holds
    // an element when it is moved out; the failing paths throw.
    Begin(std::move(localName), std::move(ns), value, declared, false);
    while (!frames_.empty()) Step();
    return std::move(*result_);
  }

 private:
  // Writes a value that needs no frame and delivers it, or opens its frame.
  void Begin(std::string localName, std::string ns, const Object& value, const Type& declared, bool isMember) {
    // Null comes first because the tests that follow go by the value's runtime type. A nil element
    // still carries the name it was asked for.
    if (value.IsNull()) return Deliver(DataContractElement::Nil(std::move(localName), std::move(ns)));
    const Type& type = value.GetType();
    std::string text;
    // The branches move the names away, but each of them returns. The names are therefore intact
    // when the last line uses localName in its message.
    if (type.IsString()) {
      return Deliver(DataContractElement::WithText(std::move(localName), std::move(ns), value.ToString()));
    }
    if (TryFormatAny<VALDRA_DATA_CONTRACT_NUMBERS_>(value, text)) {
      return Deliver(DataContractElement::WithText(std::move(localName), std::move(ns), std::move(text)));
    }
    if (IsSerializableEnum(type)) {
      return Deliver(DataContractElement::WithText(std::move(localName), std::move(ns), EnumText(value)));
    }
    if (const internal::ValueContract* contract = internal::FindValueContract(type)) {
      return Deliver(DataContractElement::WithText(std::move(localName), std::move(ns), contract->write(value)));
    }
    // Maps are taken before the general collection test, as they too have an element type and
    // would be treated there as lists of pairs.
    if (DataContractSerializer::IsDictionary(type)) {
      const DataContractSerializer::DictionaryTypes types = DataContractSerializer::GetDictionaryTypes(type);
      WriteFrame& frame = frames_.emplace_back();
      frame.isCollection = true;
      frame.isDictionary = true;
      frame.localName = std::move(localName);
      frame.ns = std::move(ns);
      frame.value = value;
      frame.first = type.GetElementType()->GetProperty("first");
      frame.second = type.GetElementType()->GetProperty("second");
      frame.keyType = types.KeyType;
      frame.valueType = types.ValueType;
      frame.itemName = types.ItemName.Name();
      frame.itemNs = ArraysNs();
      // Enumerates the frame's handle and not the parameter: the argument may be a temporary that
      // ends with this call, while the enumerator is used in later steps.
      frame.walk = frame.value.GetEnumerator();
      return;
    }
    if (DataContractSerializer::IsDataContract(type) || IsExceptionType(type)) {
      // The element is named after the declared type's contract; a subclass
      // says which it is in i:type.
      const Type& root = Unwrapped(declared);
      // With a member declared as Animal, a Dog is written with an i:type and an Animal without
      // one. When the declared type is no base of the value's type, no i:type is written either.
      const bool within = &root == &type || type.IsSubclassOf(root);
      std::optional<XmlQualifiedName> xsiType;
      if (within && &root != &type) xsiType = DataContractSerializer::GetContractName(type);
      // Tested before a frame is opened, so an exception class that is also marked as a data
      // contract still gets the fixed exception shape.
      if (IsExceptionType(type)) {
        // The address is asked for as that of the Exception part, which need not be where the
        // derived object starts.
        const auto* error = static_cast<const Exception*>(value.AddressAs(Type::Of<Exception>()));
        DataContractElement written = WriteException(*error).Renamed(std::move(localName), std::move(ns));
        if (xsiType) written.SetXsiType(std::move(xsiType));
        return Deliver(std::move(written));
      }
      WriteFrame& frame = frames_.emplace_back();
      // The builder has to be made first: it is given the names that the next two lines move away.
      frame.builder.emplace(localName, ns);
      frame.localName = std::move(localName);
      frame.ns = std::move(ns);
      frame.value = value;
      frame.xsiType = std::move(xsiType);
      frame.classes = &ContractClasses(type);
      return;
    }
    if (IsSerializableCollection(type)) {
      WriteFrame& frame = frames_.emplace_back();
      frame.isCollection = true;
      frame.localName = std::move(localName);
      frame.ns = std::move(ns);
      frame.value = value;
      frame.itemType = &ItemType(type);
      frame.itemName = DataContractSerializer::GetContractName(*frame.itemType).Name();
      // The items use the namespace of the collection's contract. For a vector of int that is the
      // Arrays namespace, although int itself belongs to XML Schema.
      frame.itemNs = DataContractSerializer::GetContractName(type).Namespace();
      frame.walk = frame.value.GetEnumerator();
      return;
    }
    Unsupported((isMember ? "The member '" : "The value '") + localName + "'", type);
  }

  // Writes the next member or item of the innermost frame, or closes it.
  void Step() {
    // Each call does one piece of work. A map of two entries with simple keys and values takes
    // nine: for each entry one to open it, two for its members and one to close it, then one to
    // close the map. The reference stays good when a frame is pushed, but not after pop_back.
    WriteFrame& top = frames_.back();
    // MoveNext has already advanced when it returns true, so it must be called once per entry.
    // When it returns false, a dictionary falls through to the closing part of the collection
    // branch.
    if (top.isDictionary && top.walk->MoveNext()) {
      // One entry: an object of two members, Key and Value.
      const Object pair = top.walk->Current();
      WriteFrame& entry = frames_.emplace_back();
      entry.isEntry = true;
      entry.builder.emplace(top.itemName, top.itemNs);
      // Begins the one class of the entry before any member is added. Key and Value then belong to
      // the Arrays namespace, whatever the types of their contents.
      entry.builder->BeginClass(top.itemNs);
      entry.keyType = top.keyType;
      entry.valueType = top.valueType;
      entry.entry[0] = top.first->GetValue(pair);
      entry.entry[1] = top.second->GetValue(pair);
      return;
    }
    if (top.isEntry && top.memberIndex < 2) {
      // Advanced before Begin, which may push a frame for a nested value. The next call for this
      // entry then continues with the other half.
      const std::size_t index = top.memberIndex++;
      // Set before Begin because a simple value is delivered within that call and is filed under
      // this name.
      top.pendingMember = index == 0 ? "Key" : "Value";
      return Begin(top.pendingMember, ArraysNs(), top.entry[index], index == 0 ? *top.keyType : *top.valueType, true);
    }
    if (top.isCollection) {
      if (!top.isDictionary && top.walk->MoveNext()) {
        return Begin(top.itemName, top.itemNs, top.walk->Current(), *top.itemType, false);
      }
      // The element takes its parts from the frame before the frame is destroyed, and is delivered
      // after that, so that Deliver finds the parent on top.
      DataContractElement done =
          DataContractElement::WithChildren(std::move(top.localName), std::move(top.ns), std::move(top.items));
      frames_.pop_back();
      return Deliver(std::move(done));
    }
    // A loop rather than one class per call, so classes without members are passed over until a
    // member turns up or the list ends.
    while (top.classes != nullptr && top.classIndex < top.classes->size()) {
      if (!top.membersLoaded) {
        const Type& contractClass = *(*top.classes)[top.classIndex];
        // Done once for each class, including one that declares no members. The builder has to
        // know the class before the elements that belong to it arrive.
        top.builder->BeginClass(ContractNamespace(contractClass));
        top.members = &OwnDataMembers(contractClass);
        top.memberIndex = 0;
        top.membersLoaded = true;
      }
      if (top.memberIndex < top.members->size()) {
        const DataMember& member = (*top.members)[top.memberIndex++];
        top.pendingMember = member.name;
        // The member's element starts with an empty namespace; the builder was told the class's
        // namespace by BeginClass. The property's declared type goes along so that Begin can tell
        // whether an i:type is due.
        return Begin(member.name, "", member.property->GetValue(top.value), member.property->PropertyType(), true);
      }
      ++top.classIndex;
      top.membersLoaded = false;
    }
    // Building uses the builder up. This point is also reached by a dictionary entry, whose
    // element then joins the dictionary's items.
    DataContractElement done = std::move(*top.builder).Build();
    if (top.xsiType) done.SetXsiType(std::move(top.xsiType));
    frames_.pop_back();
    Deliver(std::move(done));
  }

  // Hands a finished element to the frame that asked for it.
  void Deliver(DataContractElement element) {
    // No open frame means that the root itself is finished. Otherwise the parent's kind decides: a
    // collection or dictionary gathers the elements in order, and an object or entry adds them
    // under pendingMember.
    if (frames_.empty()) {
      result_.emplace(std::move(element));
    } else if (WriteFrame& parent = frames_.back(); parent.isCollection) {
      parent.items.push_back(std::move(element));
    } else {
      parent.builder->AddElement(parent.pendingMember, std::move(element));
    }
  }

  std::deque<WriteFrame> frames_;
  std::optional<DataContractElement> result_;
};

DataContractElement WriteValueElement(std::string localName, std::string ns, const Object& value,
                                      const Type& declared) {
  // A new writer for each call, so a call made while another is running shares no frames with it.
  return TreeWriter().Write(std::move(localName), std::move(ns), value, declared);
}

// The type an i:type names: the registered type whose contract has that name.
const Type& ResolveXsiType(const XmlQualifiedName& name, const Type& declared) {
  const std::string_view base = DataContractNames::DefaultNamespaceBase;
  const Type* found = nullptr;
  // A type can be found from its contract name only through the default namespace: the base plus
  // "Shop" with the name "Dog" leads to "Shop.Dog". A contract with a namespace of its own leaves
  // `found` null and is refused below.
  if (name.Namespace().starts_with(base)) {
    const std::string clrNamespace = name.Namespace().substr(base.size());
    found = Type::GetType(clrNamespace.empty() ? name.Name() : clrNamespace + "." + name.Name());
  }
  // Limits what an element can ask for to types that the declared one can hold.
  if (found == nullptr || !(found == &declared || found->IsSubclassOf(declared))) {
    throw SerializationException("The element's i:type '" + name.ToString() + "' names no known subclass of '" +
                                 declared.FullName() + "'.");
  }
  // The search went by type name, but a contract may carry another name. If Shop.Dog is marked
  // with the name "Hound", an i:type of "Dog" finds the type, yet its contract name differs and it
  // is refused.
  if (!(DataContractSerializer::GetContractName(*found) == name)) {
    throw SerializationException("The element's i:type '" + name.ToString() + "' is not the contract of '" +
                                 found->FullName() + "'.");
  }
  return *found;
}

Object ReadException(const DataContractElement& element, const Type& type) {
  // The type needs a constructor taking the message; a missing message is passed as empty text.
  // Besides the message the help link is restored, while the stack trace in the element is not put
  // into the new exception.
  const ExceptionDataContract contract = ExceptionDataContract::FromElement(element);
  Object made = Activator::CreateInstance(type, {contract.Message().value_or(std::string())});
  made.Share<Exception>()->SetHelpLink(contract.HelpURL());
  return made;
}

// One object or collection being read.
struct ReadFrame {
  // Points into the caller's element tree, which has to stay alive and unchanged until reading
  // ends. Elements are not copied into frames.
  const DataContractElement* element = nullptr;
  bool isCollection = false;
  // Object: the object made, its contract classes and the member it is at.
  Object graph;
  // Points into the type's ContractPlan, as classNs, members and pendingMember do, so a frame owns
  // none of them.
  const std::vector<const Type*>* classes = nullptr;
  std::size_t classIndex = 0;
  const std::string* classNs = nullptr;
  const std::vector<DataMember>* members = nullptr;
  std::size_t memberIndex = 0;
  bool membersLoaded = false;
  // The member whose value is being read, and the class declaring it.
  const DataMember* pendingMember = nullptr;
  // Kept for messages that name the class declaring the member, which may be a base of the
  // object's type.
  const Type* pendingClass = nullptr;
  // Dictionary: its key and value types; whether the next element read is
  // an entry's value (its key is read first, into items).
  bool isDictionary = false;
  const Type* keyType = nullptr;
  const Type* valueType = nullptr;
  bool valueNext = false;
  // Collection: its type, the items read so far and the next child.
  const Type* collectionType = nullptr;
  std::string itemName;
  std::string itemNs;
  // For a dictionary, keys and values alternate: key 0, value 0, key 1, value 1. They are
  // separated when the map is built.
  std::vector<Object> items;
  // In a plain collection this has moved past an item by the time the item is read. In a
  // dictionary it moves when the entry's value is read, since both halves come from the same
  // child.
  std::size_t childIndex = 0;
  // The positions of the element's children by local name, made on the
  // first member look-up of an element with many children.
  std::unordered_map<std::string_view, std::vector<std::size_t>> childrenByName;
  bool childrenIndexed = false;
};

// The first child of the frame's element named (localName, ns), as
// DataContractElement::FindChild finds it. An element with many children is
// indexed once, so that a contract with many members reads in linear time.
const DataContractElement* FindMemberChild(ReadFrame& frame, std::string_view localName, std::string_view ns) {
  // Up to this many children a plain scan is used and no index is built. Beyond it, scanning would
  // cost members times children: 200 of each means up to 40,000 comparisons, against one pass over
  // the children for the index.
  constexpr std::size_t kScanned = 16;
  const std::vector<DataContractElement>& children = frame.element->Children();
  if (children.size() <= kScanned) return frame.element->FindChild(localName, ns);
  if (!frame.childrenIndexed) {
    frame.childrenByName.reserve(children.size());
    // Positions are added in rising order, so the first with a fitting namespace is the one a scan
    // from the front would meet. The keys are views of the children's names, which must stay
    // unchanged.
    for (std::size_t i = 0; i < children.size(); ++i) frame.childrenByName[children[i].LocalName()].push_back(i);
    frame.childrenIndexed = true;
  }
  const auto found = frame.childrenByName.find(localName);
  if (found == frame.childrenByName.end()) return nullptr;
  // Children can share a local name and differ in namespace, as when a base and a subclass in
  // different namespaces both declare "Name".
  for (const std::size_t i : found->second) {
    if (children[i].Namespace() == ns) return &children[i];
  }
  return nullptr;
}

// The counterpart of TreeWriter: values finished by one frame are stored in the frame below it.
// After a failure the frames are left as they are, and Path reads from them where reading had got
// to.
class TreeReader {
 public:
  // One value of declared type `declared` from `element`, whatever its name.
  // A failure inside the graph names the member it was reading, which the
  // bare message (a value that does not parse, a setter refusing) does not.
  Object Read(const DataContractElement& element, const Type& declared) {
    try {
      Begin(element, declared);
      while (!frames_.empty()) Step();
    } catch (const SerializationException& error) {
      // With no frame open the failure concerns the root itself. Path needs a first frame, so the
      // error goes on unchanged. Exceptions of other types pass through without a path.
      if (frames_.empty()) throw;
      throw SerializationException(error.Message() + " (member " + Path() + ")");
    }
    return std::move(result_);
  }

 private:
  void Begin(const DataContractElement& element, const Type& declared) {
    // .NET sends null for every string it never set: a plain std::string
    // reads it as empty; std::optional<std::string> keeps it null.
    if (element.IsNil()) return Deliver(declared.IsString() ? Object(std::string()) : Object());
    // Unwrapped after the nil test on purpose: an optional string must still look different from a
    // plain one there, or its null would be read as empty text.
    const Type& type = Unwrapped(declared);
    if (type.IsString()) return Deliver(Object(element.ReadText()));
    Object value;
    if (type.IsPrimitive()) {
      // False here means a primitive type outside the list, as unreadable text has already thrown,
      // so what follows reports the type as unsupported.
      if (TryParseAny<VALDRA_DATA_CONTRACT_NUMBERS_>(type, element.ReadText(), value)) return Deliver(std::move(value));
      Unsupported("The value '" + element.LocalName() + "'", type);
    }
    if (IsSerializableEnum(type)) {
      return Deliver(ParseEnum(type, std::string(internal::XmlText::Trim(element.ReadText()))));
    }
    if (const internal::ValueContract* contract = internal::FindValueContract(type)) {
      return Deliver(contract->read(element.ReadText()));
    }
    if (DataContractSerializer::IsDictionary(type)) {
      // Text that is not empty cannot be entries and is refused. An element with empty text passes
      // and gives an empty map.
      if (element.Kind() == DataContractElement::ContentKind::Text && !element.Text().empty()) {
        throw SerializationException("The element '" + element.LocalName() + "' holds text where the entries of '" +
                                     type.FullName() + "' were expected.");
      }
      const DataContractSerializer::DictionaryTypes types = DataContractSerializer::GetDictionaryTypes(type);
      ReadFrame& frame = frames_.emplace_back();
      frame.element = &element;
      frame.isCollection = true;
      frame.isDictionary = true;
      frame.collectionType = &type;
      frame.keyType = types.KeyType;
      frame.valueType = types.ValueType;
      frame.itemName = types.ItemName.Name();
      frame.itemNs = ArraysNs();
      // Two places for each child, one for its key and one for its value: three entries reserve
      // six.
      frame.items.reserve(2 * element.Children().size());
      return;
    }
    // Objects take their own path because an i:type can replace the declared type.
    if (DataContractSerializer::IsDataContract(type) || IsExceptionType(type)) return BeginObject(element, type);
    // Asks IsSerializable and not just for a writable item type: closing the frame calls
    // makeSequence, which has to exist.
    if (IsCollection(type) && DataContractSerializer::IsSerializable(type)) {
      if (element.Kind() == DataContractElement::ContentKind::Text && !element.Text().empty()) {
        throw SerializationException("The element '" + element.LocalName() + "' holds text where the items of '" +
                                     type.FullName() + "' were expected.");
      }
      ReadFrame& frame = frames_.emplace_back();
      frame.element = &element;
      frame.isCollection = true;
      frame.collectionType = &type;
      const XmlQualifiedName itemName = DataContractSerializer::GetContractName(ItemType(type));
      frame.itemName = itemName.Name();
      frame.itemNs = DataContractSerializer::GetContractName(type).Namespace();
      frame.items.reserve(element.Children().size());
      return;
    }
    Unsupported("The value '" + element.LocalName() + "'", type);
  }

  void BeginObject(const DataContractElement& element, const Type& declared) {
    // From here on the type the element names is used, including for the choice between exception
    // and data contract. An i:type is thus settled before any object is made.
    const Type& type = element.XsiType() ? ResolveXsiType(*element.XsiType(), declared) : declared;
    if (IsExceptionType(type)) return Deliver(ReadException(element, type));
    if (!DataContractSerializer::IsDataContract(type)) Unsupported("An object", type);
    if (element.Kind() == DataContractElement::ContentKind::Text && !element.Text().empty()) {
      throw SerializationException("The element '" + element.LocalName() + "' holds text where an object of '" +
                                   type.FullName() + "' was expected.");
    }
    ReadFrame& frame = frames_.emplace_back();
    frame.element = &element;
    // The object exists before its members are read, and they are then set on it one by one.
    frame.graph = Activator::CreateInstance(type);
    frame.classes = &ContractClasses(type);
  }

  void Step() {
    ReadFrame& top = frames_.back();
    // An entry takes two calls, one for its key and one for its value. valueNext records which is
    // due, because reading a key may push a frame and finish many calls later.
    if (top.isDictionary && top.childIndex < top.element->Children().size()) {
      const DataContractElement& entry = top.element->Children()[top.childIndex];
      if (!top.valueNext) {
        // The entry's name is checked with its first half; the second call works on the same child
        // and does not check again.
        entry.ExpectName(top.itemName, top.itemNs);
        top.valueNext = true;
        return Begin(entry.GetChild("Key", ArraysNs()), *top.keyType);
      }
      top.valueNext = false;
      ++top.childIndex;
      return Begin(entry.GetChild("Value", ArraysNs()), *top.valueType);
    }
    if (top.isCollection) {
      const std::vector<DataContractElement>& children = top.element->Children();
      if (!top.isDictionary && top.childIndex < children.size()) {
        // Advanced before the check and the read, so that Path can take childIndex - 1 as the item
        // in hand: a failure in the second item shows "[1]".
        const DataContractElement& child = children[top.childIndex++];
        child.ExpectName(top.itemName, top.itemNs);
        // Passes the element type without unwrapping it, so a nil item of an optional type stays
        // null.
        return Begin(child, *top.collectionType->GetElementType());
      }
      Object made;
      try {
        if (top.isDictionary) {
          std::vector<Object> keys;
          std::vector<Object> values;
          // Splits the alternating list: with four items, i takes the values 0 and 2, giving keys
          // from 0 and 2 and values from 1 and 3.
          for (std::size_t i = 0; i + 1 < top.items.size(); i += 2) {
            keys.push_back(std::move(top.items[i]));
            values.push_back(std::move(top.items[i + 1]));
          }
          made = TypeOperationsOf(*top.collectionType).makeMap(keys, values);
        } else {
          made = TypeOperationsOf(*top.collectionType).makeSequence(top.items);
        }
      } catch (const SerializationException&) {
        // SerializationException derives from Exception, so without this handler the next one
        // would wrap a message that is already complete.
        throw;
      } catch (const Exception& refused) {
        throw SerializationException("The items of '" + top.element->LocalName() + "' do not fit '" +
                                     top.collectionType->FullName() + "': " + refused.Message());
      }
      // The frame goes only now because the message above still needs its element and type.
      frames_.pop_back();
      return Deliver(std::move(made));
    }
    while (top.classes != nullptr && top.classIndex < top.classes->size()) {
      if (!top.membersLoaded) {
        top.classNs = &ContractNamespace(*(*top.classes)[top.classIndex]);
        top.members = &OwnDataMembers(*(*top.classes)[top.classIndex]);
        top.memberIndex = 0;
        top.membersLoaded = true;
      }
      while (top.memberIndex < top.members->size()) {
        const DataMember& member = (*top.members)[top.memberIndex++];
        // Members are looked up by name and the namespace of the class declaring them, so their
        // order in the element does not matter and children that match no member are ignored.
        const DataContractElement* child = FindMemberChild(top, member.name, *top.classNs);
        // A member without an element is not set: the new object keeps the value it was created
        // with.
        if (child == nullptr) continue;
        // Both are set before Begin, which may call Deliver at once for a simple value. The member
        // lives in the plan, so its address outlasts this call.
        top.pendingMember = &member;
        top.pendingClass = (*top.classes)[top.classIndex];
        return Begin(*child, member.property->PropertyType());
      }
      ++top.classIndex;
      top.membersLoaded = false;
    }
    // The object is taken out of the frame before pop_back destroys it.
    Object done = std::move(top.graph);
    frames_.pop_back();
    Deliver(std::move(done));
  }

  void Deliver(Object value) {
    if (frames_.empty()) {
      result_ = std::move(value);
      return;
    }
    ReadFrame& parent = frames_.back();
    if (parent.isCollection) {
      parent.items.push_back(std::move(value));
      return;
    }
    // An object frame receives values only from the Begin call in Step, which has just set
    // pendingMember, so the pointer is not null.
    const DataMember& member = *parent.pendingMember;
    // Tested when a value arrives, not when the type is examined: a member without a setter can be
    // written, and causes no error in reading if the element lacks it.
    if (!member.property->CanWrite()) {
      throw SerializationException("The data member '" + member.name + "' of '" + parent.pendingClass->FullName() +
                                   "' has no setter to read it into.");
    }
    try {
      // A refusal by ArgumentException is given the member and class in its message; the outer
      // handler in Read then adds the full path.
      member.property->SetValue(parent.graph, value);
    } catch (const ArgumentException& refused) {
      throw SerializationException("The data member '" + member.name + "' of '" + parent.pendingClass->FullName() +
                                   "' cannot take the value read: " + refused.Message());
    }
  }

  // Path: the member being read, from the root element down
  // ("NotFoundFault.Lines[1].Name").
  std::string Path() const {
    // Runs from the root frame inwards. With Lines pending in the root, a collection frame whose
    // childIndex is 2 and Name pending in the item, it builds "NotFoundFault", then ".Lines",
    // "[1]" and ".Name".
    std::string path = frames_.front().element->LocalName();
    for (const ReadFrame& frame : frames_) {
      if (frame.isCollection) {
        if (frame.childIndex > 0) path += "[" + std::to_string(frame.childIndex - 1) + "]";
      } else if (frame.pendingMember != nullptr) {
        path += "." + frame.pendingMember->name;
      }
    }
    return path;
  }

  std::deque<ReadFrame> frames_;
  Object result_;
};

Object ReadValueElement(const DataContractElement& element, const Type& declared) {
  return TreeReader().Read(element, declared);
}

}  // namespace

bool DataContractSerializer::IsDataContract(const Type& type) {
  // IsDeclared is asked first, so a type without a declaration is not searched for attributes.
  return type.IsDeclared() && type.IsDefined(Type::Of<DataContractAttribute>());
}

bool DataContractSerializer::IsSerializable(const Type& type) {
  // Judges an optional by what it holds, then goes down through the element types: a vector of
  // vectors of int needs three rounds, ending at int. Members of a data contract are not examined,
  // so an unsupported member shows up when it is written or read.
  const Type& value = Unwrapped(type);
  if (PrimitiveContractName(value) != nullptr || IsSerializableEnum(value) || IsDataContract(value) ||
      IsExceptionType(value) || internal::FindValueContract(value) != nullptr) {
    return true;
  }
  // A map is decided here alone. One with an unsupported key or value must not go on to the
  // sequence test.
  if (IsMap(value)) return IsDictionary(value);
  // Read back into a std::vector only (BuildableSequence).
  const auto* operations = Platform::Reflection::internal::TypeAccess::Operations(value);
  return IsCollection(value) && operations != nullptr && operations->makeSequence != nullptr &&
         IsSerializable(*value.GetElementType());
}

std::vector<DataContractSerializer::DataMember> DataContractSerializer::GetDataMembers(const Type& type) {
  if (!IsDataContract(type)) {
    throw SerializationException("Type '" + type.FullName() +
                                 "' is not a data contract: declare it with DataContractAttribute.");
  }
  std::vector<DataMember> members;
  // Covers the members the class declares itself; those of its bases are reached by following
  // GetBaseContract.
  for (const auto& member : OwnDataMembers(type)) members.push_back({member.name, &member.property->PropertyType()});
  // Compares the characters' codes, so capitals come before small letters: "Zone" sorts ahead of
  // "age".
  std::sort(members.begin(), members.end(),
            [](const DataMember& left, const DataMember& right) { return left.Name < right.Name; });
  return members;
}

const Type* DataContractSerializer::GetBaseContract(const Type& type) {
  // Skips bases that are no data contracts, so the result can be a more distant ancestor than the
  // direct base.
  for (const Type* base = type.BaseType(); base != nullptr; base = base->BaseType()) {
    if (IsDataContract(*base)) return base;
  }
  return nullptr;
}

bool DataContractSerializer::IsExceptionContract(const Type& type) { return IsExceptionType(type); }

bool DataContractSerializer::IsDictionary(const Type& type) {
  if (!IsMap(type)) return false;
  const auto arguments = type.GetElementType()->GetGenericArguments();
  // Both halves must be serializable, and either may itself be a dictionary, in which case the
  // question is asked again for its key and value.
  return IsSerializable(*arguments[0]) && IsSerializable(*arguments[1]);
}

DataContractSerializer::DictionaryTypes DataContractSerializer::GetDictionaryTypes(const Type& type) {
  if (!IsDictionary(type)) {
    throw SerializationException("Type '" + type.FullName() +
                                 "' is no dictionary: a std::map or std::unordered_map of serializable keys and "
                                 "values.");
  }
  const auto arguments = type.GetElementType()->GetGenericArguments();
  const Type& key = *arguments[0];
  const Type& value = *arguments[1];
  // Works in turn with GetContractName for nested maps. A map from string to int has items named
  // "KeyValueOfstringint" and is itself "ArrayOfKeyValueOfstringint" in the Arrays namespace. Used
  // as the value of another map, that namespace makes ForGenericType add a digest to the outer
  // name.
  std::string item = DataContractNames::ForGenericType("KeyValueOf", {GetContractName(key), GetContractName(value)});
  return {&key, &value, XmlQualifiedName(std::move(item), ArraysNs())};
}

XmlQualifiedName DataContractSerializer::GetContractName(const Type& type) {
  // Comes before the attribute look-ups, so an exception is named after its full type name even if
  // it is marked with another one.
  if (IsExceptionType(type)) return DataContractNames::ForTypeFullName(type.FullName());
  if (const char* primitive = PrimitiveContractName(type)) {
    return XmlQualifiedName(primitive, std::string(DataContractNames::XmlSchemaNamespace));
  }
  // An optional has no name of its own: std::optional<int> is "int" just as int is, and absence is
  // shown by nil.
  if (type.IsNullable() && type.GetElementType() != nullptr) return GetContractName(*type.GetElementType());
  if (const internal::ValueContract* contract = internal::FindValueContract(type)) {
    return XmlQualifiedName(std::string(contract->name), std::string(contract->ns));
  }
  if (IsDictionary(type)) return XmlQualifiedName("ArrayOf" + GetDictionaryTypes(type).ItemName.Name(), ArraysNs());
  if (IsCollection(type)) {
    // As .NET names collections: ArrayOf and the item's name, in the item's
    // namespace, except that XML Schema and serializer types are in Arrays.
    const XmlQualifiedName item = GetContractName(ItemType(type));
    // A vector of int becomes "ArrayOfint" in Arrays, and a vector of Line "ArrayOfLine" in Line's
    // namespace. For a vector of vectors of int the item is already in Arrays, so its namespace is
    // simply taken over.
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
    // An enum needs declared members but no mark; without one it goes by its type name and the
    // default namespace.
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
  // The runtime type serves as the declared type too, so the root gets no i:type.
  return WriteValueElement(rootName.Name(), rootName.Namespace(), graph, type);
}

DataContractElement DataContractSerializer::WriteObject(const Object& graph, const Type& declaredType) {
  // Worked out before the null test because a nil element needs the name as well. A declared type
  // without a contract name therefore throws even for a null graph.
  const XmlQualifiedName rootName = GetContractName(declaredType);
  if (graph.IsNull()) return DataContractElement::Nil(rootName.Name(), rootName.Namespace());
  // Numbers, text, enums and collections have no subclasses to check, so they go straight to the
  // writer.
  if (!IsDataContract(declaredType) && !IsExceptionType(declaredType)) {
    return WriteValueElement(rootName.Name(), rootName.Namespace(), graph, declaredType);
  }
  const Type& type = graph.GetType();
  // Checked here because the writer would write an unrelated object under the declared name
  // without an i:type, and a reader could not tell.
  if (&type != &declaredType && !type.IsSubclassOf(declaredType)) {
    throw ArgumentException("The object of type '" + type.FullName() + "' is not a '" + declaredType.FullName() + "'.",
                            "graph");
  }
  return WriteValueElement(rootName.Name(), rootName.Namespace(), graph, declaredType);
}

DataContractElement DataContractSerializer::WriteValue(std::string localName, std::string ns, const Object& value,
                                                       const Type& declaredType) {
  // The caller chooses the element name and nothing checks it against a contract, as members and
  // operation parameters are named by their owner.
  return WriteValueElement(std::move(localName), std::move(ns), value, declaredType);
}

Object DataContractSerializer::ReadValue(const DataContractElement& element, const Type& declaredType) {
  // The element's name is not looked at; a caller that cares about it has to check it first.
  return ReadValueElement(element, declaredType);
}

Object DataContractSerializer::ReadObject(const DataContractElement& element, const Type& type) {
  const XmlQualifiedName rootName = GetContractName(type);
  // Expects the name of the requested type even if the object is a subclass, since that is told by
  // i:type and not by the element's name.
  element.ExpectName(rootName.Name(), rootName.Namespace());
  return ReadValueElement(element, type);
}

void DataContractSerializer::ThrowNullRoot(const Type& type) {
  // A nil root reads as a null Object for types other than plain text, which leaves nothing to
  // convert to a typed result.
  throw SerializationException("The element of '" + type.FullName() + "' is nil; there is no object to return.");
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization

// The serializer's own error, declared beside its main user.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::Serialization::SerializationException,
            (Valdra::Common::Toolkit::Platform::Exception))
