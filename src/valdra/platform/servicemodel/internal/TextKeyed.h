// TextKeyed: a hash map keyed by owned text and looked up by any
// std::string_view, without making a string for the look-up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

template <class V>
using TextKeyed = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
