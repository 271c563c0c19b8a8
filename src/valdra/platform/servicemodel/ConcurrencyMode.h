// ConcurrencyMode: how the calls of one session reach the service object,
// as .NET's ServiceBehaviorAttribute.ConcurrencyMode (see
// ServiceBehaviorAttribute):
//   Single     one at a time, in the order they came (the default). A call
//              that waits for the reply to a callback on its own session
//              would wait for ever - the reply is read only after the call
//              ends - so such a callback is refused (InvalidOperationException);
//              one-way callbacks are sent;
//   Reentrant  one at a time, in order, but a call may call back: while it
//              waits for the callback's reply the session goes on reading,
//              and a call the client makes meanwhile (from its callback) is
//              served on the waiting thread;
//   Multiple   the session's calls are served at once, on several threads;
//              the service object guards its own state.
#pragma once

namespace Valdra::Common::Toolkit::Platform::ServiceModel {

enum class ConcurrencyMode { Single, Reentrant, Multiple };

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel
