// The type-information layer as one unit.
//
// Type, Object, Enumerator, ParameterInfo, PropertyInfo, MethodInfo and
// ConstructorInfo refer to each other, and the templates that build
// descriptors need all of them complete. Object.h and the member headers
// (PropertyInfo.h, MethodInfo.h, ConstructorInfo.h) include this one at
// their end; the template bodies are emitted once, after the last of the
// classes is defined, whichever header a user includes first. Type.h does
// not: it stays light and leaves naming types to these headers. This file
// has no include guard on purpose.
#include "valdra/platform/reflection/ConstructorInfo.h"
#include "valdra/platform/reflection/Enumerator.h"
#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/Object.h"
#include "valdra/platform/reflection/ParameterInfo.h"
#include "valdra/platform/reflection/PropertyInfo.h"
#include "valdra/platform/reflection/Type.h"

#if defined(VALDRA_PLATFORM_TYPE_DEFINED_) && defined(VALDRA_PLATFORM_OBJECT_DEFINED_) &&             \
    defined(VALDRA_PLATFORM_ENUMERATOR_DEFINED_) && defined(VALDRA_PLATFORM_PROPERTYINFO_DEFINED_) && \
    defined(VALDRA_PLATFORM_METHODINFO_DEFINED_) && defined(VALDRA_PLATFORM_CONSTRUCTORINFO_DEFINED_)
#include "valdra/platform/reflection/internal/TypeBuilder.h"
#endif
