// ValueContracts: the values .NET's DataContractSerializer writes as one
// text and C++ holds in a type of its own: DateTime, TimeSpan, Guid and
// byte[].
//
//   C++ type                                     contract           .NET
//   std::chrono::time_point<system_clock, D>     xs:dateTime        DateTime
//     (D: nanoseconds, microseconds, milliseconds, seconds)
//   std::chrono::nanoseconds ... hours           ser:duration       TimeSpan
//   Platform::Guid                               ser:guid           Guid
//   std::vector<std::uint8_t>                    xs:base64Binary    byte[]
//
// DataContractSerializer asks FindValueContract before anything else about
// a type it writes, reads or names, so these types are serializable exactly
// where it says so (IsSerializable).
//
// DateTime. A time point is written in UTC with 'Z', at .NET's precision of
// 100-ns ticks (finer parts are dropped, rounding down), with the fraction's
// trailing zeros cut: 2026-12-25T10:26:32.1234567Z. Read: 'Z' is UTC, an
// offset (+02:00, .NET's Local kind) is converted to UTC, and no suffix
// (.NET's Unspecified kind, and DateTime.MinValue's default form) is taken
// as UTC; up to nine fraction digits are kept, more are ignored. DateTime
// runs from 0001-01-01 to 9999-12-31; a time point outside it is a
// SerializationException on writing. A time point type that cannot hold
// DateTime.MinValue or MaxValue (system_clock's nanoseconds reach only the
// years 1677 to 2262) reads them as its min() and max() and writes those
// back as DateTime.MinValue and MaxValue, since .NET sends MinValue for
// every DateTime left unset; other dates out of its range are a
// SerializationException.
//
// TimeSpan. A duration is written as .NET writes a TimeSpan, in days,
// hours, minutes and seconds with up to seven fraction digits (P1D,
// PT1H2M3.5S, -PT1H30M, PT0S), to 100-ns ticks (finer parts are dropped,
// towards zero). Reading takes any xs:duration, a year as 365 days and a
// month as 30 as .NET does, and drops what the duration type cannot hold
// (towards zero); beyond the type's range is a SerializationException.
#pragma once

#include <string>
#include <string_view>

#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/Type.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::internal {

struct ValueContract {
  // The contract's name and namespace (XML Schema or the serializer's own).
  std::string_view name;
  std::string_view ns;
  // Whether .NET's type is a reference type, so that the WSDL marks its
  // elements nillable (byte[]; the others are value types).
  bool nillable;
  // The value's text; SerializationException for a value .NET cannot hold.
  std::string (*write)(const Reflection::Object& value);
  // The value of a text; SerializationException for text of another form.
  Reflection::Object (*read)(std::string_view text);
};

// FindValueContract: the contract of `type`, or null for other types.
const ValueContract* FindValueContract(const Reflection::Type& type);

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::internal
