// The in-process ServiceHost::Dispatch writes the very reply and fault
// actions the HTTP path (DispatchMessage) writes: the '/' after a contract
// namespace that does not end with one, and a declared typed fault's own
// action.
#include <gtest/gtest.h>

#include <string>

#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Valdra::Common::Toolkit::Platform::Reflection::Object;
using Valdra::Common::Toolkit::Platform::Reflection::Type;

// One call and the action its answer must carry. The contract is not needed for Dispatch, but it
// finds the operation and the endpoint for the same call sent as a message.
struct ActionCase {
  const char* name;
  const Type* contract;
  const char* operation;
  Object argument;
  bool fault;
  const char* action;
};

TEST(InProcessDispatch, RepliesAndFaultsCarryTheActionsOfTheHttpPath) {
  ServiceHost host(Type::Of<Shop::OrderService>());
  // Both references are used after Open, so the host must keep its endpoints in place as more are
  // added.
  const ServiceEndpoint& orders = host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "urn:orders");
  const ServiceEndpoint& stock = host.AddServiceEndpoint(Type::Of<Shop::IStockService>(), "urn:stock");
  host.Open();
  // The fault's action joins the operation "Get", the detail name "NotFoundFault" and the ending
  // "Fault", hence the doubled word.
  const ActionCase cases[] = {
      {"a namespace without a closing '/'", &Type::Of<Shop::IStockService>(), "Count", Object(std::string("four")),
       false, "urn:valdra:stock/Stock/CountResponse"},
      {"the default namespace", &Type::Of<Shop::IOrderService>(), "Get", Object(7), false,
       "http://tempuri.org/IOrderService/GetResponse"},
      {"a declared typed fault", &Type::Of<Shop::IOrderService>(), "Get", Object(42), true,
       "http://tempuri.org/IOrderService/GetNotFoundFaultFault"},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Message inProcess = host.Dispatch(c.operation, {c.argument});
    EXPECT_EQ(inProcess.IsFault(), c.fault);
    EXPECT_EQ(inProcess.Headers().Action(), c.action);

    const OperationDescription& operation = *ContractDescription::GetContract(*c.contract).FindOperation(c.operation);
    const ServiceEndpoint& endpoint = c.contract == &Type::Of<Shop::IStockService>() ? stock : orders;
    // The second road sends the same argument as XML in the endpoint's version, and reading that
    // text back stands in for the transport.
    const Message request =
        DataContractOperationFormatter::SerializeRequest(endpoint.Version(), operation, {c.argument});
    const Message overTheWire = host.DispatchMessage(endpoint, Message::ReadFrom(request.ToXml()));
    EXPECT_EQ(overTheWire.Headers().Action(), inProcess.Headers().Action());
    // Results must match in their whole body, compared by value; for faults the action is what is
    // compared.
    if (!c.fault) {
      EXPECT_EQ(*overTheWire.Body(), *inProcess.Body());
    }
  }
}

}  // namespace
