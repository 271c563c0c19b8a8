/*
 * Checks run-time type descriptors against a small set of sample classes. The samples are declared
 * through macros and TypeDeclaration at namespace scope; the tests then look up their descriptors
 * and read names, flags, bases, members and attributes, or use them to get, set, invoke and
 * construct. Descriptors are mostly compared by address, because a type is expected to have a
 * single Type object however it is reached. Declarations are shared by the whole program and
 * outlive the test that makes them, so tests that declare something in their own body use types
 * made for that purpose.
 */
#include "valdra/platform/reflection/Type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/FormatException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/OverflowException.h"
#include "valdra/platform/reflection/Activator.h"
#include "valdra/platform/reflection/TypeDeclaration.h"

// A small shop, declared the way an application declares its types.
namespace Shop {

using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::Reflection::Type;

struct NotFoundError : Exception {
  using Exception::Exception;
};
// Has no declaration on purpose: the tests use it to show that an undeclared class still has a
// descriptor and a full name.
struct OtherError : Exception {
  using Exception::Exception;
};
struct SpecialNotFoundError : NotFoundError {
  using NotFoundError::NotFoundError;
};

// Attributes are plain objects.
struct FaultContractAttribute {
  // Only a reference is kept, so the descriptor must outlive the attribute. That holds for what
  // Type::Of returns, and it lets the tests compare attribute contents by address.
  explicit FaultContractAttribute(const Type& detailType) : DetailType(detailType) {}
  const Type& DetailType;
};
struct ExceptionTypeAttribute {
  explicit ExceptionTypeAttribute(const Type& exType) : ExType(exType) {}
  const Type& ExType;
};
struct DescriptionAttribute {
  std::string Text;
};

// Copies the message out of the exception and keeps no link to it, so a fault stays usable after
// the exception is gone.
struct FaultBase {
  explicit FaultBase(const Exception& error) : Message(error.Message()) {}
  virtual ~FaultBase() = default;
  std::string Message;
};
struct NotFoundFault : FaultBase {
  using FaultBase::FaultBase;
};
// Carries no attributes of its own, unlike its base, which is what shows that type attributes are
// not inherited.
struct DerivedNotFoundFault : NotFoundFault {
  using NotFoundFault::NotFoundFault;
};

class IAuditable {
 public:
  virtual ~IAuditable() = default;
  virtual std::string Audit() const = 0;
};
class IShopService : public IAuditable {
 public:
  virtual int Get(int id) = 0;
  virtual int Get(const std::string& name) = 0;
  virtual void Put(int id) = 0;
};
// Repeats the signature Get(int) of IShopService without being related to it, so an implementation
// can receive the same method from two sides.
class IOtherService {
 public:
  virtual ~IOtherService() = default;
  virtual int Get(int id) = 0;
};
class ServiceBase : public IOtherService {
 public:
  // The offset marks which override ran: for 21 this gives 1021, while ShopService gives 42.
  int Get(int id) override { return id + 1000; }
};
class ShopService : public ServiceBase, public IShopService {
 public:
  // One override replaces Get(int) from both ServiceBase and IShopService, so a call through
  // either base ends here.
  int Get(int id) override { return id * 2; }
  int Get(const std::string& name) override { return static_cast<int>(name.size()); }
  void Put(int id) override { last = id; }
  std::string Audit() const override { return "audited"; }
  // Put returns nothing, so this field is how a test sees that the call reached this very object.
  int last = 0;
};

struct Address {
  std::string Street;
  int Number = 0;
};

// Offers one member for each kind of getter the descriptors support: a data member, a getter with
// a setter, a computed value, a static function, an indexed getter, one that throws, a shared
// pointer and an optional.
class Order {
 public:
  // The declaration of Order does not list this constructor, yet Activator::CreateInstance without
  // arguments relies on it.
  Order() = default;
  Order(int id, std::string customer) : Id(id), customer_(std::move(customer)) {}
  int Id = 0;
  const std::string& Customer() const { return customer_; }
  void SetCustomer(std::string customer) { customer_ = std::move(customer); }
  std::string Upper() const { return "ORDER-" + std::to_string(Id); }
  static int Version() { return 3; }
  int Line(int index) const { return index * 10; }
  int Failing() const { throw std::runtime_error("getter failed"); }
  std::shared_ptr<Address> ShipTo;
  std::optional<int> Discount;

 private:
  std::string customer_;
};

// Declared nowhere below: an enum gets its full descriptor, and counts as declared, without any
// help.
enum class Color { Red = 1, Green = 2 };

// Describes itself through a static DeclareType, so each instance is declared without a macro of
// its own. T must be default constructible and copyable for the members to compile.
template <class T>
struct Box {
  Box() = default;
  explicit Box(const T& value) : Value(value) {}
  T Value{};
  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<Box>& type) {
    // The word "template" is required because the type of the left side depends on T; without it
    // the compiler would read the "<" as a comparison.
    type.Property("Value", &Box::Value).template Constructor<const T&>();
  }
};

}  // namespace Shop

