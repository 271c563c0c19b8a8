// <valdra/platform.h>: what every component stands on, in one include: the
// exception family and the declaration of types (VALDRA_TYPE and its long
// form, Type, Object). Component Core.
#pragma once

#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/ArgumentOutOfRangeException.h"
#include "valdra/platform/Exception.h"
#include "valdra/platform/FormatException.h"
#include "valdra/platform/InvalidCastException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/MissingMethodException.h"
#include "valdra/platform/OverflowException.h"
#include "valdra/platform/TimeoutException.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/ParameterNames.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
