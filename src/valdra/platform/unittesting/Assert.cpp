/*
 * Turns a failed check into an AssertFailedException. Each operation returns silently when its
 * check holds; otherwise it builds the failure sentence and hands it to Raise, which throws. The
 * texts of compared values are made only after the comparison has failed, so a passing check
 * formats nothing.
 */
#include "valdra/platform/unittesting/Assert.h"

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/unittesting/AssertFailedException.h"

namespace Valdra::Common::Toolkit::Platform::UnitTesting {

using Reflection::Object;
namespace {

[[noreturn]] void Raise(std::string text, const std::string& message) {
  // An empty caller message adds nothing, not even the separating space.
  if (!message.empty()) text += " " + message;
  throw AssertFailedException(std::move(text), nullptr, SourceLocation::Unknown());
}

std::string Shown(const Object& value, bool withType) {
  std::string text = value.ToString();
  if (withType && !value.IsNull()) text += " (" + value.GetType().FullName() + ")";
  return text;
}

}  // namespace

void Assert::AreEqual(const Object& expected, const Object& actual, const std::string& message) {
  if (expected.Equals(actual)) return;
  // Values of different types can have the same text, which would read as Expected:<1>.
  // Actual:<1>; the type names then tell them apart. With a null on either side neither type is
  // shown.
  const bool typesDiffer = expected.TypeOrNull() != actual.TypeOrNull() && !expected.IsNull() && !actual.IsNull();
  Raise("Assert.AreEqual failed. Expected:<" + Shown(expected, typesDiffer) + ">. Actual:<" +
            Shown(actual, typesDiffer) + ">.",
        message);
}

void Assert::AreSame(const Object& expected, const Object& actual, const std::string& message) {
  if (expected.ReferenceEquals(actual)) return;
  Raise("Assert.AreSame failed.", message);
}

void Assert::IsTrue(bool condition, const std::string& message) {
  if (!condition) Raise("Assert.IsTrue failed.", message);
}

void Assert::IsFalse(bool condition, const std::string& message) {
  if (condition) Raise("Assert.IsFalse failed.", message);
}

void Assert::Fail(const std::string& message) { Raise("Assert.Fail failed.", message); }

}  // namespace Valdra::Common::Toolkit::Platform::UnitTesting

// Declared beside the operations that throw it, which every user links.
VALDRA_TYPE(Valdra::Common::Toolkit::Platform::UnitTesting::AssertFailedException,
            (Valdra::Common::Toolkit::Platform::Exception))
