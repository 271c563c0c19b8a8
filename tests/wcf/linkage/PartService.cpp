/*
 * Implements a service whose Find always throws, so every call exercises the error handler
 * behaviour attached to the class in its declaration.
 */
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "wcf/linkage/Parts.h"

using namespace Valdra::Common::Toolkit;

std::string Parts::PartService::Find(int number) {
  throw MissingPartError("Part " + std::to_string(number) + " is not stocked");
}

void Parts::PartService::DeclareType(Platform::Reflection::TypeDeclaration<PartService>& type) {
  type.Bases<IPartService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}
