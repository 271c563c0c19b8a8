/*
 * Converts between a flat record of exception fields and an element tree holding one child per
 * entry. Writing builds the entries through StringEntry and IntEntry, which attach the schema
 * type, and reading fetches them by name through ReadString and ReadInt. Both directions rely on
 * the constructor as the gate for the class name: it has no setter, so the root name ToElement
 * derives from it has already been derived once without error.
 */
#include "valdra/platform/serialization/ExceptionDataContract.h"

#include <charconv>
#include <vector>

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/serialization/DataContractNames.h"
#include "valdra/platform/serialization/SerializationException.h"
#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization {

namespace {

// Built on the first call and kept until the program ends, so the reference may be held; C++ makes
// that first initialisation thread-safe.
const XmlQualifiedName& StringType() {
  static const XmlQualifiedName type("string", std::string(DataContractNames::XmlSchemaNamespace));
  return type;
}

const XmlQualifiedName& IntType() {
  static const XmlQualifiedName type("int", std::string(DataContractNames::XmlSchemaNamespace));
  return type;
}

// An entry of GetObjectData: no namespace, typed when it has a value.
DataContractElement StringEntry(std::string name, const std::optional<std::string>& value) {
  DataContractElement entry = DataContractElement::WithOptionalText(std::move(name), "", value);
  // An empty but present string is still typed; only an absent one goes out without a type.
  if (value) entry.SetXsiType(StringType());
  return entry;
}

DataContractElement IntEntry(std::string name, std::int32_t value) {
  DataContractElement entry = DataContractElement::WithText(std::move(name), "", std::to_string(value));
  entry.SetXsiType(IntType());
  return entry;
}

std::optional<std::string> ReadString(const DataContractElement& element, std::string_view name) {
  return element.GetChild(name, "").ReadOptionalText();
}

// The whole trimmed text must be the number. " 42 " gives 42; "42abc" stops at 'a', so `end` falls
// short and it is refused; "2147483648" sets the out-of-range error; "+5" is refused because
// from_chars takes no plus sign.
std::int32_t ReadInt(const DataContractElement& element, std::string_view name) {
  const std::string text = element.GetChild(name, "").ReadText();
  // The view points into `text`, which therefore has to be a named local that outlives the parse.
  const std::string_view digits = internal::XmlText::Trim(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw SerializationException("The entry '" + std::string(name) +
                                 "' of a serialised exception is not a 32-bit integer.");
  }
  return value;
}

}  // namespace

ExceptionDataContract::ExceptionDataContract(std::string className, std::optional<std::string> message)
    : className_(std::move(className)), message_(std::move(message)) {
  // Called only for the exception it may throw. It must read the member, as the parameter has been
  // moved from by now.
  DataContractNames::ForTypeFullName(className_);
}

XmlQualifiedName ExceptionDataContract::ContractName() const { return DataContractNames::ForTypeFullName(className_); }

DataContractElement ExceptionDataContract::ToElement() const {
  // The order of Exception.GetObjectData.
  std::vector<DataContractElement> entries;
  entries.push_back(StringEntry("ClassName", className_));
  entries.push_back(StringEntry("Message", message_));
  entries.push_back(DataContractElement::Nil("Data", ""));
  entries.push_back(DataContractElement::Nil("InnerException", ""));
  entries.push_back(StringEntry("HelpURL", helpUrl_));
  entries.push_back(StringEntry("StackTraceString", stackTraceString_));
  entries.push_back(StringEntry("RemoteStackTraceString", remoteStackTraceString_));
  entries.push_back(IntEntry("RemoteStackIndex", remoteStackIndex_));
  entries.push_back(StringEntry("ExceptionMethod", exceptionMethod_));
  entries.push_back(IntEntry("HResult", hResult_));
  entries.push_back(StringEntry("Source", source_));
  const XmlQualifiedName name = ContractName();
  return DataContractElement::WithChildren(name.Name(), name.Namespace(), std::move(entries));
}

ExceptionDataContract ExceptionDataContract::FromElement(const DataContractElement& element) {
  std::optional<std::string> className = ReadString(element, "ClassName");
  if (!className) throw SerializationException("A serialised exception has a nil ClassName.");
  element.GetChild("InnerException", "");  // required, though not rebuilt
  // An optional because the class has no default constructor and the value must outlive the try
  // block.
  std::optional<ExceptionDataContract> result;
  try {
    // The constructor reports a bad class name as an ArgumentException. Here the name came from
    // the tree, so it is turned into the exception that callers of a reader expect.
    result.emplace(std::move(*className), ReadString(element, "Message"));
  } catch (const ArgumentException& error) {
    throw SerializationException(error.Message());
  }
  result->SetHelpURL(ReadString(element, "HelpURL"));
  result->SetStackTraceString(ReadString(element, "StackTraceString"));
  result->SetRemoteStackTraceString(ReadString(element, "RemoteStackTraceString"));
  result->SetRemoteStackIndex(ReadInt(element, "RemoteStackIndex"));
  result->SetExceptionMethod(ReadString(element, "ExceptionMethod"));
  result->SetHResult(ReadInt(element, "HResult"));
  result->SetSource(ReadString(element, "Source"));
  // Without the move the contents of the optional would be copied.
  return std::move(*result);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization
