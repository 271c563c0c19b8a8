/*
 * Keeps the public entry point for decoding binary XML thin: bytes, quotas and optional session go
 * on unchanged to the internal reader, whose text is returned.
 */
#include "valdra/platform/serialization/binary/XmlBinaryReader.h"

#include "valdra/platform/serialization/binary/internal/BinaryXmlReader.h"

namespace Valdra::Common::Toolkit::Platform::Serialization::Binary {

std::string XmlBinaryReader::ToText(std::string_view bytes, const XmlDictionaryReaderQuotas& quotas,
                                    const XmlBinaryReaderSession* session) {
  return internal::BinaryXmlReader::ToText(bytes, quotas, session);
}

}  // namespace Valdra::Common::Toolkit::Platform::Serialization::Binary
