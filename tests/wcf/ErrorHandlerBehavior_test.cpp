// The road of one event through a service host, the error-handler
// behaviours and the logger, and the installation of the behaviours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "log/support/LogCaptureTest.h"
#include "valdra/platform/ArgumentNullException.h"
#include "valdra/platform/InvalidOperationException.h"
#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/XmlReaderQuotas.h"
#include "valdra/platform/servicemodel/DuplexClientEndpoint.h"
#include "valdra/platform/servicemodel/QuotaExceededException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/MessageFault.h"
#include "valdra/wcf/WCFCallbackErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "valdra/wcf/WCFExceptionTypeAttribute.h"
#include "wcf/support/Shop.h"

namespace {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Platform::Reflection::Object;
using Platform::Reflection::Type;
using Platform::Serialization::XmlReaderQuotas;
using WCF::WCFCallbackErrorHandlerBehaviorAttribute;
using WCF::WCFErrorHandlerBehaviorAttribute;

// The callback test further down compares its events with this same name, so the events of the
// client's callback behaviour are expected under the service behaviour's logger and not under one
// of their own.
constexpr const char* HandlerLogger = "Valdra.Common.Toolkit.WCF.WCFErrorHandlerBehaviorAttribute";

// The fixture gives each test an open host with two endpoints of one service, the second speaking
// SOAP 1.1. Dispatch takes an operation name and arguments but no endpoint, so the call itself
// settles which endpoint answers and in which envelope version.
class ServiceRoadTest : public LogTests::LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    host.AddServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop");
    host.AddServiceEndpoint(Type::Of<Shop::IShopAdmin>(), "urn:shop-admin", MessageVersion::Soap11);
    // Open comes after the endpoints, because a host without any refuses to open. A second Open
    // throws as well, so tests on this fixture must not call it again.
    host.Open();
  }
  // Google Test builds a new fixture object for each test, so this host is always a fresh,
  // unopened one when SetUp adds the endpoints.
  ServiceHost host{Type::Of<Shop::ShopService>()};
};

// Follows one exception to both of its ends: the fault the client reads, and the record in the
// log.
TEST_F(ServiceRoadTest, AnOperationsExceptionBecomesTheTypedFaultAndIsLoggedAtError) {
  const Message reply = host.Dispatch("Get", {2});
  ASSERT_TRUE(reply.IsFault());
  // Writing the reply out and reading it back makes the checks see what a client parses. The
  // reason with its '&' and '<x>' comes through whole only if it is escaped on writing and
  // unescaped on reading.
  const MessageFault fault = MessageFault::CreateFault(Message::ReadFrom(reply.ToXml()));
  EXPECT_EQ(fault.Reason().ToString(), "Order 2 & <x> not found");
  const auto detail = fault.GetDetail<Shop::NotFoundFault>();
  EXPECT_EQ(detail.Type(), "Shop.NotFoundError");
  // The detail stands for the thrown exception and each InnerException() for one cause below it,
  // so this looks at the third exception of the chain.
  EXPECT_EQ(detail.InnerException()->InnerException()->Type(), "Shop.DeviceError");

  const auto events = Events();
  // One record is the mark of a promoted exception; one left generic writes an Info record first
  // and makes two. The check is an ASSERT because the lines below index the first event.
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].logger, HandlerLogger);
  EXPECT_EQ(events[0].level, "ERROR");
  EXPECT_THAT(events[0].message, testing::StartsWith(std::string(WCFErrorHandlerBehaviorAttribute::HandleErrorMessage)));
  EXPECT_THAT(events[0].message, testing::HasSubstr("Shop.NotFoundError"));
  // The reason sent to the client lacks this text, so the record holds more than the fault's
  // reason.
  EXPECT_THAT(events[0].message, testing::HasSubstr("device busy"));
}

// The promoted fault of Get(9), whose exception has 100,000 inner
// exceptions: its depth in element levels, the number of inner records it
// carries and the innermost record's message.
struct LongChainFault {
  // Kept as text so that a caller can read the same fault again under other quotas without a
  // second dispatch, which would add another log event.
  std::string xml;
  int records = 0;
  // Stays empty when the fault has no inner record, as with a cap of 0.
  std::optional<std::string> innermost;
};

// Dispatches the call, reads its fault back and counts the inner records. Each call adds one event
// to the log, which the callers count. The checks are EXPECTs because Google Test's ASSERT macros
// need a function that returns void.
LongChainFault PromoteLongChain(ServiceHost& host) {
  const Message reply = host.Dispatch("Get", {9});
  EXPECT_TRUE(reply.IsFault());
  LongChainFault fault;
  fault.xml = reply.ToXml();
  // The raised limit keeps this read from being the one that fails: a chain capped at 1018 records
  // needs 1024 levels, far beyond the default of 128.
  const std::size_t depth = XmlReaderQuotas::MaxDepthLimit;
  const auto detail =
      MessageFault::CreateFault(Message::ReadFrom(fault.xml, {.MaxDepth = depth})).GetDetail<Shop::NotFoundFault>();
  EXPECT_EQ(detail.Message(), "Order 9 has a long history");
  // The walk starts at the first inner record, so the detail itself is not counted. Its raw
  // pointers stay valid because the detail outlives the loop.
  for (const WCF::WCFExceptionFaultBase* record = detail.InnerException().get(); record != nullptr;
       record = record->InnerException().get()) {
    ++fault.records;
    // Overwritten on each round, so after the loop it holds the message of the last record
    // reached.
    fault.innermost = record->Message();
    EXPECT_EQ(record->Type(), "Shop.IoError");
  }
  return fault;
}

// An exception with 100,000 inner exceptions is promoted and logged: every
// walk of the chain runs in a loop, so its length costs no call stack. The
// log has the whole chain; the fault carries its outermost links, as deep
// as the default reader quota of 128 levels reads (Microsoft's WCF client
// for .NET has the same, wcf.dotnet_client.depth-*).
TEST_F(ServiceRoadTest, AnExceptionWithAVeryLongInnerChainIsPromotedAndLogged) {
  const LongChainFault fault = PromoteLongChain(host);
  // The first read takes the default quota; the next two close in on the depth. Passing at 128 and
  // failing at 127 makes the fault exactly 128 levels deep.
  EXPECT_NO_THROW((void)Message::ReadFrom(fault.xml));
  EXPECT_NO_THROW((void)Message::ReadFrom(fault.xml, {.MaxDepth = 128}));
  EXPECT_THROW(Message::ReadFrom(fault.xml, {.MaxDepth = 127}), QuotaExceededException);
  // At one level per record and 6 levels besides, 128 levels leave room for 122 records, the
  // innermost being "level 122".
  EXPECT_EQ(fault.records, WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords);
  EXPECT_EQ(fault.innermost, "level " + std::to_string(WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords));

  const auto events = Events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_THAT(events[0].message, testing::HasSubstr("Order 9 has a long history"));
  // The newline at the end keeps "level 1" from matching "level 10" or "level 100000", so the
  // outermost link itself has to be in the text.
  EXPECT_THAT(events[0].message, testing::HasSubstr("\n ---> Shop.IoError: level 1\n"));
  EXPECT_THAT(events[0].message, testing::HasSubstr("\n ---> Shop.IoError: level 100000"));
}

// Sets the process's cap on inner records for one test, and puts the
// default back however the test ends.
class ScopedMaxInnerRecords {
 public:
  // The cap is static and read when a fault is made, so it also acts on a host that is already
  // open, such as the fixture's.
  explicit ScopedMaxInnerRecords(int records) { WCF::WCFExceptionFaultBase::SetMaxInnerRecords(records); }
  // This sets the default, not the value found on construction, so an inner guard would end an
  // outer guard's setting too. Use one at a time.
  ~ScopedMaxInnerRecords() {
    WCF::WCFExceptionFaultBase::SetMaxInnerRecords(WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords);
  }
  // A copy would reset the cap at its own end, while the original was still in scope.
  ScopedMaxInnerRecords(const ScopedMaxInnerRecords&) = delete;
  ScopedMaxInnerRecords& operator=(const ScopedMaxInnerRecords&) = delete;
};

