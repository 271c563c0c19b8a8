/*
 * Gives strings odd ids that last for the session, and queues new ones for the next string table.
 * TryAdd fills the id map and the queue together, while WriteStringTable empties the queue alone,
 * so ids stay valid for later messages. The queue keeps id order.
 */
#include "valdra/platform/serialization/binary/XmlBinaryWriterSession.h"

#include "valdra/platform/serialization/binary/internal/BinaryCursor.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

XmlBinaryWriterSession::XmlBinaryWriterSession(std::size_t maxSessionSize) : maxSessionSize_(maxSessionSize) {}

std::optional<std::uint32_t> XmlBinaryWriterSession::TryAdd(std::string_view value) {
  if (const auto found = Find(value)) return found;
  if (value.empty() || size_ + value.size() > maxSessionSize_) return std::nullopt;
  // Ids run 1, 3, 5: the third string gets 2 * 2 + 1 = 5.
  const std::uint32_t id = 2 * count_++ + 1;
  size_ += value.size();
  ids_.emplace(std::string(value), id);
  pending_.emplace_back(value);
  return id;
}

std::optional<std::uint32_t> XmlBinaryWriterSession::Find(std::string_view value) const {
  // A heterogeneous lookup would need a transparent hash; names are short.
  const auto found = ids_.find(std::string(value));
  if (found == ids_.end()) return std::nullopt;
  return found->second;
}

void XmlBinaryWriterSession::WriteStringTable(std::string& out) {
  std::string table;
  for (const std::string& value : pending_) {
    internal::AppendMultiByteInt31(table, static_cast<std::uint32_t>(value.size()));
    table += value;
  }
  // The table's byte length goes before it, so it is built apart first.
  internal::AppendMultiByteInt31(out, static_cast<std::uint32_t>(table.size()));
  out += table;
  pending_.clear();
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
