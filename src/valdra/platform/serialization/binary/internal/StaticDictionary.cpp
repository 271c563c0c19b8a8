/*
 * Holds a fixed string table and answers both ways: the string at position i has id 2 * i. Id to
 * string is plain array indexing; string to id passes a length filter and then a hash index. The
 * derived tables are built on first use and only read afterwards, and the index keys are views
 * into the table itself.
 */
#include "valdra/platform/serialization/binary/internal/StaticDictionary.h"

#include <unordered_map>
#include <vector>

#include "valdra/platform/serialization/internal/XmlText.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal {

namespace {

constexpr std::string_view Strings[] = {
#include "valdra/platform/serialization/binary/internal/StaticDictionaryStrings.inc"
};

constexpr std::uint32_t StringCount = static_cast<std::uint32_t>(std::size(Strings));

const std::unordered_map<std::string_view, std::uint32_t>& Index() {
  static const std::unordered_map<std::string_view, std::uint32_t> index = [] {
    std::unordered_map<std::string_view, std::uint32_t> made;
    made.reserve(StringCount);
    // emplace keeps an existing entry, so a string occurring twice would be found under its lower
    // id. Position 3 gets id 6.
    for (std::uint32_t i = 0; i < StringCount; ++i) made.emplace(Strings[i], 2 * i);
    return made;
  }();
  return index;
}

}  // namespace

std::optional<std::string_view> StaticDictionary::Lookup(std::uint32_t id) noexcept {
  // Parity must be tested, as id / 2 would send 7 to the same slot as 6.
  if (id % 2 != 0 || id / 2 >= StringCount) return std::nullopt;
  return Strings[id / 2];
}

std::optional<std::uint32_t> StaticDictionary::Find(std::string_view value) {
  // Most texts a writer asks about are no string of the table: their
  // length says so before any hashing.
  static const std::vector<bool> lengths = [] {
    std::vector<bool> made;
    for (const std::string_view string : Strings) {
      // A length of 5 needs size 6 to be a valid index; lengths skipped over stay false.
      if (made.size() <= string.size()) made.resize(string.size() + 1);
      made[string.size()] = true;
    }
    return made;
  }();
  if (value.size() >= lengths.size() || !lengths[value.size()]) return std::nullopt;
  const auto& index = Index();
  const auto found = index.find(value);
  if (found == index.end()) return std::nullopt;
  return found->second;
}

std::uint32_t StaticDictionary::Count() noexcept { return StringCount; }

bool StaticDictionary::IsName(std::uint32_t id) noexcept {
  static const std::vector<bool> names = [] {
    std::vector<bool> made(StringCount);
    for (std::uint32_t i = 0; i < StringCount; ++i) {
      made[i] = Strings[i] != "xmlns" && Serialization::internal::XmlText::IsNcName(Strings[i]);
    }
    return made;
  }();
  // The range test comes before the subscript, so an odd or too large id gives false.
  return id % 2 == 0 && id / 2 < StringCount && names[id / 2];
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary::internal