// A service whose clients raise MaxDepth raises the cap and keeps more of
// the chain, one element level per record (a client with MaxDepth D reads
// D - 6 records); a service whose clients read less lowers it. The log
// keeps the whole chain whatever the cap.
TEST_F(ServiceRoadTest, TheCapOnInnerRecordsIsASetting) {
  // The caps cover no record at all, a single one, and two sizes above the default.
  for (const int cap : {0, 1, 250, 1018}) {
    SCOPED_TRACE("cap " + std::to_string(cap));
    // Declared inside the loop, so the default is back at the end of each round, which the check
    // after the loop confirms.
    const ScopedMaxInnerRecords setting(cap);
    EXPECT_EQ(WCF::WCFExceptionFaultBase::MaxInnerRecords(), cap);
    const LongChainFault fault = PromoteLongChain(host);
    EXPECT_EQ(fault.records, cap);
    // With a cap of 0 there is no innermost record, and an empty optional equals no string.
    if (cap > 0) {
      EXPECT_EQ(fault.innermost, "level " + std::to_string(cap));
    }
    // A cap of 250 gives 256 levels: the read passes with a MaxDepth of 256 and throws with 255.
    const std::size_t depth = static_cast<std::size_t>(cap) + 6;
    EXPECT_NO_THROW((void)Message::ReadFrom(fault.xml, {.MaxDepth = depth}));
    EXPECT_THROW(Message::ReadFrom(fault.xml, {.MaxDepth = depth - 1}), QuotaExceededException);
  }
  EXPECT_EQ(WCF::WCFExceptionFaultBase::MaxInnerRecords(), WCF::WCFExceptionFaultBase::DefaultMaxInnerRecords);
  const auto events = Events();
  // Four caps, one promoted call each and one record per call.
  ASSERT_EQ(events.size(), 4U);
  for (const auto& event : events) EXPECT_THAT(event.message, testing::HasSubstr("\n ---> Shop.IoError: level 100000"));
}

// The behaviour declared on the service type has to reach the description, and Open has to put
// that same object into both dispatchers.
TEST_F(ServiceRoadTest, EveryChannelDispatcherHasTheOneBehaviourAsErrorHandler) {
  ASSERT_EQ(host.ChannelDispatchers().size(), 2U);
  ASSERT_EQ(host.Description().Behaviors().size(), 1U);
  // The dispatchers hold this very pointer, so the behaviour in the description has to live for as
  // long as they may call it.
  auto* behavior = dynamic_cast<WCFErrorHandlerBehaviorAttribute*>(host.Description().Behaviors()[0].get());
  ASSERT_NE(behavior, nullptr);
  // Comparing addresses works because Type::Of gives the same object for a type each time.
  EXPECT_EQ(&behavior->ServiceType(), &Type::Of<Shop::ShopService>());
  for (const auto& dispatcher : host.ChannelDispatchers()) {
    EXPECT_THAT(dispatcher->ErrorHandlers(), testing::ElementsAre(behavior));
  }
  // Each host owns its copy of the declared behaviour.
  ServiceHost other(Type::Of<Shop::ShopService>());
  // The other host was never opened and has its behaviour all the same, so the constructor is what
  // puts it in.
  EXPECT_NE(other.Description().Behaviors()[0].get(), behavior);
}

// False means that the error is not claimed, so a dispatcher goes on to ask the handlers after
// this one. The behaviour is called directly here and needs no host to log.
TEST_F(ServiceRoadTest, HandleErrorReturnsFalseAndLogsEveryException) {
  WCFErrorHandlerBehaviorAttribute behavior(Type::Of<Shop::ShopService>());
  EXPECT_FALSE(behavior.HandleError(Shop::IoError("io")));
  EXPECT_FALSE(behavior.HandleError(Platform::Exception("plain")));
  const auto events = Events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_TRUE(std::all_of(events.begin(), events.end(), [](const auto& e) { return e.level == "ERROR"; }));
}

// One call on the open host and a fragment of the XML it must be answered with.
struct ReplyCase {
  // Becomes the end of the test's name, so Google Test accepts letters, digits and underscores
  // here, and no two cases may share a name.
  const char* name;
  const char* operation;
  // The number of arguments matters: {1} is answered with a SOAP 1.2 result and {1, 0} with a SOAP
  // 1.1 fault.
  std::vector<Object> arguments;
  const char* expectedInXml;
};

class ServiceReplyTest : public ServiceRoadTest, public testing::WithParamInterface<ReplyCase> {};

// Replies and faults share one body, since the expected fragment tells by itself which of the two
// came.
TEST_P(ServiceReplyTest, TheHostAnswersWithTheReplyOrAFault) {
  const ReplyCase& c = GetParam();
  const Message reply = host.Dispatch(c.operation, c.arguments);
  EXPECT_THAT(reply.ToXml(), testing::HasSubstr(c.expectedInXml));
}

