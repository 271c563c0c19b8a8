// BasicHttpBinding: SOAP 1.1 over HTTP(S), as .NET's BasicHttpBinding:
// requests are `Content-Type: text/xml; charset=utf-8` and name their
// operation in the SOAPAction header; the envelope has no addressing
// headers.
//
//   BasicHttpBinding plain;                                      // http://
//   BasicHttpBinding secure(BasicHttpSecurityMode::Transport);   // https://
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT BasicHttpBinding : public Binding {
 public:
  explicit BasicHttpBinding(BasicHttpSecurityMode mode = BasicHttpSecurityMode::None);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
