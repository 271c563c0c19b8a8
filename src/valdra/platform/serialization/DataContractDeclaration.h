// VALDRA_DATA_CONTRACT: a data contract declared in one line.
//
// The common case, a class whose public data members are all serialised:
//
//   VALDRA_DATA_CONTRACT(Plant::Reading, (), SensorId, Value, Taken)
//   VALDRA_DATA_CONTRACT(Plant::AlarmReading, (Plant::Reading), Level)
//
// names the class, its bases in parentheses (`()` for none; a base that is
// serialised is itself a data contract) and its data members, in the order
// the class declares them. It is the long form
//
//   VALDRA_TYPE_DECLARATION(Plant::Reading, type) {
//     type.Attribute(DataContractAttribute())
//         .Property("SensorId", &Plant::Reading::SensorId, DataMemberAttribute())
//         ...;
//   }
//
// which the rest needs: another contract name or namespace, member names of
// their own, getters and setters, known types (KnownTypeAttribute),
// constructors. On the wire the members come in ordinal order of their
// names whatever the order here, as .NET writes a contract without
// DataMember.Order.
#pragma once

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"

#define VALDRA_DATA_CONTRACT(T, BASES, ...)                                                        \
  VALDRA_TYPE_DECLARATION(T, valdraDeclaration) {                                                  \
    valdraDeclaration.Bases<VALDRA_PP_STRIP BASES>()                                               \
        .Attribute(::Valdra::Common::Toolkit::Platform::Serialization::DataContractAttribute())    \
            VALDRA_PP_FOR_EACH(VALDRA_DATA_CONTRACT_MEMBER_, T, __VA_ARGS__);                      \
  }
#define VALDRA_DATA_CONTRACT_MEMBER_(T, name) \
  .Property(#name, &T::name, ::Valdra::Common::Toolkit::Platform::Serialization::DataMemberAttribute())