// The number given to Get picks the outcome: 1 returns a result, 3 ends in a declared fault, 5
// throws a typed fault of its own, and 6 and 7 end in the generic one. The faultcode element
// belongs to SOAP 1.1 and s:Value to SOAP 1.2, so these fragments also show the version that
// answered.
INSTANTIATE_TEST_SUITE_P(
    Shop, ServiceReplyTest,
    testing::Values(
        ReplyCase{"Reply", "Get", {1}, "<GetResult>item 1</GetResult></GetResponse>"},
        ReplyCase{"DeclaredException", "Get", {3}, "<OtherError xmlns=\"http://schemas.datacontract.org/2004/07/Shop\""},
        ReplyCase{"SecondEndpointSoap11", "Get", {1, 0}, "<faultcode>s:Client</faultcode>"},
        ReplyCase{"UndeclaredGetsTheGenericFault", "Get", {7}, "InternalServiceFault"},
        ReplyCase{"NonPlatformExceptionGetsTheGenericFault", "Get", {6}, "<s:Value>s:Receiver</s:Value>"},
        ReplyCase{"ThrownTypedFaultIsSentAsItIs", "Get", {5}, "<Message xmlns=\"http://schemas.datacontract.org/2004/07/Valdra.Common.Toolkit.WCF\">typed 5</Message>"}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// The text "plain 6" is looked for on both sides: it must be missing from the reply and present in
// the ERROR record.
TEST_F(ServiceRoadTest, TheGenericFaultTellsNothingAboutTheException) {
  const std::string xml = host.Dispatch("Get", {6}).ToXml();
  EXPECT_THAT(xml, testing::Not(testing::HasSubstr("plain 6")));
  // The log has the exception, and first, at Info, why it stayed generic.
  const auto events = Events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].level, "INFO");
  EXPECT_THAT(events[0].message, testing::HasSubstr("no stack-trace text"));
  EXPECT_EQ(events[1].level, "ERROR");
  EXPECT_THAT(events[1].message, testing::HasSubstr("plain 6"));
}

// Each recorded call notes how many dispatchers the host has at that moment, so the list shows
// both the order of the three steps and the step before which the dispatchers are made.
TEST(ServiceHostTest, OpeningAppliesBehavioursOnceTheDispatchersExist) {
  struct Recorder : IServiceBehavior {
    std::vector<std::string> calls;
    void Validate(const ServiceDescription&, ServiceHostBase& host) override {
      calls.push_back("Validate " + std::to_string(host.ChannelDispatchers().size()));
    }
    void AddBindingParameters(const ServiceDescription&, ServiceHostBase& host,
                              const std::vector<std::shared_ptr<ServiceEndpoint>>& endpoints,
                              BindingParameterCollection&) override {
      calls.push_back("AddBindingParameters " + std::to_string(host.ChannelDispatchers().size()) + " " +
                      std::to_string(endpoints.size()));
    }
    void ApplyDispatchBehavior(const ServiceDescription&, ServiceHostBase& host) override {
      calls.push_back("ApplyDispatchBehavior " + std::to_string(host.ChannelDispatchers().size()));
    }
  };
  // One recorder serves both hosts, so calls made by either would end up in the same list.
  auto recorder = std::make_shared<Recorder>();
  ServiceHost host(std::make_shared<Shop::ShopService>());
  host.Description().Behaviors().push_back(recorder);
  EXPECT_THROW(host.Open(), Platform::InvalidOperationException);  // no endpoint yet
  ServiceHost second(std::make_shared<Shop::ShopService>());
  second.Description().Behaviors().push_back(recorder);
  second.AddServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:a");
  second.Open();
  // These three entries come from the second host, so the failed Open of the first one threw
  // before it reached a behaviour. "AddBindingParameters 0 1" reads as no dispatcher yet and one
  // endpoint.
  EXPECT_THAT(recorder->calls,
              testing::ElementsAre("Validate 0", "AddBindingParameters 0 1", "ApplyDispatchBehavior 1"));
  EXPECT_THROW(second.Open(), Platform::InvalidOperationException);
  EXPECT_THROW(second.Dispatch("Nothing"), Platform::ArgumentException);
  EXPECT_THROW(second.AddServiceEndpoint(Type::Of<Shop::IShopCallback>(), "urn:b"), Platform::InvalidOperationException);
}

