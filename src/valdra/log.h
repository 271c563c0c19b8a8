// <valdra/log.h>: the logging facade in one include. Component Log.
#pragma once

#include "valdra/log/LogLevel.h"
#include "valdra/log/ValdraLogger.h"
