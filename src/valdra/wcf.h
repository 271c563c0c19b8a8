// <valdra/wcf.h>: typed fault handling in one include: the fault detail
// record, the exception-type mark and the error-handler behaviours, with
// everything of <valdra/servicemodel.h> that a service using them needs.
// Component WCF.
#pragma once

#include "valdra/servicemodel.h"
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"
