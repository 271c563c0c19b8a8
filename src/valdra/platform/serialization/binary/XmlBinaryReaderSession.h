// XmlBinaryReaderSession: the strings a binary session has brought so far,
// for a reader that reads its messages one after the other.
//
// In a session (net.tcp with binary encoding) each message begins with a
// StringTable: new strings that this and later messages refer to by odd
// dictionary ids, 1, 3, 5, ... in the order they arrived.
//
//   XmlBinaryReaderSession session;
//   for (const std::string& message : messages) {
//     std::size_t used = session.ReadStringTable(message);
//     std::string xml = XmlBinaryReader::ToText(std::string_view(message).substr(used), {}, &session);
//   }
//
// Over HTTP each message stands alone: no session, no StringTable, and an
// odd id is an error. Not thread-safe: one session per connection.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

#include "valdra/platform/serialization/binary/XmlDictionaryReaderQuotas.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

class VALDRA_TOOLKIT_EXPORT XmlBinaryReaderSession {
 public:
  // `maxSessionSize`: the most bytes of strings the session keeps (2,048
  // by default, as .NET's binary encoder); a table that would pass it is
  // refused.
  explicit XmlBinaryReaderSession(std::size_t maxSessionSize = 2048);

  // ReadStringTable: reads the StringTable at the start of `message`, adds
  // its strings, and returns its size in bytes (where the document
  // begins). Throws XmlReadException for a truncated or malformed table, a
  // string that is not UTF-8 or is already known, QuotaExceededException
  // for a string longer than MaxStringContentLength or a session past its
  // size or past MaxNameTableCharCount. A refused table adds nothing.
  std::size_t ReadStringTable(std::string_view message, const XmlDictionaryReaderQuotas& quotas = {});

  // Add: adds one string, as a table would (same checks).
  std::uint32_t Add(std::string value);

  // Lookup: the string of an odd `id`, or null.
  const std::string* Lookup(std::uint32_t id) const noexcept;
  std::size_t Count() const noexcept { return strings_.size(); }
  std::size_t Size() const noexcept { return size_; }
  std::size_t MaxSessionSize() const noexcept { return maxSessionSize_; }

 private:
  std::size_t maxSessionSize_;
  std::size_t size_ = 0;
  // A deque: the strings stay where they are as the session grows, so that
  // a reader may point at them.
  std::deque<std::string> strings_;
  std::unordered_set<std::string_view> known_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