// The parentheses hold the base types, and any names after them become properties. These
// exceptions list no constructor, yet the Activator test builds one from a message string.
VALDRA_TYPE(Shop::NotFoundError, (Valdra::Common::Toolkit::Platform::Exception))
VALDRA_TYPE(Shop::SpecialNotFoundError, (Shop::NotFoundError))
VALDRA_TYPE(Shop::FaultBase, (), Message)
VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  using Valdra::Common::Toolkit::Platform::Exception;
  // The two attributes are of different types, so reading one kind must skip the other. The
  // constructor takes the exception by its base class, which lets any declared exception be the
  // source of a fault.
  type.Bases<Shop::FaultBase>()
      .Attribute(
          Shop::ExceptionTypeAttribute(Valdra::Common::Toolkit::Platform::Reflection::Type::Of<Shop::NotFoundError>()))
      .Attribute(Shop::DescriptionAttribute{"missing"})
      .Constructor<const Exception&>();
}
// Only the base and the constructor are given; the attributes of NotFoundFault are not repeated,
// and the tests expect none to show up here.
VALDRA_TYPE_DECLARATION(Shop::DerivedNotFoundFault, type) {
  type.Bases<Shop::NotFoundFault>().Constructor<const Valdra::Common::Toolkit::Platform::Exception&>();
}
VALDRA_INTERFACE(Shop::IAuditable, ())
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  using Valdra::Common::Toolkit::Platform::Reflection::Type;
  // Get is overloaded, so its signature must be spelled out to select one of the two member
  // pointers; Put has a single form and needs none. Attributes given after the pointer belong to
  // that overload alone. The order of these calls is the order in which GetMethods lists the
  // methods, and the tests index into it.
  type.Interface()
      .Bases<Shop::IAuditable>()
      .Method<int(int)>("Get", &Shop::IShopService::Get, Shop::FaultContractAttribute(Type::Of<Shop::NotFoundFault>()),
                        Shop::FaultContractAttribute(Type::Of<Shop::OtherError>()))
      .Method<int(const std::string&)>("Get", &Shop::IShopService::Get)
      .Method("Put", &Shop::IShopService::Put);
}
VALDRA_TYPE_DECLARATION(Shop::IOtherService, type) {
  // A name without a member pointer gives a method that can be listed and can carry attributes but
  // cannot be invoked.
  type.Interface().Method("Get", Shop::DescriptionAttribute{"metadata only"});
}
// The base class stands first and the interfaces follow; ServiceBase becomes the BaseType of
// ShopService, while IShopService is found among its interfaces.
VALDRA_TYPE(Shop::ServiceBase, (Shop::IOtherService))
VALDRA_TYPE(Shop::ShopService, (Shop::ServiceBase, Shop::IShopService))
VALDRA_TYPE(Shop::Address, (), Street, Number)
VALDRA_TYPE_DECLARATION(Shop::Order, type) {
  using Shop::Order;
  // The order here is the order the property tests expect. A getter may stand alone, which makes
  // the property read-only, or be followed by its setter. "Secret" has no getter from which a type
  // could be deduced, so the type is written out, and no member of Order stands behind it.
  type.Property("Id", &Order::Id)
      .Property("Customer", &Order::Customer, &Order::SetCustomer, Shop::DescriptionAttribute{"buyer"})
      .Property("Upper", &Order::Upper)
      .Property("Version", &Order::Version)
      .Property("Line", &Order::Line)
      .Property("Failing", &Order::Failing)
      .Property("ShipTo", &Order::ShipTo)
      .Property("Discount", &Order::Discount)
      .SetOnlyProperty<std::string>("Secret")
      .Constructor<int, std::string>();
}

