/*
 * Builds the text of a read failure: "Unexpected end" at offset 42 becomes "Unexpected end (at
 * byte 42)", while a negative offset leaves the message as given.
 */
#include "valdra/platform/servicemodel/XmlReadException.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

XmlReadException::XmlReadException(std::string message, std::int64_t offset, SourceLocation raisedAt)
    : CommunicationException(offset >= 0 ? message + " (at byte " + std::to_string(offset) + ")" : std::move(message),
                             nullptr, raisedAt),
      offset_(offset) {}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
