// IErrorHandler: what the service framework calls for each exception that
// escapes an operation.
//
// A channel dispatcher calls, for one exception, ProvideFault of each of its
// ErrorHandlers in order (each may set or replace the reply fault), and then
// HandleError of each in order until one returns true.
#pragma once

#include "valdra/ToolkitExport.h"

#include <optional>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/platform/servicemodel/channels/MessageVersion.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

class VALDRA_TOOLKIT_EXPORT IErrorHandler {
 public:
  virtual ~IErrorHandler() = default;

  // DeclareType: the type declaration (an interface), found through the
  // class itself wherever the descriptor is asked for.
  static void DeclareType(Reflection::TypeDeclaration<IErrorHandler>& type);

  // HandleError: does the handler's own work for `error` (logging, say);
  // true claims the error as handled, so later handlers are not asked.
  virtual bool HandleError(const Exception& error) = 0;

  // ProvideFault: may set `fault` to the fault message that goes back in
  // place of the reply, written in `version`; `fault` holds what earlier
  // handlers provided (none at first).
  virtual void ProvideFault(const Exception& error, const Channels::MessageVersion& version,
                            std::optional<Channels::Message>& fault) = 0;

 protected:
  IErrorHandler() = default;
  IErrorHandler(const IErrorHandler&) = default;
  IErrorHandler& operator=(const IErrorHandler&) = default;
};

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
