// DataContractTraits: how a C++ type maps onto a DataContractElement.
//
// MessageFault::GetDetail<T>() and the code that builds fault details find
// the mapping of T here. A type takes part by a specialisation with
//
//   static T FromElement(const DataContractElement& element);
//     // the value read from its tree; SerializationException when the tree
//     // has another name (DataContractElement::ExpectName) or shape
//   static DataContractElement ToElement(const T& value);
//     // the value's tree, root element named after its data contract
//
// A specialisation may be partial and constrained, so that one definition
// serves every type a registry knows. Specialisations are provided here for
// DataContractElement itself (the tree as it is) and, in
// ExceptionDataContract.h, for the serialised form of an exception.
#pragma once

#include <concepts>

#include "valdra/platform/serialization/DataContractElement.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

template <class T>
struct DataContractTraits;

template <>
struct DataContractTraits<DataContractElement> {
  static DataContractElement FromElement(const DataContractElement& element) { return element; }
  static DataContractElement ToElement(const DataContractElement& value) { return value; }
};

// ReadableDataContract: a type MessageFault::GetDetail<T>() can produce.
template <class T>
concept ReadableDataContract = requires(const DataContractElement& element) {
  { DataContractTraits<T>::FromElement(element) } -> std::convertible_to<T>;
};

// WritableDataContract: a type whose values can become a fault detail.
template <class T>
concept WritableDataContract = requires(const T& value) {
  { DataContractTraits<T>::ToElement(value) } -> std::convertible_to<DataContractElement>;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
