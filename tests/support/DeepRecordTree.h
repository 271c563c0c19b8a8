// DeepRecordTree: the data-contract tree of a WCFExceptionFaultBase record
// with `length` inner records, as a peer may send one ("level 0" outermost,
// each a Shop.IoError), built bottom-up without recursion. For the tests and
// the benchmark of long chains.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "valdra/platform/serialization/DataContractBuilder.h"
#include "valdra/platform/serialization/DataContractElement.h"

namespace TestSupport {

inline Valdra::Common::Toolkit::Platform::Serialization::DataContractElement DeepRecordTree(std::int64_t length) {
  const std::string ns = "http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF";
  namespace Serialization = Valdra::Common::Toolkit::Platform::Serialization;
  std::optional<Serialization::DataContractElement> tree;
  for (std::int64_t level = length; level >= 0; --level) {
    Serialization::DataContractBuilder builder("WCFExceptionFaultBase", ns);
    builder.BeginClass(ns)
        .AddText("HelpLink", std::nullopt)
        .AddElement("InnerException", std::move(tree))
        .AddText("Message", std::string("level ").append(std::to_string(level)))
        .AddText("StackTrace", std::nullopt)
        .AddText("Type", "Shop.IoError");
    tree = std::move(builder).Build();
  }
  return std::move(*tree);
}

}  // namespace TestSupport
