// UnitTestingHelper: asserts that two object graphs are equal.
//
// AssertPublicPropertiesEqual walks the expected and the actual graph in
// step and reports the first difference by throwing
// Platform::UnitTesting::AssertFailedException with a message that names the
// path to the differing node, e.g.
//
//   Assert.AreEqual failed. Expected:<Bob>. Actual:<Rob>. Node 'Root.Orders[2].Customer.Name'
//
// At each node, in this order:
//   1. null-ness: a null side passes only when both are null;
//   2. cycles: a reference object (reached through a pointer) already on the
//      path from the root, by identity, is not followed again. An object
//      reached twice without a cycle is compared both times. Values held
//      directly and text are not tracked: value containment cannot form a
//      cycle;
//   3. run-time type: both sides must have the identical type;
//   4. unless the value is simple (primitive, enum, text, date-time): every
//      public property with a public, non-static, parameterless getter, in
//      GetProperties order, minus those `ignoreProperties` excludes for the
//      node's run-time type; then, for an enumerable object, the elements in
//      order (a missing or an extra actual element fails);
//   5. direct equality (the type's operator==, see Object::Equals) for
//      simple values and for value types all of whose properties are value
//      types (a value type without operator== is equal when its properties
//      are, so step 4 has said all there is).
// Values are reached as Platform::Reflection::Object does: pointers (raw, shared,
// unique) are reference objects, which may be null and are tracked for
// cycles; optionals are null or their value. Every class on the way must be
// declared (see valdra/platform/reflection/TypeDeclaration.h); an undeclared one is
// reported by an InvalidOperationException naming it. Exceptions of getters
// and enumerations pass through unchanged.
//
// Node texts: the root is "Root", a property adds ".Name", an element
// "[index]"; the node text is "Node 'Root.Orders[2]'", followed by ": " and
// the caller's message when one is given, so every failure message ends with
// the caller's message.
//
// Deep graphs are fine: the walk keeps its own stack (no recursion), and the
// cycle check is a hash look-up, so the cost is linear in the number of
// nodes. Memory grows with the depth of the graph (about 40 bytes per
// level of a chain such as a list, about 100 where every level still has
// properties or elements to walk). The walk has no depth limit: a graph
// whose getters make a new object at every step (so that no object is ever
// met twice) has no end, and the comparison does not stop it.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>

#include "valdra/assertions/IgnoreProperties.h"
#include "valdra/platform/reflection/Object.h"

namespace Valdra::Common::Toolkit::UnitTest {

class VALDRA_TOOLKIT_EXPORT UnitTestingHelper {
 public:
  UnitTestingHelper() = delete;

  // AssertPublicPropertiesEqual: asserts that `expected` and `actual` are
  // equal property by property and element by element; see above. Runtime
  // cost O(nodes of the expected graph): a sub-object reached along several
  // paths is walked once for each object it is compared with (again only
  // where its first walk was cut short by a cycle).
  static void AssertPublicPropertiesEqual(const Platform::Reflection::Object& expected,
                                          const Platform::Reflection::Object& actual);
  static void AssertPublicPropertiesEqual(const Platform::Reflection::Object& expected,
                                          const Platform::Reflection::Object& actual, const std::string& message);
  static void AssertPublicPropertiesEqual(const Platform::Reflection::Object& expected,
                                          const Platform::Reflection::Object& actual,
                                          const IgnoreProperties& ignoreProperties);
  static void AssertPublicPropertiesEqual(const Platform::Reflection::Object& expected,
                                          const Platform::Reflection::Object& actual,
                                          const IgnoreProperties& ignoreProperties, const std::string& message);
};

}  // namespace Valdra::Common::Toolkit::UnitTest