namespace TypeTests {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Reflection;

// --- classification of the built-in descriptors --------------------------

struct FlagCase {
  const char* label;
  // A function instead of a reference, so the descriptor is looked up when the test runs and not
  // while the table of cases is being built. Lambdas without captures convert to it.
  const Type& (*type)();
  const char* fullName;
  // The cases fill these by position, so a reordering here would silently change the meaning of
  // each row, all of them being bool.
  bool isValueType, isPrimitive, isEnum, isString, isDateTime, isEnumerable, isGenericType;
};

// GoogleTest finds this operator by argument-dependent lookup and prints the label for a case
// instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const FlagCase& flagCase) { return out << flagCase.label; }

class BuiltInTypeTest : public testing::TestWithParam<FlagCase> {};

TEST_P(BuiltInTypeTest, NameAndFlags) {
  const FlagCase& expected = GetParam();
  const Type& type = expected.type();
  EXPECT_EQ(type.FullName(), expected.fullName);
  EXPECT_EQ(type.IsValueType(), expected.isValueType);
  EXPECT_EQ(type.IsPrimitive(), expected.isPrimitive);
  EXPECT_EQ(type.IsEnum(), expected.isEnum);
  EXPECT_EQ(type.IsString(), expected.isString);
  EXPECT_EQ(type.IsDateTime(), expected.isDateTime);
  EXPECT_EQ(type.IsEnumerable(), expected.isEnumerable);
  EXPECT_EQ(type.IsGenericType(), expected.isGenericType);
  EXPECT_TRUE(type.IsDeclared());
  // The way back by name must end at the same object, not at an equal copy.
  EXPECT_EQ(Type::GetType(expected.fullName), &type);
}

// Some rows differ from what C++ might suggest: a string is neither enumerable nor generic, a
// duration counts as a date-time just like a time point, and an optional is a generic value type
// that cannot be enumerated.
INSTANTIATE_TEST_SUITE_P(
    Types, BuiltInTypeTest,
    testing::Values(
        FlagCase{"int", []() -> const Type& { return Type::Of<int>(); }, "int", true, true, false, false, false, false, false},
        FlagCase{"bool", []() -> const Type& { return Type::Of<bool>(); }, "bool", true, true, false, false, false, false, false},
        FlagCase{"double", []() -> const Type& { return Type::Of<double>(); }, "double", true, true, false, false, false, false, false},
        FlagCase{"enum", []() -> const Type& { return Type::Of<Shop::Color>(); }, "Shop.Color", true, false, true, false, false, false, false},
        FlagCase{"string", []() -> const Type& { return Type::Of<std::string>(); }, "std.string", false, false, false, true, false, false, false},
        FlagCase{"time point", []() -> const Type& { return Type::Of<std::chrono::system_clock::time_point>(); },
                 "std.chrono.system_clock.time_point", true, false, false, false, true, false, false},
        FlagCase{"duration", []() -> const Type& { return Type::Of<std::chrono::milliseconds>(); }, "std.chrono.milliseconds",
                 true, false, false, false, true, false, false},
        FlagCase{"vector", []() -> const Type& { return Type::Of<std::vector<Shop::Order>>(); }, "std.vector<Shop.Order>",
                 false, false, false, false, false, true, true},
        FlagCase{"map", []() -> const Type& { return Type::Of<std::map<std::string, int>>(); }, "std.map<std.string, int>",
                 false, false, false, false, false, true, true},
        FlagCase{"optional", []() -> const Type& { return Type::Of<std::optional<int>>(); }, "std.optional<int>", true, false,
                 false, false, false, false, true}));

// References, const, smart pointers and any depth of raw pointer are stripped before the lookup,
// so these spellings share one descriptor. A const char* is treated as text and not as a pointer
// to char.
TEST(TypeTest, PointersAndQualifiersNameThePointee) {
  EXPECT_EQ(&Type::Of<const Shop::Order&>(), &Type::Of<Shop::Order>());
  EXPECT_EQ(&Type::Of<std::shared_ptr<Shop::Order>>(), &Type::Of<Shop::Order>());
  EXPECT_EQ(&Type::Of<std::unique_ptr<const Shop::Order>>(), &Type::Of<Shop::Order>());
  EXPECT_EQ(&Type::Of<Shop::Order**>(), &Type::Of<Shop::Order>());
  EXPECT_EQ(&Type::Of<const char*>(), &Type::Of<std::string>());
  // int and long are distinct types in C++ even on platforms where they have the same size.
  EXPECT_NE(&Type::Of<int>(), &Type::Of<long>());
}

TEST(TypeTest, ContainersKnowTheirElementsAndCount) {
  const Type& vector = Type::Of<std::vector<std::shared_ptr<Shop::Order>>>();
  // The full name keeps the shared_ptr that the element type leaves out, so two vectors that
  // differ only in how they hold their elements can be told apart by name.
  EXPECT_EQ(vector.FullName(), "std.vector<std.shared_ptr<Shop.Order>>");
  EXPECT_EQ(vector.GetElementType(), &Type::Of<Shop::Order>());
  ASSERT_EQ(vector.GetProperties().size(), 1U);
  EXPECT_EQ(vector.GetProperties()[0]->Name(), "Count");
  // The vector holds two null pointers; Count tells the number of slots, so it is 2 whatever they
  // contain.
  EXPECT_EQ(vector.GetProperties()[0]->GetValue(Object(std::vector<std::shared_ptr<Shop::Order>>(2))).As<std::size_t>(), 2U);

  const std::map<std::string, int> map{{"a", 1}, {"b", 2}};
  auto enumerator = Object(map).GetEnumerator();
  std::vector<std::string> seen;
  while (enumerator->MoveNext()) {
    const Object pair = enumerator->Current();
    const Type& pairType = pair.GetType();
    // Each element is a pair whose halves are read as properties, giving "a=1" and then "b=2". The
    // order is certain because std::map iterates by key.
    seen.push_back(pairType.GetProperty("first")->GetValue(pair).As<std::string>() + "=" +
                   pairType.GetProperty("second")->GetValue(pair).ToString());
  }
  EXPECT_THAT(seen, testing::ElementsAre("a=1", "b=2"));
  // Asking again after the end must stay false and not restart the walk.
  EXPECT_FALSE(enumerator->MoveNext());

  // Proxy elements are enumerated as the container's value type.
  const std::vector<bool> bits{true, false};
  // std::vector<bool> hands out proxy objects instead of references, so the element type has to
  // come from the container's value type.
  EXPECT_EQ(Type::Of<std::vector<bool>>().GetElementType(), &Type::Of<bool>());
  auto bitEnumerator = Object(bits).GetEnumerator();
  ASSERT_TRUE(bitEnumerator->MoveNext());
  EXPECT_TRUE(bitEnumerator->Current().As<bool>());
  ASSERT_TRUE(bitEnumerator->MoveNext());
  EXPECT_FALSE(bitEnumerator->Current().As<bool>());
}

TEST(TypeTest, AnEnumeratorKeepsASmallOwnedContainerAlive) {
  // A small trivially copyable container that an Object owns lives inside
  // the handle; the enumerator must go on working once that handle is gone.
  auto enumerator = Object(std::array<int, 3>{7, 8, 9}).GetEnumerator();
  std::vector<int> seen;
  while (enumerator->MoveNext()) seen.push_back(enumerator->Current().As<int>());
  EXPECT_THAT(seen, testing::ElementsAre(7, 8, 9));
}

// --- names and the run-time type of values --------------------------------

TEST(TypeTest, FullNameIsDottedAndSplitsIntoNamespaceAndName) {
  // The C++ "::" becomes a dot, and the last dot separates the namespace from the name: "Shop" and
  // "NotFoundError".
  const Type& type = Type::Of<Shop::NotFoundError>();
  EXPECT_EQ(type.FullName(), "Shop.NotFoundError");
  EXPECT_EQ(type.ToString(), "Shop.NotFoundError");
  EXPECT_EQ(type.Name(), "NotFoundError");
  EXPECT_EQ(type.Namespace(), "Shop");
  EXPECT_EQ(Type::Of<Exception>().FullName(), "Valdra.Common.Toolkit.Platform.Exception");
}

TEST(TypeTest, GetTypeOfAPolymorphicReferenceIsTheDynamicType) {
  const Shop::SpecialNotFoundError special("gone");
  const Exception& error = special;
  // The free function and the member GetType must agree: both look past the static type Exception
  // to the object behind the reference.
  EXPECT_EQ(&GetType(error), &Type::Of<Shop::SpecialNotFoundError>());
  EXPECT_EQ(&error.GetType(), &Type::Of<Shop::SpecialNotFoundError>());
  const std::shared_ptr<const Exception> pointer = std::make_shared<Shop::NotFoundError>("x");
  EXPECT_EQ(&GetType(pointer), &Type::Of<Shop::NotFoundError>());
  // A null pointer has no object whose type could be asked for, so this is an argument error and
  // not a fallback to the static type.
  EXPECT_THROW(GetType(std::shared_ptr<Exception>()), ArgumentNullException);
}

TEST(TypeTest, AnUndeclaredDynamicTypeStillHasItsName) {
  const Shop::OtherError other("other");
  const Type& type = GetType(static_cast<const Exception&>(other));
  EXPECT_EQ(type.FullName(), "Shop.OtherError");
  // Reaching the type through an object first and by its static name afterwards must not create
  // two descriptors.
  EXPECT_EQ(&type, &Type::Of<Shop::OtherError>());
}

TEST(TypeTest, PlatformExceptionsFormTheirHierarchy) {
  const Type& exception = Type::Of<Exception>();
  // Exception is the root of the declared hierarchy, so a walk along BaseType ends here with null.
  EXPECT_EQ(exception.BaseType(), nullptr);
  EXPECT_EQ(Type::Of<ArgumentNullException>().BaseType(), &Type::Of<ArgumentException>());
  EXPECT_EQ(Type::Of<ArgumentOutOfRangeException>().BaseType(), &Type::Of<ArgumentException>());
  EXPECT_EQ(Type::Of<ArgumentException>().BaseType(), &exception);
  EXPECT_EQ(Type::Of<FormatException>().BaseType(), &exception);
  EXPECT_EQ(Type::Of<OverflowException>().BaseType(), &exception);
  EXPECT_TRUE(Type::Of<ArgumentNullException>().IsSubclassOf(exception));
  EXPECT_FALSE(exception.IsSubclassOf(exception)) << "strict subclasses only";
  EXPECT_FALSE(exception.IsSubclassOf(Type::Of<ArgumentException>()));
  EXPECT_TRUE(exception.IsAssignableFrom(Type::Of<Shop::SpecialNotFoundError>()));
  EXPECT_EQ(Type::GetType("Valdra.Common.Toolkit.Platform.ArgumentNullException"), &Type::Of<ArgumentNullException>());

  std::vector<std::string> names;
  for (const PropertyInfo* property : exception.GetProperties()) names.push_back(property->Name());
  EXPECT_THAT(names, testing::ElementsAre("Message", "StackTrace", "HelpLink", "InnerException"));
  // A type's own properties come before the inherited ones, so ParamName precedes the four of
  // Exception.
  EXPECT_THAT(Type::Of<ArgumentException>().GetProperties()[0]->Name(), "ParamName");
}

// --- interfaces, methods and attributes -----------------------------------

TEST(TypeTest, GetInterfacesListsDirectAndInheritedInterfaces) {
  const Type& service = Type::Of<Shop::ShopService>();
  EXPECT_EQ(service.BaseType(), &Type::Of<Shop::ServiceBase>());
  // The expected order is the directly declared interface, then what that interface extends, then
  // what comes in through the base class.
  EXPECT_THAT(service.GetInterfaces(), testing::ElementsAre(&Type::Of<Shop::IShopService>(), &Type::Of<Shop::IAuditable>(),
                                                            &Type::Of<Shop::IOtherService>()));
  EXPECT_TRUE(Type::Of<Shop::IShopService>().IsInterface());
  EXPECT_FALSE(Type::Of<Shop::IShopService>().IsClass());
  EXPECT_TRUE(service.IsClass());
  // IAuditable is not a declared base of ShopService itself; the answer has to be found by way of
  // IShopService.
  EXPECT_TRUE(Type::Of<Shop::IAuditable>().IsAssignableFrom(service));
}

TEST(TypeTest, InterfaceMethodsKeepOverloadsAndTheirOwnAttributes) {
  const Type& contract = Type::Of<Shop::IShopService>();
  std::vector<std::string> names;
  for (const MethodInfo* method : contract.GetMethods()) names.push_back(method->Name());
  // The list keeps declaration order and both overloads, so index 0 is Get(int), index 1 is
  // Get(string) and index 2 is Put.
  EXPECT_THAT(names, testing::ElementsAre("Get", "Get", "Put")) << "an interface lists only its own methods";

  const auto faults = contract.GetMethods()[0]->GetCustomAttributes<Shop::FaultContractAttribute>();
  ASSERT_EQ(faults.size(), 2U);
  EXPECT_EQ(&faults[0]->DetailType, &Type::Of<Shop::NotFoundFault>());
  EXPECT_EQ(&faults[1]->DetailType, &Type::Of<Shop::OtherError>());
  // The second overload shares its name with the first but none of its attributes; keying them by
  // method name would fail here.
  EXPECT_TRUE(contract.GetMethods()[1]->GetCustomAttributes<Shop::FaultContractAttribute>().empty());
  EXPECT_EQ(contract.GetMethods()[0]->GetParameters()[0].ParameterType(), Type::Of<int>());
  // The parameter is declared as const std::string&, and its descriptor is that of the plain
  // string.
  EXPECT_EQ(contract.GetMethods()[1]->GetParameters()[0].ParameterType(), Type::Of<std::string>());
}

TEST(TypeTest, MethodsInvokeThroughTheInterfaceOnTheImplementation) {
  Shop::ShopService service;
  const Type& contract = Type::Of<Shop::IShopService>();
  // The method descriptor comes from the interface, but the virtual call lands in ShopService: 21
  // * 2 = 42. Object::Ref refers to the service without copying it, which is why Put can change it
  // below.
  EXPECT_EQ(contract.GetMethods()[0]->Invoke(Object::Ref(service), {21}).As<int>(), 42);
  EXPECT_EQ(contract.GetMethods()[1]->Invoke(Object::Ref(service), {std::string("four")}).As<int>(), 4);
  // A void method has no result and yields a null Object.
  EXPECT_TRUE(contract.GetMethods()[2]->Invoke(Object::Ref(service), {7}).IsNull());
  EXPECT_EQ(service.last, 7);
  // An argument of the wrong type is rejected before the call; a string is not converted to an
  // int.
  EXPECT_THROW(contract.GetMethods()[0]->Invoke(Object::Ref(service), {std::string("wrong")}), ArgumentException);
  const MethodInfo* metadataOnly = Type::Of<Shop::IOtherService>().GetMethods()[0];
  EXPECT_FALSE(metadataOnly->CanInvoke());
  // The target and the argument would both fit, so the error is about the method, which has no
  // function to call.
  EXPECT_THROW(metadataOnly->Invoke(Object::Ref(service), {1}), InvalidOperationException);
}

TEST(TypeTest, TypeAttributesAreReadByKindAndNotInherited) {
  const auto marks = Type::Of<Shop::NotFoundFault>().GetCustomAttributes<Shop::ExceptionTypeAttribute>();
  ASSERT_EQ(marks.size(), 1U);
  EXPECT_EQ(&marks[0]->ExType, &Type::Of<Shop::NotFoundError>());
  EXPECT_EQ(Type::Of<Shop::NotFoundFault>().GetCustomAttributes<Shop::DescriptionAttribute>()[0]->Text, "missing");
  EXPECT_TRUE(Type::Of<Shop::DerivedNotFoundFault>().GetCustomAttributes<Shop::ExceptionTypeAttribute>().empty());
  EXPECT_TRUE(Type::Of<Shop::NotFoundFault>().IsSubclassOf(Type::Of<Shop::FaultBase>()));
  // The same query with the kind given at run time instead of as a template argument must find the
  // same single attribute.
  EXPECT_EQ(Type::Of<Shop::NotFoundFault>().GetCustomAttributes(Type::Of<Shop::ExceptionTypeAttribute>()).size(), 1U);
}

// --- properties -----------------------------------------------------------

TEST(TypeTest, PropertiesDescribeTheirGetters) {
  const Type& order = Type::Of<Shop::Order>();
  std::vector<std::string> names;
  for (const PropertyInfo* property : order.GetProperties()) names.push_back(property->Name());
  EXPECT_THAT(names, testing::ElementsAre("Id", "Customer", "Upper", "Version", "Line", "Failing", "ShipTo", "Discount",
                                          "Secret"));

  EXPECT_EQ(order.GetProperty("Id")->PropertyType(), Type::Of<int>());
  // Static getters are marked as such because they are read without a target; the next check shows
  // the opposite case.
  EXPECT_FALSE(order.GetProperty("Id")->GetGetMethod()->IsStatic());
  EXPECT_TRUE(order.GetProperty("Version")->GetGetMethod()->IsStatic());
  // A getter with a parameter is still listed as a property, so code that reads all properties has
  // to check the parameter count first.
  EXPECT_EQ(order.GetProperty("Line")->GetGetMethod()->GetParameters().size(), 1U);
  EXPECT_EQ(order.GetProperty("Secret")->GetGetMethod(), nullptr);
  // The shared_ptr is dropped from the property type and recorded by IsReference instead. An
  // optional, by contrast, keeps its own nullable type.
  EXPECT_EQ(order.GetProperty("ShipTo")->PropertyType(), Type::Of<Shop::Address>());
  EXPECT_TRUE(order.GetProperty("ShipTo")->IsReference());
  EXPECT_FALSE(order.GetProperty("ShipTo")->IsValueTyped());
  EXPECT_TRUE(order.GetProperty("Discount")->PropertyType().IsNullable());
  EXPECT_EQ(order.GetProperty("Customer")->GetCustomAttributes<Shop::DescriptionAttribute>()[0]->Text, "buyer");
}

TEST(TypeTest, GetValueReadsEveryKindOfGetter) {
  Shop::Order order(7, "Ada");
  order.ShipTo = std::make_shared<Shop::Address>(Shop::Address{"Main", 1});
  const Type& type = Type::Of<Shop::Order>();
  const Object target = Object::Ref(order);
  EXPECT_EQ(type.GetProperty("Id")->GetValue(target).As<int>(), 7);
  EXPECT_EQ(&type.GetProperty("Customer")->GetValue(target).As<std::string>(), &order.Customer()) << "a view, no copy";
  EXPECT_EQ(type.GetProperty("Upper")->GetValue(target).As<std::string>(), "ORDER-7");
  // Version is static, so even a null target is accepted, unlike Id further down.
  EXPECT_EQ(type.GetProperty("Version")->GetValue(Object()).As<int>(), 3);
  const Object shipTo = type.GetProperty("ShipTo")->GetValue(target);
  EXPECT_TRUE(shipTo.IsReference());
  // The value is the address the shared_ptr holds, not the address of the pointer member inside
  // the order.
  EXPECT_EQ(shipTo.Address(), order.ShipTo.get());
  // An empty optional reads as a null Object and a filled one as the bare int, so a caller never
  // meets the optional itself.
  EXPECT_TRUE(type.GetProperty("Discount")->GetValue(target).IsNull());
  order.Discount = 5;
  EXPECT_EQ(type.GetProperty("Discount")->GetValue(target).As<int>(), 5);

  EXPECT_THROW(type.GetProperty("Failing")->GetValue(target), std::runtime_error) << "getter errors pass through";
  // Four misuses follow: an indexed getter without its index, a property without a getter, a null
  // target for an instance member, and a target of another class. Only the null target gives
  // ArgumentNullException.
  EXPECT_THROW(type.GetProperty("Line")->GetValue(target), ArgumentException);
  EXPECT_THROW(type.GetProperty("Secret")->GetValue(target), ArgumentException);
  EXPECT_THROW(type.GetProperty("Id")->GetValue(Object()), ArgumentNullException);
  EXPECT_THROW(type.GetProperty("Id")->GetValue(Object(std::string("no order"))), ArgumentException);
}

TEST(TypeTest, SetValueWritesDataMembersAndDeclaredSetters) {
  Shop::Order order;
  const Type& type = Type::Of<Shop::Order>();
  // The order is passed by reference, so the write goes to the local object. Id is assigned
  // directly, while Customer goes through its declared setter.
  type.GetProperty("Id")->SetValue(Object::Ref(order), 12);
  type.GetProperty("Customer")->SetValue(Object::Ref(order), std::string("Bo"));
  EXPECT_EQ(order.Id, 12);
  EXPECT_EQ(order.Customer(), "Bo");
  EXPECT_FALSE(type.GetProperty("Upper")->CanWrite());
  // The value has the right type, so the refusal comes from the missing setter; in the next line
  // it is the value that does not fit.
  EXPECT_THROW(type.GetProperty("Upper")->SetValue(Object::Ref(order), std::string("x")), ArgumentException);
  EXPECT_THROW(type.GetProperty("Id")->SetValue(Object::Ref(order), std::string("x")), ArgumentException);
}

TEST(TypeTest, AnUndeclaredClassReportsItselfInsteadOfLookingEmpty) {
  struct Undeclared {
    int x = 0;
  };
  // Merely asking for the descriptor is allowed; the error comes only when the members are read.
  const Type& type = Type::Of<Undeclared>();
  EXPECT_FALSE(type.IsDeclared());
  try {
    (void)type.GetProperties();
    // Reached only when nothing was thrown; without it a silent return would let the test pass.
    FAIL() << "expected InvalidOperationException";
  } catch (const InvalidOperationException& error) {
    EXPECT_THAT(error.Message(), testing::HasSubstr("Undeclared"));
    EXPECT_THAT(error.Message(), testing::HasSubstr("not been declared"));
  }
  EXPECT_THROW((void)type.GetInterfaces(), InvalidOperationException);
  EXPECT_THROW((void)type.GetMethods(), InvalidOperationException);
  // Unlike the member lists, BaseType does not throw for an undeclared class, so null here does
  // not prove that the class has no base.
  EXPECT_EQ(type.BaseType(), nullptr);
}

// --- construction ---------------------------------------------------------

TEST(ActivatorTest, BuildsADetailFromTheExceptionThroughItsDeclaredConstructor) {
  const Shop::NotFoundError error("order 7 not found");
  // The cast hands the error over as Exception, the parameter type of the declared constructor.
  const Object detail = Activator::CreateInstance(Type::Of<Shop::NotFoundFault>(), {static_cast<const Exception&>(error)});
  EXPECT_EQ(&detail.GetType(), &Type::Of<Shop::NotFoundFault>());
  EXPECT_TRUE(detail.OwnsObject());
  // Share gives a base-class pointer to the object that the handle owns.
  const std::shared_ptr<Shop::FaultBase> asBase = detail.Share<Shop::FaultBase>();
  EXPECT_EQ(asBase->Message, "order 7 not found");
  // A property descriptor of the base class also reads an object of a derived class.
  EXPECT_EQ(Type::Of<Shop::FaultBase>().GetProperty("Message")->GetValue(detail).As<std::string>(), "order 7 not found");
}

TEST(ActivatorTest, BuildsAnExceptionOfExactlyThatTypeFromAMessageWithoutStackTrace) {
  const Object made = Activator::CreateInstance(Type::Of<Shop::SpecialNotFoundError>(), {std::string("M")});
  EXPECT_EQ(&made.GetType(), &Type::Of<Shop::SpecialNotFoundError>());
  const Exception& error = made.As<Exception>();
  EXPECT_EQ(error.Message(), "M");
  // This exception was constructed but never thrown, so it has no stack trace.
  EXPECT_FALSE(error.StackTrace().has_value());
  EXPECT_EQ(&error.GetType(), &Type::Of<Shop::SpecialNotFoundError>());
}

TEST(ActivatorTest, ReportsAMissingConstructorWithTheArgumentTypes) {
  try {
    Activator::CreateInstance(Type::Of<Shop::NotFoundFault>(), {42});
    FAIL() << "expected MissingMethodException";
  } catch (const MissingMethodException& error) {
    EXPECT_THAT(error.Message(), testing::HasSubstr("Shop.NotFoundFault"));
    // The message lists the argument types that were tried, here a single int, so the failed call
    // can be identified from the text alone.
    EXPECT_THAT(error.Message(), testing::HasSubstr("(int)"));
  }
  // An interface has no constructor to find, so it fails in the same way as wrong arguments do.
  EXPECT_THROW(Activator::CreateInstance(Type::Of<Shop::IShopService>()), MissingMethodException);
  const Object order = Activator::CreateInstance(Type::Of<Shop::Order>(), {5, std::string("Cy")});
  EXPECT_EQ(order.As<Shop::Order>().Customer(), "Cy");
  EXPECT_EQ(Activator::CreateInstance(Type::Of<Shop::Order>()).As<Shop::Order>().Id, 0);
}

TEST(ActivatorTest, ConstructorErrorsPassThroughUnchanged) {
  struct Fragile {
    explicit Fragile(int) { throw std::logic_error("constructor failed"); }
  };
  Type::Of<Fragile>();
  // Fragile is local to this test, so a declaration at namespace scope could not name it. Type::Of
  // returns a const descriptor, and the cast is what allows the constructor to be added to it.
  TypeDeclaration<Fragile>(const_cast<Type&>(Type::Of<Fragile>())).Constructor<int>();
  // The logic_error must arrive as its own type, not wrapped in an exception of the Activator.
  EXPECT_THROW(Activator::CreateInstance(Type::Of<Fragile>(), {1}), std::logic_error);
}

// --- generic types --------------------------------------------------------

TEST(GenericTypeTest, MakeGenericTypeFindsTheInstanceNamedInTheProgram) {
  const Type& closed = Type::Of<Shop::Box<Shop::NotFoundFault*>>();  // registers the instance
  const Type& definition = Type::OfGenericDefinition<Shop::Box>();
  EXPECT_TRUE(definition.IsGenericTypeDefinition());
  EXPECT_EQ(definition.FullName(), "Shop.Box<>");
  EXPECT_TRUE(closed.IsGenericType());
  EXPECT_EQ(&closed.GetGenericTypeDefinition(), &definition);
  EXPECT_EQ(closed.FullName(), "Shop.Box<Shop.NotFoundFault*>");
  // The argument is NotFoundFault, although the instance was written with NotFoundFault*:
  // descriptors name the pointee, so both lead to the same one.
  EXPECT_EQ(&definition.MakeGenericType(Type::Of<Shop::NotFoundFault>()), &closed);
  // A template cannot be instantiated at run time. Box<Address> is not named in the program, so
  // there is nothing to find.
  EXPECT_THROW((void)definition.MakeGenericType(Type::Of<Shop::Address>()), ArgumentException);
  // Box with its argument filled in is no longer a definition and cannot be closed a second time.
  EXPECT_THROW((void)closed.MakeGenericType(Type::Of<int>()), InvalidOperationException);
}

TEST(GenericTypeTest, ASelfDescribedTemplateDeclaresEveryInstance) {
  const Type& boxOfString = Type::Of<Shop::Box<std::string>>();
  // No macro mentions this instance; its declaration comes from Box::DeclareType, which adds the
  // one property and the constructor used below.
  EXPECT_TRUE(boxOfString.IsDeclared());
  ASSERT_EQ(boxOfString.GetProperties().size(), 1U);
  const Object box = Activator::CreateInstance(boxOfString, {std::string("inside")});
  EXPECT_EQ(boxOfString.GetProperty("Value")->GetValue(box).As<std::string>(), "inside");
  EXPECT_FALSE(Type::Of<int>().IsGenericType());
  EXPECT_THROW((void)Type::Of<int>().GetGenericTypeDefinition(), InvalidOperationException);
}

// --- the caller's type ----------------------------------------------------

TEST(TypeTest, DeclaringTypeOfNamesTheClassOfTheCallingFunction) {
  const Type* caller = Type::DeclaringTypeOf(SourceLocation::Current());
  // The test body is a member of a gtest-generated class that is not declared.
  EXPECT_EQ(caller, nullptr);
}

}  // namespace TypeTests

