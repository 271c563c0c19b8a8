// Assert: the assertion operations of the unit-test framework.
//
// The .NET framework's Assert.AreEqual, AreSame, IsTrue and IsFalse, for the
// library's test support. Each failure throws AssertFailedException with a
// message in the framework's form, followed by the caller's message:
//
//   Assert.AreEqual failed. Expected:<Bob>. Actual:<Rob>. Node 'Root.Name'
//
// The operations take Objects (see Object.h), so any value can be passed;
// they work under GoogleTest, Catch2 or no framework at all.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::Platform::UnitTesting {

class VALDRA_TOOLKIT_EXPORT Assert {
 public:
  Assert() = delete;

  // AreEqual: fails unless the two objects are equal by their own equality
  // (Object::Equals: two nulls are equal, objects of different run-time
  // types are not). The message shows both values, and their types when
  // these differ. Runtime cost: the type's equality.
  static void AreEqual(const Reflection::Object& expected, const Reflection::Object& actual,
                       const std::string& message = {});
  // AreSame: fails unless both are the same object (or both null).
  static void AreSame(const Reflection::Object& expected, const Reflection::Object& actual,
                      const std::string& message = {});
  // IsTrue / IsFalse: fail unless the condition holds / does not hold.
  static void IsTrue(bool condition, const std::string& message = {});
  static void IsFalse(bool condition, const std::string& message = {});
  // Fail: fails unconditionally.
  [[noreturn]] static void Fail(const std::string& message = {});
};

}  // namespace Valdra::Common::Toolkit::Platform::UnitTesting
