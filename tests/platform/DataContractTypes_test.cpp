// .NET's common value types in data contracts: DateTime as a system_clock
// time point, TimeSpan as a std::chrono duration, Guid, byte[] as a byte
// vector and Dictionary<K,V> as std::map / std::unordered_map: the texts
// and names .NET writes (taken from Mono's DataContractSerializer), the
// forms read, the ends of the ranges and the errors.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "valdra/platform/Guid.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractDeclaration.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/DataContractSerializer.h"
#include "valdra/platform/serialization/SerializationException.h"

namespace Plant {
// The virtual destructor makes the type polymorphic, which the dynamic_cast to Thermometer in the
// dictionary test depends on.
struct Sensor {
  virtual ~Sensor() = default;
  std::string Name;
};
struct Thermometer : Sensor {
  // The default is 1 and the dictionary test writes 0.5, so a Scale lost on the way would show up
  // as a wrong value.
  double Scale = 1;
};
// A contract with one member of each kind.
struct Reading {
  std::chrono::system_clock::time_point Taken;
  std::chrono::milliseconds Interval{0};
  Valdra::Common::Toolkit::Platform::Guid Id;
  std::vector<std::uint8_t> Raw;
  std::map<std::string, int> Counts;
  // The iteration order of an unordered_map is unspecified, so the tests compare this member as a
  // map and not by its XML text.
  std::unordered_map<int, std::vector<int>> Series;
  std::map<std::string, std::shared_ptr<Sensor>> Sensors;
  std::optional<std::chrono::seconds> Timeout;
};
// What .NET sends nil for: a null byte[] or Dictionary.
struct Blob {
  // The optional keeps null apart from empty: nullopt is nil, while an empty vector is written as
  // empty text.
  std::optional<std::vector<std::uint8_t>> Data;
  std::optional<std::map<std::string, int>> Index;
  // Without the optional there is no null state, so a nil element for this member has to be an
  // error.
  std::vector<std::uint8_t> Plain;
};
// A map of values the serializer has no form for.
struct Loose {
  // It has no VALDRA_DATA_CONTRACT below, which is what makes a map of it unserializable in
  // ContractNamesAreDotNets.
  int X = 0;
};
}  // namespace Plant

// The second argument lists the base contracts, () for none. The order of the members here doesn't
// decide the written order: Reading starts with Taken, but its XML starts with Counts.
VALDRA_DATA_CONTRACT(Plant::Sensor, (), Name)
VALDRA_DATA_CONTRACT(Plant::Thermometer, (Plant::Sensor), Scale)
VALDRA_DATA_CONTRACT(Plant::Reading, (), Taken, Interval, Id, Raw, Counts, Series, Sensors, Timeout)
VALDRA_DATA_CONTRACT(Plant::Blob, (), Data, Index, Plain)

