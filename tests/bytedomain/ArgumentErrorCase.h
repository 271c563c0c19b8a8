// A row of an argument-check table: a call that must throw one exact
// argument-error type with a given parameter name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "valdra/platform/ArgumentException.h"

namespace ByteDomainTests {

struct ArgumentErrorCase {
  std::string name;
  std::function<void()> call;
  std::type_index expectedType;
  std::string expectedParamName;
};

inline std::ostream& operator<<(std::ostream& out, const ArgumentErrorCase& c) { return out << c.name; }

// What the call threw: its exact type, parameter name and message; nothing
// when it returned or threw something else (reported as a test failure).
struct ThrownArgumentError {
  std::type_index type;
  std::string paramName;
  std::string message;
};

inline std::optional<ThrownArgumentError> CatchArgumentError(const std::function<void()>& call) {
  try {
    call();
  } catch (const Valdra::Common::Toolkit::Platform::ArgumentException& error) {
    return ThrownArgumentError{typeid(error), error.ParamName(), error.Message()};
  } catch (const std::exception& other) {
    ADD_FAILURE() << "threw " << typeid(other).name() << ": " << other.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "returned without throwing";
  return std::nullopt;
}

inline std::string CaseName(const testing::TestParamInfo<ArgumentErrorCase>& info) { return info.param.name; }

}  // namespace ByteDomainTests