// A failed call goes through the handlers twice. ProvideFault runs on both, each free to replace
// the fault so far; then HandleError runs until a handler returns true.
TEST(ChannelDispatcherTest, HandlersProvideInOrderAndHandleUntilOneClaimsTheError) {
  struct Handler : IErrorHandler {
    Handler(std::vector<std::string>& log, std::string name, bool claims) : log(log), name(std::move(name)), claims(claims) {}
    bool HandleError(const Platform::Exception&) override {
      log.push_back("HandleError " + name);
      return claims;
    }
    void ProvideFault(const Platform::Exception&, const MessageVersion& version, std::optional<Message>& fault) override {
      // A fault that is already set shows that an earlier handler's result is passed on to the
      // next one.
      log.push_back("ProvideFault " + name + (fault ? " after a fault" : ""));
      // Replaces whatever was there, so the last handler in the list decides the reply.
      fault = Message::CreateMessage(version, MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason(name)), "");
    }
    // A reference, so that both handlers write into one list and their order can be compared. The
    // list must outlive them.
    std::vector<std::string>& log;
    std::string name;
    bool claims;
  };
  std::vector<std::string> log;
  Handler first(log, "first", true), second(log, "second", false);
  ChannelDispatcher dispatcher(Type::Of<Shop::IShopService>(), "urn:x", MessageVersion::Soap11);
  // Without a host the dispatcher has to be given the object whose operations it calls.
  dispatcher.SetInstance(Object::FromShared(std::make_shared<Shop::ShopService>()));
  // The dispatcher takes plain pointers. The handlers are declared before it and so are destroyed
  // after it.
  dispatcher.ErrorHandlers() = {&first, &second};
  const Message reply = dispatcher.Dispatch("Get", {7});
  EXPECT_EQ(MessageFault::CreateFault(reply).Reason().ToString(), "second");
  // "HandleError second" is missing because the first handler claimed the error.
  EXPECT_THAT(log, testing::ElementsAre("ProvideFault first", "ProvideFault second after a fault", "HandleError first"));
}

class CallbackRoadTest : public LogTests::LogCaptureTest {};

// Here the roles are turned round: the service calls the client. The behaviour declared on the
// callback object's type guards those calls as the service's behaviour guards its operations.
TEST_F(CallbackRoadTest, TheCallbackBehaviourServesTheDuplexClientsCallbacks) {
  DuplexClientEndpoint client(Object::FromShared(std::make_shared<Shop::ShopClient>()),
                              ServiceEndpoint(Type::Of<Shop::IShopService>(), "urn:shop",
                                              MessageVersion::Soap12WSAddressing10, &Type::Of<Shop::IShopCallback>()));
  // The behaviour is in the endpoint's list before Open; Open then hands it to the callback
  // dispatcher.
  ASSERT_EQ(client.Endpoint().Behaviors().size(), 1U);
  auto* behavior = dynamic_cast<WCFCallbackErrorHandlerBehaviorAttribute*>(client.Endpoint().Behaviors()[0].get());
  ASSERT_NE(behavior, nullptr);
  client.Open();
  EXPECT_THAT(client.CallbackDispatcher().ErrorHandlers(), testing::ElementsAre(behavior));
  EXPECT_EQ(&behavior->ServiceType(), &Type::Of<Shop::ShopClient>());

  const Message reply = client.DispatchCallback("StockChanged", {3});
  const auto detail = MessageFault::CreateFault(reply).GetDetail<Shop::NotFoundFault>();
  EXPECT_EQ(detail.Message(), "stock 3");
  EXPECT_EQ(detail.ItemKey(), "3");
  ASSERT_EQ(Events().size(), 1U);
  EXPECT_EQ(Events()[0].logger, HandlerLogger);
  EXPECT_EQ(Events()[0].level, "ERROR");
}

// Calls the three other steps by hand and finds the handler list and the parameters still empty,
// so installing the handler is left to ApplyClientBehavior.
TEST(CallbackBehaviorTest, TheEndpointOperationsOtherThanApplyClientBehaviorChangeNothing) {
  WCFCallbackErrorHandlerBehaviorAttribute behavior(Type::Of<Shop::ShopClient>());
  ChannelDispatcher dispatcher(Type::Of<Shop::IShopCallback>(), "urn:cb", MessageVersion::Soap11);
  ServiceEndpoint endpoint(Type::Of<Shop::IShopService>(), "urn:shop");
  BindingParameterCollection parameters;
  behavior.Validate(endpoint);
  behavior.AddBindingParameters(endpoint, parameters);
  behavior.ApplyDispatchBehavior(endpoint, dispatcher.EndpointDispatcher());
  EXPECT_TRUE(dispatcher.ErrorHandlers().empty());
  EXPECT_TRUE(parameters.empty());
  EXPECT_EQ(&behavior.ServiceType(), &Type::Of<Shop::ShopClient>());
}

TEST(DuplexClientEndpointTest, RefusesBadArgumentsInParameterOrderAndCallsBeforeOpen) {
  const ServiceEndpoint withoutCallback(Type::Of<Shop::IShopService>(), "urn:shop");
  const ServiceEndpoint withCallback(Type::Of<Shop::IShopService>(), "urn:shop", MessageVersion::Soap11,
                                     &Type::Of<Shop::IShopCallback>());
  // A null callback object is reported first, whatever the endpoint holds.
  EXPECT_THROW(DuplexClientEndpoint(Object(), withoutCallback), Platform::ArgumentNullException);
  // This endpoint has its callback contract, so the null object is the one thing wrong.
  EXPECT_THROW(DuplexClientEndpoint(Object(), withCallback), Platform::ArgumentNullException);
  const Object client = Object::FromShared(std::make_shared<Shop::ShopClient>());
  // EXPECT_THROW would check the type alone. The name of the refused parameter matters here, so
  // the exception is caught and a call that does not throw is reported by hand.
  try {
    DuplexClientEndpoint endpoint(client, withoutCallback);
    ADD_FAILURE() << "an endpoint without callback contract was accepted";
  } catch (const Platform::ArgumentException& error) {
    EXPECT_EQ(error.ParamName(), "endpoint");
  }
  try {
    DuplexClientEndpoint endpoint(Object::FromShared(std::make_shared<Shop::ShopService>()), withCallback);
    ADD_FAILURE() << "a callback object without the callback contract was accepted";
  } catch (const Platform::ArgumentException& error) {
    EXPECT_EQ(error.ParamName(), "callbackInstance");
  }
  DuplexClientEndpoint endpoint(client, withCallback);
  // Both arguments are good now; what is missing is Open.
  EXPECT_THROW(endpoint.DispatchCallback("StockChanged", {1}), Platform::InvalidOperationException);
  endpoint.Open();
  EXPECT_THROW(endpoint.Open(), Platform::InvalidOperationException);
}

}  // namespace

// Two contracts of one service with an operation of the same name: the
// first declares it by name only (searched, never called).
namespace Routing {
class IListed {
 public:
  virtual ~IListed() = default;
};
class ICallable {
 public:
  virtual ~ICallable() = default;
  virtual std::string Ping() = 0;
};
// Implements both contracts, so one host can offer an endpoint for each.
class PingService : public IListed, public ICallable {
 public:
  std::string Ping() override { return "pong"; }
};
}  // namespace Routing

// No member pointer is given, so the operation can be found by its name but there is nothing to
// invoke.
VALDRA_TYPE_DECLARATION(Routing::IListed, type) { type.Interface().Method("Ping"); }
VALDRA_TYPE_DECLARATION(Routing::ICallable, type) { type.Interface().Method("Ping", &Routing::ICallable::Ping); }
VALDRA_TYPE(Routing::PingService, (Routing::IListed, Routing::ICallable))

namespace {

// The contract that merely lists Ping is added first, so a search that stopped at the first
// matching name would end there. The "pong" has to come through the second endpoint.
TEST(ServiceHostTest, ACallGoesToTheFirstContractThatCanInvokeTheOperation) {
  ServiceHost host(std::make_shared<Routing::PingService>());
  host.AddServiceEndpoint(Type::Of<Routing::IListed>(), "urn:listed");
  host.AddServiceEndpoint(Type::Of<Routing::ICallable>(), "urn:callable");
  host.Open();
  EXPECT_THAT(host.Dispatch("Ping").ToXml(), testing::HasSubstr("<PingResult>pong</PingResult>"));
}

}  // namespace
