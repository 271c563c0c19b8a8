// NetHttpBinding: SOAP 1.2 with WS-Addressing 1.0 over HTTP(S), request and
// reply, binary encoded by default: what .NET speaks with
//
//   new NetHttpBinding()                                   // or (BasicHttpSecurityMode.Transport)
//
// Requests and replies are `Content-Type: application/soap+msbin1`, .NET
// Binary XML with the static dictionary and no session (each message
// stands alone); the envelope carries a:Action, a:MessageID and a:To, and
// a reply a:RelatesTo. NetHttpBinding(mode, MessageEncoding::Text) speaks
// text, as .NET's MessageEncoding = Text does. WebSockets are not offered.
//
//   NetHttpBinding binding;
//   host.AddServiceEndpoint(Type::Of<IShopService>(), binding, "http://127.0.0.1:0/shop");
#pragma once

#include "valdra/ToolkitExport.h"

#include "valdra/platform/servicemodel/channels/Binding.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

class VALDRA_TOOLKIT_EXPORT NetHttpBinding : public Binding {
 public:
  explicit NetHttpBinding(BasicHttpSecurityMode mode = BasicHttpSecurityMode::None,
                          MessageEncoding encoding = MessageEncoding::Binary);
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