namespace Shop {
// A declared class asking for its own type.
class Clerk {
 public:
  // A default argument is evaluated anew for each call, on behalf of the caller. Who and Ask both
  // belong to Clerk, so the expected answer is Clerk in either case.
  static const Valdra::Common::Toolkit::Platform::Reflection::Type* Who(
      Valdra::Common::Toolkit::Platform::SourceLocation where =
          Valdra::Common::Toolkit::Platform::SourceLocation::Current()) {
    return Valdra::Common::Toolkit::Platform::Reflection::Type::DeclaringTypeOf(where);
  }
  const Valdra::Common::Toolkit::Platform::Reflection::Type* Ask() const { return Who(); }
};
}  // namespace Shop
// Without this declaration the lookup would have no declared class to return, as in the test above
// that expects null.
VALDRA_TYPE(Shop::Clerk, ())

namespace TypeTests {
TEST(TypeTest, DeclaringTypeOfFindsADeclaredCaller) {
  const Shop::Clerk clerk;
  EXPECT_EQ(clerk.Ask(), &Valdra::Common::Toolkit::Platform::Reflection::Type::Of<Shop::Clerk>());
}

// --- member views after later declarations --------------------------------

namespace Views {

struct Base {
  int A = 0;
  // Left out of the first declaration of Base; the test adds it later to see the change reach
  // Derived.
  int B = 0;
};
struct Derived : Base {
  int Own = 0;
};
// The control type: nothing declared for Base may touch its list.
struct Unrelated {
  int X = 0;
};
// Many properties, one name twice: the name index must give the first.
struct Wide {
  int Value = 0;
  // Gives the second "P7" a different member from the first, so the two entries are not
  // interchangeable.
  int Other = 0;
  static void DeclareType(TypeDeclaration<Wide>& type) {
    // Adds P0 to P19 at indexes 0 to 19; the repeated "P7" then lands at index 20.
    for (int i = 0; i < 20; ++i) type.Property("P" + std::to_string(i), &Wide::Value);
    type.Property("P7", &Wide::Other);
  }
};

}  // namespace Views

// A declaration changes the member views of its type and of the types
// derived from it, and of no other type: their lists stay the very same
// objects, and a rebuild that finds the same members keeps its list too.
TEST(TypeTest, ALaterDeclarationChangesOnlyTheViewsOfItsTypeAndItsDerivedTypes) {
  using Views::Base;
  using Views::Derived;
  using Views::Unrelated;
  const auto declareBase = [](TypeDeclaration<Base>& type) { type.Property("A", &Base::A); };
  const auto declareDerived = [](TypeDeclaration<Derived>& type) { type.Bases<Base>().Property("Own", &Derived::Own); };
  const auto declareUnrelated = [](TypeDeclaration<Unrelated>& type) { type.Property("X", &Unrelated::X); };
  // File and line identify the place of a declaration, so each call here counts as a separate one.
  TypeDeclaration<Base>::Register(declareBase, __FILE__, __LINE__);
  TypeDeclaration<Derived>::Register(declareDerived, __FILE__, __LINE__);
  TypeDeclaration<Unrelated>::Register(declareUnrelated, __FILE__, __LINE__);
  const Type& base = Type::Of<Base>();
  const Type& derived = Type::Of<Derived>();
  const Type& unrelated = Type::Of<Unrelated>();
  // The address of the list is kept, not a copy, because the test is about whether the very same
  // list object survives.
  const std::vector<const PropertyInfo*>* unrelatedBefore = &unrelated.GetProperties();
  // Own plus the inherited A make two. B exists in the C++ struct but has not been declared yet,
  // so looking it up gives null.
  ASSERT_EQ(derived.GetProperties().size(), 2u);
  EXPECT_EQ(derived.GetProperty("B"), nullptr);

  // A second declaration of the base (another site) adds a property.
  const auto declareMore = [](TypeDeclaration<Base>& type) { type.Property("B", &Base::B); };
  // Comes from another line than the first declaration of Base, so it adds to that one and does
  // not replace it.
  TypeDeclaration<Base>::Register(declareMore, __FILE__, __LINE__);
  ASSERT_EQ(base.GetProperties().size(), 2u);
  // The list is now Own, A, B: the type's own property first, then those of the base in the order
  // they were declared.
  ASSERT_EQ(derived.GetProperties().size(), 3u);
  EXPECT_EQ(derived.GetProperties()[0]->Name(), "Own");
  EXPECT_EQ(derived.GetProperties()[2]->Name(), "B");
  ASSERT_NE(derived.GetProperty("B"), nullptr);
  // An inherited property still names the type that declared it, not the type it was looked up on.
  EXPECT_EQ(&derived.GetProperty("B")->DeclaringType(), &base);
  EXPECT_EQ(&unrelated.GetProperties(), unrelatedBefore);

  // A declaration that adds nothing the views show (an attribute of the
  // type) leaves even the changed type's list in place.
  const std::vector<const PropertyInfo*>* derivedBefore = &derived.GetProperties();
  const auto declareAttribute = [](TypeDeclaration<Base>& type) { type.Attribute(std::string("marked")); };
  TypeDeclaration<Base>::Register(declareAttribute, __FILE__, __LINE__);
  EXPECT_EQ(&derived.GetProperties(), derivedBefore);
  EXPECT_EQ(&unrelated.GetProperties(), unrelatedBefore);
}

TEST(TypeTest, GetPropertyOfATypeWithManyPropertiesFindsTheFirstOfTheName) {
  const Type& wide = Type::Of<Views::Wide>();
  // Twenty numbered properties plus the repeated "P7"; the duplicate stays in the list and is only
  // passed over by the lookup by name.
  ASSERT_EQ(wide.GetProperties().size(), 21u);
  for (int i = 0; i < 20; ++i) {
    const PropertyInfo* property = wide.GetProperty("P" + std::to_string(i));
    ASSERT_NE(property, nullptr) << i;
    // For i = 7 this demands the entry at index 7, so an index in which the later "P7" overwrote
    // the earlier one would fail.
    EXPECT_EQ(property, wide.GetProperties()[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(wide.GetProperty("P20"), nullptr);
  EXPECT_EQ(wide.GetProperty(""), nullptr);
  EXPECT_EQ(wide.GetProperty("p7"), nullptr);  // ordinal
}

}  // namespace TypeTests
