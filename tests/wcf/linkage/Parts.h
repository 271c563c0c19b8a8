// A contract and its service, declared in translation units of their own and
// built into a static library (see CMakeLists.txt): Linkage_test.cpp uses
// them by their classes only. The contract declares itself through a
// DeclareType member, so naming the interface links its declaration; its
// fault contract, FaultContractAttribute::Of<MissingPartFault>(), is all that
// names the typed fault.
#pragma once

#include <string>

#include "valdra/platform/Exception.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"

namespace Parts {

class MissingPartError : public Valdra::Common::Toolkit::Platform::Exception {
 public:
  using Exception::Exception;
};

class MissingPartFault : public Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase {
 public:
  MissingPartFault() = default;
  explicit MissingPartFault(const Valdra::Common::Toolkit::Platform::Exception& error) : WCFExceptionFaultBase(error) {}
};

class IPartService {
 public:
  virtual ~IPartService() = default;
  virtual std::string Find(int number) = 0;

  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<IPartService>& type);
};

class PartService : public IPartService {
 public:
  std::string Find(int number) override;

  static void DeclareType(Valdra::Common::Toolkit::Platform::Reflection::TypeDeclaration<PartService>& type);
};

}  // namespace Parts