namespace {

using namespace std::chrono;
using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using Reflection::Object;
using Reflection::Type;

const std::string PlantNs = DataContractNames::NamespaceForClrNamespace("Plant");
// Dictionary entries and their Key and Value stay in this namespace even when the element around
// them is a member in PlantNs.
const std::string ArraysNs(DataContractNames::ArraysNamespace);

// Writes the value under a throwaway element name and returns only its text. The declared type is
// the value's own T. It suits kinds whose form is plain text, not dictionaries or contracts, which
// have child elements.
template <class T>
std::string Write(const T& value) {
  return DataContractSerializer::WriteValue("V", "", Object::Ref(value), Type::Of<T>()).Text();
}

// The way back from Write: wraps the text in the same kind of element and reads it as T. A
// SerializationException from ReadValue passes through, which the EXPECT_THROW checks rely on.
template <class T>
T Read(const std::string& text) {
  // The template keyword is required because the type of the expression before As depends on T.
  return DataContractSerializer::ReadValue(DataContractElement::WithText("V", "", text), Type::Of<T>()).template As<T>();
}

// 2026-12-25T10:26:32 UTC.
constexpr sys_seconds Christmas = sys_days{year{2026} / December / 25} + 10h + 26min + 32s;

TEST(DataContractTypesTest, TimePointsAreWrittenInUtcToTheTick) {
  struct Case {
    system_clock::time_point value;
    const char* text;
  };
  // A tick is 100 ns. Rounding goes down, not towards zero, which matters before 1970: the 1969
  // case is -1 ns from the epoch and becomes tick -1, .9999999, where cutting towards zero would
  // give 1970-01-01T00:00:00Z. These values need a system_clock that counts nanoseconds, since a
  // time point doesn't convert implicitly to a coarser one.
  const Case cases[] = {
      {Christmas + 123456789ns, "2026-12-25T10:26:32.1234567Z"},  // the ninth digit goes, rounding down
      {Christmas + 500ms, "2026-12-25T10:26:32.5Z"},              // trailing zeros cut
      {Christmas, "2026-12-25T10:26:32Z"},
      {system_clock::time_point{}, "1970-01-01T00:00:00Z"},
      {sys_days{year{1969} / December / 31} + 23h + 59min + 59s + 999999999ns, "1969-12-31T23:59:59.9999999Z"},
      // nanoseconds reach 1677 to 2262 only: their ends stand for .NET's.
      {system_clock::time_point::min(), "0001-01-01T00:00:00Z"},
      {system_clock::time_point::max(), "9999-12-31T23:59:59.9999999Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(Write(c.value), c.text);

  // Microseconds in 64 bits do reach year 1, so this goes through the calendar and not through the
  // special case for time_point::min().
  EXPECT_EQ(Write(sys_time<microseconds>(sys_days{year{1} / January / 1})), "0001-01-01T00:00:00Z");
  EXPECT_EQ(Write(sys_seconds(Christmas)), "2026-12-25T10:26:32Z");
  // Outside DateTime's years 1 to 9999.
  EXPECT_THROW(Write(sys_seconds(sys_days{year{10000} / January / 1})), SerializationException);
  // One day before the first DateTime, as the check above is the first instant after the last one.
  EXPECT_THROW(Write(sys_time<microseconds>(sys_days{year{0} / December / 31})), SerializationException);
}

TEST(DataContractTypesTest, TimePointsAreReadInEveryKindDotNetWrites) {
  struct Case {
    const char* text;
    system_clock::time_point value;
  };
  // The offset is subtracted to get UTC: 12:26:32+02:00 gives 10:26:32, and 04:56:32-05:30 gives
  // 04:56:32 + 5:30 = 10:26:32. Reading is finer than writing: nine digits are kept here, but
  // Write stops at seven, so a value with a part below 100 ns doesn't survive a round trip.
  const Case cases[] = {
      {"2026-12-25T10:26:32.1234567Z", Christmas + 123456700ns},            // Utc
      {"2026-12-25T12:26:32.1234567+02:00", Christmas + 123456700ns},       // Local, converted
      {"2026-12-25T04:56:32-05:30", Christmas},
      {"2026-12-25T10:26:32", Christmas},                                   // Unspecified: taken as UTC
      {" 2026-12-25T10:26:32.123456789Z\n", Christmas + 123456789ns},       // nine digits kept, spaces dropped
      {"2026-12-25T10:26:32.12345678912Z", Christmas + 123456789ns},        // more ignored
      {"0001-01-01T00:00:00", system_clock::time_point::min()},             // default(DateTime)
      {"9999-12-31T23:59:59.9999999", system_clock::time_point::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(Read<system_clock::time_point>(c.text), c.value) << c.text;

  // A type that holds DateTime.MinValue reads it as it is.
  EXPECT_EQ(Read<sys_time<microseconds>>("0001-01-01T00:00:00"), sys_time<microseconds>(sys_days{year{1} / 1 / 1}));
  // Digits finer than the target are cut, not rounded: .1239 s is 123 ms, not 124.
  EXPECT_EQ(Read<sys_time<milliseconds>>("2026-12-25T10:26:32.1239Z"), Christmas + 123ms);

  // In order: no time, a space for the T, a day that doesn't exist, hour 24, a point without
  // digits, a one-digit offset hour, trailing text, empty text and year 0.
  for (const char* bad : {"2026-12-25", "2026-12-25 10:26:32Z", "2026-02-30T00:00:00Z", "2026-12-25T24:00:00Z",
                          "2026-12-25T10:26:32.Z", "2026-12-25T10:26:32+2:00", "2026-12-25T10:26:32Zjunk", "",
                          "0000-01-01T00:00:00Z"}) {
    EXPECT_THROW(Read<system_clock::time_point>(bad), SerializationException) << bad;
  }
  // Within DateTime, outside what nanoseconds hold.
  EXPECT_THROW(Read<system_clock::time_point>("1500-01-01T00:00:00Z"), SerializationException);
}

TEST(DataContractTypesTest, DurationsAreWrittenAndReadAsDotNetTimeSpans) {
  struct Case {
    nanoseconds value;
    const char* text;
  };
  // Zero parts are left out, except that a zero duration still needs PT0S. One sign in front
  // covers the whole value. Cutting to the tick goes towards zero, unlike for time points: -199 ns
  // is one tick, -PT0.0000001S, not two.
  const Case written[] = {
      {1h + 2min + 3s + 500ms, "PT1H2M3.5S"},
      {-(1h + 100ns), "-PT1H0.0000001S"},
      {nanoseconds(0), "PT0S"},
      {24h, "P1D"},
      {72h + 4h + 5min + 6s + 700ns, "P3DT4H5M6.0000007S"},
      {-90min, "-PT1H30M"},
      {nanoseconds(199), "PT0.0000001S"},  // to the tick, towards zero
      {nanoseconds(-199), "-PT0.0000001S"},
  };
  for (const Case& c : written) EXPECT_EQ(Write(c.value), c.text);
  // 25 hours split into a day and an hour, although the type itself counts only hours.
  EXPECT_EQ(Write(hours(-25)), "-P1DT1H");
  EXPECT_EQ(Write(milliseconds(1500)), "PT1.5S");
  // An hour is 36,000,000,000 ticks, so a 64-bit tick count ends near 256 million hours; the
  // conversion has to notice this and not wrap around.
  EXPECT_THROW(Write(hours::max()), SerializationException);  // beyond TimeSpan's ticks

  // The T decides what M means: P1M is a month of 30 days, PT1M a minute. The leading minus
  // applies to the sum, so -P1DT1S is -(24 h + 1 s).
  const Case read[] = {
      {1h + 2min + 3s + 500ms, "PT1H2M3.5S"},
      {-(24h + 1s), "-P1DT1S"},
      {hours(365 * 24), "P1Y"},  // a year of 365 days, a month of 30, as .NET counts
      {hours(30 * 24), "P1M"},
      {minutes(1), "PT1M"},
      {nanoseconds(123456789), "PT0.123456789S"},
      {nanoseconds(123456789), " PT0.12345678912S "},
      {nanoseconds(0), "PT0S"},
  };
  for (const Case& c : read) EXPECT_EQ(Read<nanoseconds>(c.text), c.value) << c.text;
  EXPECT_EQ(Read<seconds>("PT1.9S"), seconds(1));
  // The value is -25 h 59 min, cut towards zero to -25; rounding down would give -26.
  EXPECT_EQ(Read<hours>("-P1DT1H59M"), hours(-25));
  // The largest TimeSpan, 9223372036854775807 ticks. At ten ticks to the microsecond the last 7 is
  // dropped.
  EXPECT_EQ(Read<microseconds>("P10675199DT2H48M5.4775807S"), microseconds(922337203685477580));

  // Covers missing parts, a number without a unit, units on the wrong side of the T, a fraction on
  // minutes, units out of order, misplaced signs, a point without digits and a day count too large
  // for 64 bits.
  for (const char* bad : {"", "P", "PT", "1H", "PT1H2", "P1H", "PT1D", "P1DT", "PT1.5M", "P1D1Y", "PT-1S", "--PT1S",
                          "PT1.S", "P99999999999999999999D"}) {
    EXPECT_THROW(Read<nanoseconds>(bad), SerializationException) << bad;
  }
  // A million days is 8.64e17 ticks, which fits, but 8.64e19 ns, beyond the 9.22e18 that 64 bits
  // hold.
  EXPECT_THROW(Read<nanoseconds>("P1000000D"), SerializationException);  // a TimeSpan, not nanoseconds
}

TEST(DataContractTypesTest, GuidsAndBytesAreText) {
  const Guid id = Guid::Parse("60671eec-dcb6-49dd-a97f-489aba4577c3");
  EXPECT_EQ(Write(id), "60671eec-dcb6-49dd-a97f-489aba4577c3");
  // Braces and capitals are accepted on reading, while Write gives the bare lower-case form.
  EXPECT_EQ(Read<Guid>("{60671EEC-DCB6-49DD-A97F-489ABA4577C3}"), id);
  EXPECT_THROW(Read<Guid>("60671eec-dcb6-49dd-a97f-489aba4577c"), SerializationException);

  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* text;
  };
  // The bytes are chosen to reach both + and / of the alphabet and all three endings: no padding,
  // one = and two. No bytes give empty text, which reads back as an empty vector.
  const Case cases[] = {{{1, 2, 255}, "AQL/"}, {{}, ""}, {{0xFB}, "+w=="}, {{0xFB, 0xFF}, "+/8="},
                        {{0, 0, 0, 0}, "AAAAAA=="}};
  for (const Case& c : cases) {
    EXPECT_EQ(Write(c.bytes), c.text);
    EXPECT_EQ(Read<std::vector<std::uint8_t>>(c.text), c.bytes) << c.text;
  }
  // Line breaks anywhere, as long base64 texts carry them.
  EXPECT_EQ(Read<std::vector<std::uint8_t>>("AA\r\nAA AA=\n="), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // In order: padding missing, data after padding, a single character that holds only six bits, a
  // character outside the alphabet, and padding in front.
  for (const char* bad : {"AQL", "AQ=L", "A===", "AQL*", "=AQL"}) {
    EXPECT_THROW(Read<std::vector<std::uint8_t>>(bad), SerializationException) << bad;
  }
}

TEST(DataContractTypesTest, ContractNamesAreDotNets) {
  struct Case {
    // Only the address is kept, so Type::Of has to return a reference to an object that outlives
    // the initializer.
    const Type* type;
    const char* name;
    std::string ns;
  };
  const std::string xs(DataContractNames::XmlSchemaNamespace);
  const std::string ser(DataContractNames::SerializationNamespace);
  // The clock's precision doesn't affect the name, and map and unordered_map follow the same
  // pattern: ArrayOfKeyValueOf, then the key's name, then the value's. A byte vector is
  // base64Binary and not an array of its elements.
  const Case cases[] = {
      {&Type::Of<system_clock::time_point>(), "dateTime", xs},
      {&Type::Of<sys_seconds>(), "dateTime", xs},
      {&Type::Of<milliseconds>(), "duration", ser},
      {&Type::Of<Guid>(), "guid", ser},
      {&Type::Of<std::vector<std::uint8_t>>(), "base64Binary", xs},
      {&Type::Of<std::vector<Guid>>(), "ArrayOfguid", ArraysNs},
      {&Type::Of<std::map<std::string, int>>(), "ArrayOfKeyValueOfstringint", ArraysNs},
      {&Type::Of<std::unordered_map<std::string, Guid>>(), "ArrayOfKeyValueOfstringguid", ArraysNs},
      // Arguments outside the built-in namespaces add .NET's digest of them.
      {&Type::Of<std::map<std::string, std::shared_ptr<Plant::Sensor>>>(), "ArrayOfKeyValueOfstringSensor2786prIF",
       ArraysNs},
      {&Type::Of<std::unordered_map<int, std::vector<int>>>(), "ArrayOfKeyValueOfintArrayOfintty7Ep6D1", ArraysNs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataContractSerializer::GetContractName(*c.type), XmlQualifiedName(c.name, c.ns)) << c.type->FullName();
    EXPECT_TRUE(DataContractSerializer::IsSerializable(*c.type)) << c.type->FullName();
  }
  // A map is serializable only if its value type is, and Plant::Loose has no contract.
  EXPECT_FALSE(DataContractSerializer::IsSerializable(Type::Of<std::map<std::string, Plant::Loose>>()));
  EXPECT_FALSE(DataContractSerializer::IsSerializable(Type::Of<std::multimap<std::string, int>>()));
  // A steady_clock has no fixed relation to the calendar, so its time points have no dateTime.
  EXPECT_FALSE(DataContractSerializer::IsSerializable(Type::Of<steady_clock::time_point>()));
  EXPECT_THROW(DataContractSerializer::GetDictionaryTypes(Type::Of<std::vector<int>>()), SerializationException);
}

TEST(DataContractTypesTest, DictionariesAreWrittenAsDotNetDictionaries) {
  const std::map<std::string, int> counts{{"a", 1}, {"b & c", 2}};
  // The exact text can be compared because std::map iterates in key order.
  EXPECT_EQ(DataContractSerializer::WriteObject(Object::Ref(counts), Type::Of<std::map<std::string, int>>()).ToXml(),
            "<ArrayOfKeyValueOfstringint xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\" "
            "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<KeyValueOfstringint><Key>a</Key><Value>1</Value></KeyValueOfstringint>"
            "<KeyValueOfstringint><Key>b &amp; c</Key><Value>2</Value></KeyValueOfstringint>"
            "</ArrayOfKeyValueOfstringint>");

  // A value of a derived contract carries i:type; a null one is nil.
  auto thermometer = std::make_shared<Plant::Thermometer>();
  thermometer->Name = "t1";
  thermometer->Scale = 0.5;
  // "none" sorts before "t", so the nil entry is child 0 and the thermometer child 1.
  const std::map<std::string, std::shared_ptr<Plant::Sensor>> sensors{{"none", nullptr}, {"t", thermometer}};
  const DataContractElement tree = DataContractSerializer::WriteValue(
      "Sensors", PlantNs, Object::Ref(sensors), Type::Of<std::map<std::string, std::shared_ptr<Plant::Sensor>>>());
  // Fatal on purpose, since the lines below index the second child.
  ASSERT_EQ(tree.Children().size(), 2U);
  const DataContractElement& second = tree.Children()[1];
  EXPECT_EQ(second.Name(), XmlQualifiedName("KeyValueOfstringSensor2786prIF", ArraysNs));
  EXPECT_TRUE(tree.Children()[0].GetChild("Value", ArraysNs).IsNil());
  const DataContractElement& value = second.GetChild("Value", ArraysNs);
  ASSERT_TRUE(value.XsiType().has_value());
  EXPECT_EQ(*value.XsiType(), XmlQualifiedName("Thermometer", PlantNs));
  EXPECT_EQ(value.GetChild("Name", PlantNs).ReadText(), "t1");

  // Going through the XML text also tests that the i:type prefix is resolved again from its xmlns
  // declaration.
  const auto back = DataContractSerializer::ReadValue(DataContractElement::ReadFrom(tree.ToXml()),
                                                      Type::Of<std::map<std::string, std::shared_ptr<Plant::Sensor>>>())
                        .As<std::map<std::string, std::shared_ptr<Plant::Sensor>>>();
  ASSERT_EQ(back.size(), 2U);
  EXPECT_EQ(back.at("none"), nullptr);
  // The map declares Sensor, so only the i:type can make the reader build a Thermometer; a null
  // here means that it built the base.
  const auto* read = dynamic_cast<const Plant::Thermometer*>(back.at("t").get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, "t1");
  EXPECT_EQ(read->Scale, 0.5);
}

TEST(DataContractTypesTest, DictionaryEntriesThatDoNotFitAreRefused) {
  // Builds one entry; passing nullopt leaves the Value element out altogether, which is not the
  // same as nil.
  const auto entry = [](const char* key, std::optional<std::string> value) {
    std::vector<DataContractElement> members{DataContractElement::WithText("Key", ArraysNs, key)};
    if (value) members.push_back(DataContractElement::WithText("Value", ArraysNs, *value));
    return DataContractElement::WithChildren("KeyValueOfstringint", ArraysNs, std::move(members));
  };
  const Type& type = Type::Of<std::map<std::string, int>>();
  // The element is called Counts and not by the contract's name, and still reads: ReadValue leaves
  // the name to its caller, as Read does with V.
  const auto read = [&](std::vector<DataContractElement> entries) {
    return DataContractSerializer::ReadValue(DataContractElement::WithChildren("Counts", PlantNs, std::move(entries)),
                                             type);
  };
  const std::map<std::string, int> expected{{"a", 1}, {"b", 2}};
  // The extra parentheses keep the comma in the map's template arguments from splitting the
  // macro's arguments.
  EXPECT_EQ((read({entry("a", "1"), entry("b", "2")}).As<std::map<std::string, int>>()), expected);
  // Neither the first nor the last value wins.
  EXPECT_THROW(read({entry("a", "1"), entry("a", "2")}), SerializationException);  // a key twice
  EXPECT_THROW(read({entry("a", std::nullopt)}), SerializationException);         // no Value
  EXPECT_THROW(read({entry("a", "x")}), SerializationException);
  // The name belongs to a string-to-string dictionary, where this map expects KeyValueOfstringint,
  // and the entry has neither Key nor Value.
  EXPECT_THROW(read({DataContractElement::WithChildren("KeyValueOfstringstring", ArraysNs, {})}),
               SerializationException);
}

TEST(DataContractTypesTest, AContractWithEveryKindGoesThereAndBack) {
  Plant::Reading reading;
  // 12345 whole ticks, so writing cuts nothing off and the value read back can be compared for
  // equality.
  reading.Taken = Christmas + 1234500ns;
  reading.Interval = 1500ms;
  // Differs on each run, so it is compared with the original and not with a fixed text.
  reading.Id = Guid::NewGuid();
  reading.Raw = {0, 1, 2, 254, 255};
  reading.Counts = {{"x", -1}};
  // Key 4 has an empty vector: the entry must come back with an empty value, not disappear.
  reading.Series = {{3, {1, 2}}, {4, {}}};
  auto sensor = std::make_shared<Plant::Sensor>();
  sensor->Name = "s";
  reading.Sensors = {{"s", sensor}};
  reading.Timeout = 30s;

  const std::string xml = DataContractSerializer::WriteObject(Object::Ref(reading)).ToXml();
  const auto back = DataContractSerializer::ReadObject<Plant::Reading>(DataContractElement::ReadFrom(xml));
  EXPECT_EQ(back.Taken, reading.Taken);
  EXPECT_EQ(back.Interval, reading.Interval);
  EXPECT_EQ(back.Id, reading.Id);
  EXPECT_EQ(back.Raw, reading.Raw);
  EXPECT_EQ(back.Counts, reading.Counts);
  EXPECT_EQ(back.Series, reading.Series);
  // Checked first because at("s") below throws if the entry is missing.
  ASSERT_EQ(back.Sensors.size(), 1U);
  EXPECT_EQ(back.Sensors.at("s")->Name, "s");
  EXPECT_EQ(back.Timeout, reading.Timeout);

  // Members in ordinal order, as .NET writes them.
  const DataContractElement tree = DataContractElement::ReadFrom(xml);
  std::vector<std::string> names;
  for (const DataContractElement& member : tree.Children()) names.push_back(member.LocalName());
  EXPECT_EQ(names, (std::vector<std::string>{"Counts", "Id", "Interval", "Raw", "Sensors", "Series", "Taken",
                                              "Timeout"}));
  EXPECT_EQ(tree.GetChild("Interval", PlantNs).ReadText(), "PT1.5S");
  EXPECT_EQ(tree.GetChild("Raw", PlantNs).ReadText(), "AAEC/v8=");
}

TEST(DataContractTypesTest, NilBytesAndDictionariesNeedAnOptionalMember) {
  const auto blob = [](std::vector<DataContractElement> members) {
    return DataContractSerializer::ReadObject<Plant::Blob>(
        DataContractElement::WithChildren("Blob", PlantNs, std::move(members)));
  };
  // AQ== is the single byte 1, which shows that members after the nil ones are still read.
  const Plant::Blob read = blob({DataContractElement::Nil("Data", PlantNs), DataContractElement::Nil("Index", PlantNs),
                                 DataContractElement::WithText("Plain", PlantNs, "AQ==")});
  EXPECT_FALSE(read.Data.has_value());
  EXPECT_FALSE(read.Index.has_value());
  EXPECT_EQ(read.Plain, (std::vector<std::uint8_t>{1}));
  // Written back: nil again.
  const DataContractElement tree = DataContractSerializer::WriteObject(Object::Ref(read));
  EXPECT_TRUE(tree.GetChild("Data", PlantNs).IsNil());
  EXPECT_TRUE(tree.GetChild("Index", PlantNs).IsNil());
  // A member that cannot be null refuses nil, naming itself.
  try {
    blob({DataContractElement::Nil("Plain", PlantNs)});
    FAIL() << "read nil into a byte vector";
  } catch (const SerializationException& error) {
    // The quotes are part of the search, so the message has to name the member in that form.
    EXPECT_NE(error.Message().find("'Plain'"), std::string::npos) << error.Message();
  }
}

}  // namespace
