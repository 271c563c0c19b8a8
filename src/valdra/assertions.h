// <valdra/assertions.h>: the object-graph assertion in one include, with
// the declaration of the types it walks. Component Assertions.
#pragma once

#include "valdra/assertions/IgnoreProperties.h"
#include "valdra/assertions/PropertyComparisonExclusion.h"
#include "valdra/assertions/UnitTestingHelper.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/unittesting/AssertFailedException.h"
