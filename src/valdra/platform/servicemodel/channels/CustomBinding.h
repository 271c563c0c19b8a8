// CustomBinding: an encoding over HTTP(S), for SOAP 1.2 with WS-Addressing
// 1.0: what .NET builds from binding elements, of which these are offered:
//
//   new CustomBinding(new BinaryMessageEncodingBindingElement(),
//                     new HttpTransportBindingElement())     // or HttpsTransportBindingElement
//     = CustomBinding(MessageEncoding::Binary)               // or (..., BasicHttpSecurityMode::Transport)
//   new CustomBinding(new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
//                     new HttpTransportBindingElement())
//     = CustomBinding(MessageEncoding::Text)                 // the same as Soap12HttpBinding
//
// Binary messages are `Content-Type: application/soap+msbin1`, without a
// session: each message stands alone.
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT CustomBinding : public Binding {
 public:
  explicit CustomBinding(MessageEncoding encoding, BasicHttpSecurityMode mode = BasicHttpSecurityMode::None);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
