// HttpListenerResponse: the reply a handler gives an HttpListener.
#pragma once

#include "valdra/ToolkitExport.h"

#include <string>
#include <utility>
#include <vector>

namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels {

struct VALDRA_TOOLKIT_EXPORT HttpListenerResponse {
  int StatusCode = 200;
  std::string ContentType;  // none written when empty
  std::string Body;
  // Further headers (such as Allow), written as given.
  std::vector<std::pair<std::string, std::string>> Headers;
  // CloseConnection: the listener closes the connection after this reply.
  bool CloseConnection = false;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels
