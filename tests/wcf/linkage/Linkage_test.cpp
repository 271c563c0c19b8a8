// Declarations reached across translation units and out of a static
// library: this file names the classes of Parts.h and nothing else of
// theirs, and no instance of FaultException.
#include <gtest/gtest.h>

#include <string>

#include "valdra/platform/reflection/MethodInfo.h"
#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/IErrorHandler.h"
#include "valdra/platform/servicemodel/IServiceBehavior.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "wcf/linkage/Parts.h"

namespace {

using namespace Valdra::Common::Toolkit;
using Platform::Reflection::Type;
using Platform::ServiceModel::FaultException;
using Platform::ServiceModel::IErrorHandler;
using Platform::ServiceModel::IServiceBehavior;
using Platform::ServiceModel::ServiceHost;
using Platform::ServiceModel::Channels::Message;

TEST(LinkageTest, NamingAnInterfaceDeclaredInALibraryLinksItsDeclaration) {
  const Type& contract = Type::Of<Parts::IPartService>();
  EXPECT_TRUE(contract.IsInterface());
  // Only Find is declared, so the count is one: the destructor and the static DeclareType don't
  // appear. Asserting it first keeps the index below from reading an empty list.
  ASSERT_EQ(contract.GetMethods().size(), 1u);
  EXPECT_EQ(contract.GetMethods()[0]->Name(), "Find");
  EXPECT_TRUE(contract.IsAssignableFrom(Type::Of<Parts::PartService>()));
}

TEST(LinkageTest, TheBehaviourInterfacesOfTheToolkitAreDeclared) {
  const Type& behavior = Type::Of<WCF::WCFErrorHandlerBehaviorAttribute>();
  EXPECT_TRUE(Type::Of<IServiceBehavior>().IsInterface());
  EXPECT_TRUE(Type::Of<IErrorHandler>().IsInterface());
  EXPECT_TRUE(Type::Of<IServiceBehavior>().IsAssignableFrom(behavior));
  EXPECT_TRUE(Type::Of<IErrorHandler>().IsAssignableFrom(behavior));
}

// Follows one call from end to end: Find(7) throws MissingPartError with "Part 7 is not stocked",
// the host answers with a fault message instead of letting the exception out of Dispatch, and the
// reply's XML carries both the typed detail and the text.
TEST(LinkageTest, AFaultContractIsEnoughForItsTypedFaultToBeFound) {
  ServiceHost host(Type::Of<Parts::PartService>());
  host.AddServiceEndpoint(Type::Of<Parts::IPartService>(), "urn:parts");
  host.Open();
  const Message reply = host.Dispatch("Find", {7});
  ASSERT_TRUE(reply.IsFault());
  const std::string xml = reply.ToXml();
  // The tag is searched without its closing bracket, so attributes may follow the name.
  EXPECT_NE(xml.find("<MissingPartFault"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Part 7 is not stocked"), std::string::npos) << xml;

  const Type& detail = Type::Of<Parts::MissingPartFault>();
  // Builds the closed type at run time from a Type, so FaultException<MissingPartFault> is never
  // written here as a C++ type.
  const Type& fault = Type::OfGenericDefinition<FaultException>().MakeGenericType(detail);
  ASSERT_EQ(fault.GetGenericArguments().size(), 1u);
  // Compares addresses: the argument must be the same Type object, not an equal one.
  EXPECT_EQ(fault.GetGenericArguments()[0], &detail);
}

}  // namespace
