// XmlBinaryWriterSession: the writer's side of a binary session: the
// strings it has sent, and those it is about to send in the next message's
// StringTable.
//
//   XmlBinaryWriterSession session;
//   std::string body;
//   XmlBinaryWriter writer(body, &session);
//   ... write the message ...
//   std::string message;
//   session.WriteStringTable(message);   // the strings this message added
//   message += body;
//
// Names not in the static dictionary join the session while it has room
// (2,048 bytes of strings by default, as .NET's binary encoder); later
// names are written inline. Not thread-safe: one session per connection.
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

class VALDRA_TOOLKIT_EXPORT XmlBinaryWriterSession {
 public:
  explicit XmlBinaryWriterSession(std::size_t maxSessionSize = 2048);

  // TryAdd: the odd id of `value`, adding it when it is new and fits;
  // none when the session is full.
  std::optional<std::uint32_t> TryAdd(std::string_view value);
  // Find: the id of a string already in the session, or none.
  std::optional<std::uint32_t> Find(std::string_view value) const;

  // WriteStringTable: appends the StringTable of the strings added since
  // the last call (an empty table is one zero byte).
  void WriteStringTable(std::string& out);

  std::size_t Size() const noexcept { return size_; }

 private:
  std::size_t maxSessionSize_;
  std::size_t size_ = 0;
  std::uint32_t count_ = 0;
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> pending_;
};

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
