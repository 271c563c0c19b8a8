// Soap12HttpBinding: SOAP 1.2 with WS-Addressing 1.0, text encoded, over
// HTTP(S): what .NET speaks with
//
//   new CustomBinding(new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
//                     new HttpTransportBindingElement())        // or HttpsTransportBindingElement
//
// Requests are `Content-Type: application/soap+xml; charset=utf-8;
// action="..."`; the envelope carries a:Action, a:MessageID and a:To, and a
// reply a:RelatesTo.
//
//   Soap12HttpBinding plain;
//   Soap12HttpBinding secure(BasicHttpSecurityMode::Transport);
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT Soap12HttpBinding : public Binding {
 public:
  explicit Soap12HttpBinding(BasicHttpSecurityMode mode = BasicHttpSecurityMode::None);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
