// A type that both the test program and its plugin declare, through this one
// header: one declaration site, one descriptor per process.
#pragma once

#include <string>

#include "valdra/platform/reflection/TypeDeclaration.h"

namespace PluginTests {
struct Parcel {
  int Id = 0;
  std::string Label;
};
}  // namespace PluginTests

VALDRA_TYPE(PluginTests::Parcel, (), Id, Label)
