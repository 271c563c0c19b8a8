// <valdra/sundry.h>: the system helpers in one include: the scoped monitor
// lock, integer text checks and the machine's identity. Component Sundry.
#pragma once

#include "valdra/sundry/ComputerHelper.h"
#include "valdra/sundry/StringHelper.h"
#include "valdra/sundry/ThreadLock.h"
