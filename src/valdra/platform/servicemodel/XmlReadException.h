// XmlReadException: the text is not XML the reader accepts.
//
// Raised for text that is not well-formed XML 1.0 (including a truncated
// document and invalid UTF-8), for a DOCTYPE declaration or an entity
// reference other than the five predefined ones (the reader resolves no
// entities and never opens a file or a network resource), for an undeclared
// namespace prefix, and for content a data contract cannot hold (text mixed
// with elements, a nil element with content).
#pragma once

#include "valdra/ToolkitExport.h"

#include <cstdint>
#include <string>

#include "valdra/platform/servicemodel/CommunicationException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT XmlReadException : public CommunicationException {
 public:
  // The message names the fault; `offset` is the byte offset in the
  // document where it was found, or -1 when no single place can be named.
  explicit XmlReadException(std::string message, std::int64_t offset = -1,
                            SourceLocation raisedAt = SourceLocation::Current());

  // Offset: the byte offset of the fault in the document, or -1.
  std::int64_t Offset() const noexcept { return offset_; }

 private:
  std::int64_t offset_;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
