/*
 * Collects the strings of a binary session and resolves odd dictionary ids to them. Strings arrive
 * as a whole table or one at a time, and both routes keep the list, the set of known views and the
 * byte total in step. An id is derived from a string's position in the list, so tables must be
 * read in message order and nothing may be removed or reordered.
 */
#include "valdra/platform/serialization/binary/XmlBinaryReaderSession.h"

#include <vector>

#include "valdra/platform/serialization/binary/internal/BinaryCursor.h"
#include "valdra/platform/serialization/internal/XmlText.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

using Serialization::internal::XmlText;
using ServiceModel::QuotaExceededException;
using ServiceModel::XmlReadException;

XmlBinaryReaderSession::XmlBinaryReaderSession(std::size_t maxSessionSize) : maxSessionSize_(maxSessionSize) {}

std::size_t XmlBinaryReaderSession::ReadStringTable(std::string_view message, const XmlDictionaryReaderQuotas& quotas) {
  internal::BinaryCursor cursor(message);
  const std::uint32_t size = cursor.MultiByteInt31("the size of the string table");
  const std::size_t start = cursor.Position();
  // Compared before the substr below, which would silently shorten the table instead of failing.
  if (size > cursor.Remaining()) {
    cursor.Fail("The string table declares " + std::to_string(size) + " bytes; the message holds only " +
                std::to_string(cursor.Remaining()) + ".");
  }
  // A cursor over the table alone keeps a string's length from reaching into the document behind
  // it.
  internal::BinaryCursor table(message.substr(start, size), static_cast<std::int64_t>(start));
  // Checked whole before any string joins: a refused table adds nothing.
  std::vector<std::string_view> fresh;
  // Catches a string repeated within this table, which known_ cannot, as it holds only strings
  // already accepted.
  std::unordered_set<std::string_view> seen;
  std::size_t added = 0;
  while (!table.AtEnd()) {
    const std::size_t at = table.Position();
    const std::string_view value = table.String("a string of the string table");
    if (value.size() > quotas.MaxStringContentLength) {
      throw QuotaExceededException("The string-table entry at byte " + std::to_string(table.OffsetOf(at)) + " is " +
                                   std::to_string(value.size()) + " bytes long, more than MaxStringContentLength (" +
                                   std::to_string(quotas.MaxStringContentLength) + ").");
    }
    if (XmlText::FindInvalid(value) != std::string_view::npos) {
      table.FailAt("The string-table entry is not UTF-8 or holds a character XML cannot carry.", at);
    }
    if (known_.contains(value) || !seen.insert(value).second) {
      table.FailAt("The string-table entry \"" + XmlText::Excerpt(value) + "\" is already in the session.", at);
    }
    added += value.size();
    // The total is tested string by string. With 2,000 bytes held and a maximum of 2,048, strings
    // of 30 and 20 bytes reach 2,030 and then 2,050, so the second is refused.
    if (size_ + added > maxSessionSize_ || size_ + added > quotas.MaxNameTableCharCount) {
      throw QuotaExceededException(
          "The string-table entry at byte " + std::to_string(table.OffsetOf(at)) + " brings the session to " +
          std::to_string(size_ + added) + " bytes of strings, more than its maximum of " +
          std::to_string(std::min(maxSessionSize_, quotas.MaxNameTableCharCount)) + ".");
    }
    fresh.push_back(value);
  }
  // Nothing can be refused from here on. The set must view the stored copy, not `value`, which
  // points into the caller's message.
  for (const std::string_view value : fresh) {
    strings_.emplace_back(value);
    known_.insert(strings_.back());
  }
  size_ += added;
  // Counts the size prefix too: a one-byte prefix and a table of 10 bytes give 11.
  return start + size;
}

std::uint32_t XmlBinaryReaderSession::Add(std::string value) {
  if (XmlText::FindInvalid(value) != std::string_view::npos) {
    throw XmlReadException("The session string is not UTF-8 or holds a character XML cannot carry.");
  }
  if (known_.contains(value)) {
    throw XmlReadException("The session string \"" + XmlText::Excerpt(value) + "\" is already in the session.");
  }
  if (size_ + value.size() > maxSessionSize_) {
    throw QuotaExceededException("The session string would bring the session past its maximum of " +
                                 std::to_string(maxSessionSize_) + " bytes of strings.");
  }
  size_ += value.size();
  strings_.push_back(std::move(value));
  known_.insert(strings_.back());
  // The id of the string just added: the first gets 1, the third 5.
  return static_cast<std::uint32_t>(2 * strings_.size() - 1);
}

const std::string* XmlBinaryReaderSession::Lookup(std::uint32_t id) const noexcept {
  // Id 5 is index 2 and needs at least three strings. Even ids belong to the static dictionary, so
  // they find nothing here.
  if (id % 2 == 0 || id / 2 >= strings_.size()) return nullptr;
  return &strings_[id / 2];
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
