// CommunicationException: a message could not be read or exchanged.
//
// The base of every error the wire layer raises while reading a message or a
// data-contract document, so that a caller can catch them all at once:
//
//   XmlReadException        the text is not well-formed XML, or uses what
//                           the reader refuses (DOCTYPE, entities, mixed
//                           content, undeclared prefixes, invalid UTF-8);
//   QuotaExceededException  the document is larger or deeper than allowed;
//   ProtocolException       the XML is well-formed but is not the SOAP
//                           message the caller asked for.
//
// As in .NET, the fault exceptions of the service framework may derive from
// it as well. Reading a typed detail raises SerializationException instead,
// which is not a communication error.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/Exception.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT CommunicationException : public Exception {
 public:
  using Exception::Exception;
  CommunicationException(const CommunicationException&) = default;
  CommunicationException& operator=(const CommunicationException&) = default;
  CommunicationException(CommunicationException&&) noexcept = default;
  CommunicationException& operator=(CommunicationException&&) noexcept = default;
  ~CommunicationException() override;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
