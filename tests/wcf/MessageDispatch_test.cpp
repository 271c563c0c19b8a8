// The message-level road: request messages as a .NET client writes them go
// through ServiceHost::DispatchMessage to the operation and back as the
// reply .NET's operation formatter writes; the client side of the formatter
// turns replies into results and faults into FaultException<TDetail> or
// FaultException<>; request errors are answered with .NET's dispatcher
// faults, through the error handlers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/support/LogCaptureTest.h"
#include "platform/XmlInspection.h"
#include "valdra/platform/ArgumentException.h"
#include "valdra/platform/servicemodel/ChannelDispatcher.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/FaultException.h"
#include "valdra/platform/servicemodel/ProtocolException.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/wcf/WCFErrorHandlerBehaviorAttribute.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"

namespace MessageDispatchTests {

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Platform::Reflection::Object;
using Platform::Reflection::Type;
using XmlInspection::Document;

// The closing '/' is part of the name. Namespaces are compared as plain strings, so leaving it out
// would give a different namespace.
const std::string Tempuri = "http://tempuri.org/";
const std::string Soap12Ns = "http://www.w3.org/2003/05/soap-envelope";
const std::string AddressingNs = "http://www.w3.org/2005/08/addressing";
// The namespace of the DeserializationFailed subcode, which answers bodies that do not read.
const std::string DispatcherNs = "http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher";

// A request as .NET's client sends it over the SOAP 1.2 binding.
std::string Soap12Request(const std::string& action, const std::string& body, const std::string& moreHeaders = "") {
  // The message id is fixed so that tests can look for it in RelatesTo. The parts are joined
  // without escaping, so callers pass well-formed XML, and extra headers may use the prefixes s
  // and a, which the envelope declares.
  return "<s:Envelope xmlns:s=\"" + Soap12Ns + "\" xmlns:a=\"" + AddressingNs +
         "\"><s:Header>" + moreHeaders + "<a:Action s:mustUnderstand=\"1\">" + action +
         "</a:Action><a:MessageID>urn:uuid:5b1c5b7e-0000-4000-8000-000000000001</a:MessageID><a:ReplyTo><a:Address>"
         "http://www.w3.org/2005/08/addressing/anonymous</a:Address></a:ReplyTo><a:To s:mustUnderstand=\"1\">"
         "http://127.0.0.1:8080/orders</a:To></s:Header><s:Body>" +
         body + "</s:Body></s:Envelope>";
}

// One open host offers the order contract in both SOAP versions and the stock contract in SOAP
// 1.1. Tests name the endpoint they call, since DispatchMessage, unlike Dispatch, takes one.
class MessageDispatchTest : public LogTests::LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    // The host owns the endpoints and the fixture keeps their addresses. They have to stay valid
    // while further endpoints are added.
    soap12 = &host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "http://127.0.0.1:8080/orders");
    soap11 = &host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "http://127.0.0.1:8080/orders11",
                                      MessageVersion::Soap11);
    stock = &host.AddServiceEndpoint(Type::Of<Shop::IStockService>(), "http://127.0.0.1:8080/stock",
                                     MessageVersion::Soap11);
    host.Open();
  }

  // The reply to `xml` at `endpoint`, written and read back as a client gets it.
  Message Call(const ServiceEndpoint& endpoint, const std::string& xml, const std::string& soapAction = "") {
    // Request and reply both pass through text, so what is lost or changed in writing or reading
    // shows up in the tests.
    Message request = Message::ReadFrom(xml);
    // A SOAP 1.1 envelope here holds no action, so it is set on the message, as a transport would
    // do from its SOAPAction header. An empty string leaves the action read from the envelope as
    // it is.
    if (!soapAction.empty()) request.Headers().SetAction(soapAction);
    return Message::ReadFrom(host.DispatchMessage(endpoint, request).ToXml());
  }

  // The reference may be kept, since GetContract returns the same description each time. The name
  // must be one of the contract's operations, because the result of the search is dereferenced at
  // once.
  const OperationDescription& Operation(const std::string& name) {
    return *ContractDescription::GetContract(Type::Of<Shop::IOrderService>()).FindOperation(name);
  }

  // Made from the type and not from an instance, and built before SetUp adds the endpoints.
  ServiceHost host{Type::Of<Shop::OrderService>()};
  ServiceEndpoint* soap12 = nullptr;
  ServiceEndpoint* soap11 = nullptr;
  ServiceEndpoint* stock = nullptr;
};

// The description is what both sides take their names and actions from, so these values settle
// what goes over the wire.
TEST_F(MessageDispatchTest, TheContractDescribesNamesActionsAndFaults) {
  const ContractDescription& orders = ContractDescription::GetContract(Type::Of<Shop::IOrderService>());
  EXPECT_EQ(orders.Name(), "IOrderService");
  EXPECT_EQ(orders.Namespace(), Tempuri);
  // The four are Get, Place, Lines and Ping, each used by a test in this suite.
  ASSERT_EQ(orders.Operations().size(), 4u);
  const OperationDescription& get = Operation("Get");
  // The action is the namespace, the contract name, a '/' and the operation name; the reply's
  // action adds "Response" to that.
  EXPECT_EQ(get.Action(), "http://tempuri.org/IOrderService/Get");
  EXPECT_EQ(get.ReplyAction(), "http://tempuri.org/IOrderService/GetResponse");
  ASSERT_EQ(get.Parameters().size(), 1u);
  EXPECT_EQ(get.Parameters()[0].Name, "id");
  ASSERT_EQ(get.Faults().size(), 1u);
  // Built from the action "Get", the detail's name "NotFoundFault" and the ending "Fault".
  EXPECT_EQ(get.Faults()[0].Action, "http://tempuri.org/IOrderService/GetNotFoundFaultFault");
  EXPECT_EQ(get.Faults()[0].DetailName.Name(), "NotFoundFault");
  // The addresses are equal, so the description is made once and then shared.
  EXPECT_EQ(&orders, &ContractDescription::GetContract(Type::Of<Shop::IOrderService>()));

  const ContractDescription& stockContract = ContractDescription::GetContract(Type::Of<Shop::IStockService>());
  // The contract's name need not be that of its C++ type: IStockService is known as "Stock", and
  // its actions use that name.
  EXPECT_EQ(stockContract.Name(), "Stock");
  EXPECT_EQ(stockContract.Operations().at(0).Action(), "urn:valdra:stock/Stock/Count");
  // A service class is not a contract, even though it implements one.
  EXPECT_THROW(ContractDescription::GetContract(Type::Of<Shop::OrderService>()), Platform::ArgumentException);
}

TEST_F(MessageDispatchTest, AGetRequestIsAnsweredWithTheWrappedResultAndAddressingHeaders) {
  const std::string xml = host.DispatchMessage(*soap12, Message::ReadFrom(Soap12Request(
                                                            "http://tempuri.org/IOrderService/Get",
                                                            "<Get xmlns=\"http://tempuri.org/\"><id>7</id></Get>")))
                              .ToXml();
  // The reply is checked as plain XML, apart from the message classes that wrote it.
  const Document reply(xml);
  const auto header = reply.Path({{Soap12Ns, "Envelope"}, {Soap12Ns, "Header"}});
  // The list is compared as a whole, so a further header or another order would fail.
  EXPECT_EQ(Document::ChildNames(header),
            (std::vector<std::string>{"{" + AddressingNs + "}Action", "{" + AddressingNs + "}RelatesTo"}));
  EXPECT_STREQ(Document::Child(header, AddressingNs, "Action").text().get(),
               "http://tempuri.org/IOrderService/GetResponse");
  // The id that Soap12Request put into the request, which lets a client match the reply to its
  // call.
  EXPECT_STREQ(Document::Child(header, AddressingNs, "RelatesTo").text().get(),
               "urn:uuid:5b1c5b7e-0000-4000-8000-000000000001");
  // The wrapper is the operation's name with "Response" and the result its name with "Result",
  // both in the contract's namespace.
  const auto result = reply.Path(
      {{Soap12Ns, "Envelope"}, {Soap12Ns, "Body"}, {Tempuri, "GetResponse"}, {Tempuri, "GetResult"}});
  EXPECT_STREQ(result.text().get(), "order 7");
}

// SOAP 1.1 without addressing leaves the action to the transport, so the test sets it on the
// message apart from the envelope.
TEST_F(MessageDispatchTest, ASoap11RequestTakesItsActionFromTheTransport) {
  const std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                           "<Get xmlns=\"http://tempuri.org/\"><id>8</id></Get></s:Body></s:Envelope>";
  // The HTTP header's value may come quoted.
  const Message reply = Call(*soap11, body, "\"http://tempuri.org/IOrderService/Get\"");
  // The quotes were passed as part of the value, and the action is still recognised.
  ASSERT_FALSE(reply.IsFault());
  EXPECT_EQ(reply.Body()->GetChild("GetResult", Tempuri).ReadText(), "order 8");
  // The whole text is searched, so the reply must not have a Header element at all, not even an
  // empty one.
  EXPECT_EQ(host.DispatchMessage(*soap11, Message::ReadFrom(body)).ToXml().find("Header"), std::string::npos);

  // A contract with a namespace of its own.
  const Message counted =
      Call(*stock,
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Count xmlns=\"urn:valdra:stock\">"
           "<item>four</item></Count></s:Body></s:Envelope>",
           "urn:valdra:stock/Stock/Count");
  // The reply is printed on failure because a fault's text says what went wrong.
  ASSERT_FALSE(counted.IsFault()) << counted.ToXml();
  // Wrapper and result take the contract's own namespace instead of the default one.
  EXPECT_EQ(counted.Body()->Name(), XmlQualifiedName("CountResponse", "urn:valdra:stock"));
  EXPECT_EQ(counted.Body()->GetChild("CountResult", "urn:valdra:stock").ReadText(), "4");
}

// Runs the formatter on both sides: it writes the request, the host answers it, and it reads the
// reply back into typed values.
TEST_F(MessageDispatchTest, DataContractsCollectionsAndEnumsTravelBothWays) {
  const OperationDescription& place = Operation("Place");
  const Shop::Order order = Shop::SampleOrder();
  // Arguments are matched to parameters by position: the order, the quantities, then the state.
  const Message request = DataContractOperationFormatter::SerializeRequest(
      MessageVersion::Soap12WSAddressing10, place,
      {Object::Ref(order), Object(std::vector<int>{4, 5}), Object(Shop::OrderState::Cancelled)});
  EXPECT_EQ(request.Headers().Action(), place.Action());
  // The id is made anew for each request, so its beginning is all that can be checked.
  EXPECT_THAT(request.Headers().MessageId(), testing::StartsWith("urn:uuid:"));
  EXPECT_EQ(request.Headers().ReplyTo(), MessageHeaders::AnonymousAddress);

  const Document sent(request.ToXml());
  const auto wrapper = sent.Path({{Soap12Ns, "Envelope"}, {Soap12Ns, "Body"}, {Tempuri, "Place"}});
  // The elements must come in the order of the parameters, as the list is compared in sequence.
  EXPECT_EQ(Document::ChildNames(wrapper),
            (std::vector<std::string>{"{" + Tempuri + "}order", "{" + Tempuri + "}quantities", "{" + Tempuri + "}state"}));
  // An enum travels by its name and not by its number.
  EXPECT_STREQ(Document::Child(wrapper, Tempuri, "state").text().get(), "Cancelled");

  const Message reply = Message::ReadFrom(host.DispatchMessage(*soap12, Message::ReadFrom(request.ToXml())).ToXml());
  ASSERT_FALSE(reply.IsFault()) << reply.ToXml();
  // Here the id is not a fixed one, so this shows that the host copies it from the request.
  EXPECT_EQ(reply.Headers().RelatesTo(), request.Headers().MessageId());
  const Object result = DataContractOperationFormatter::DeserializeReply(place, reply);
  // A reference into the result, which has to stay alive while the fields are checked.
  const auto& placed = result.As<Shop::Order>();
  EXPECT_EQ(placed.Id, 7);
  // The state and the quantities equal the third and second arguments, so these arrived as well as
  // the order.
  EXPECT_EQ(placed.State, Shop::OrderState::Cancelled);
  EXPECT_EQ(placed.Quantities, (std::vector<int>{4, 5}));
  EXPECT_EQ(placed.Tags, order.Tags);
  EXPECT_EQ(placed.History, order.History);
  ASSERT_EQ(placed.Lines.size(), 3u);
  // A null item keeps its place in the list: it is neither dropped nor turned into an empty line.
  EXPECT_EQ(placed.Lines[1], nullptr);
  // The third line comes back as the derived type, so the type travelled along with the element.
  EXPECT_NE(dynamic_cast<const Shop::SpecialLine*>(placed.Lines[2].get()), nullptr);

  // Null and missing parameters that accept null; a vector result.
  const OperationDescription& lines = Operation("Lines");
  // The line is sent with a count of 2, and the answer is a vector of two lines with the same Sku.
  auto first = std::make_shared<Shop::Line>();
  first->Sku = "X";
  const Object two = DataContractOperationFormatter::DeserializeReply(
      lines, Call(*soap12, DataContractOperationFormatter::SerializeRequest(MessageVersion::Soap12WSAddressing10,
                                                                            lines, {Object(first), Object(2)})
                               .ToXml()));
  ASSERT_EQ(two.As<std::vector<Shop::Line>>().size(), 2u);
  EXPECT_EQ(two.As<std::vector<Shop::Line>>()[1].Sku, "X");
  // The first parameter is sent as nil and the second is left out. Neither is a request error, and
  // the result is an empty vector.
  const Message none = Call(*soap12, Soap12Request(lines.Action(), "<Lines xmlns=\"http://tempuri.org/\"><first "
                                                                   "i:nil=\"true\" xmlns:i=\"http://www.w3.org/2001/"
                                                                   "XMLSchema-instance\"/></Lines>"));
  EXPECT_TRUE(DataContractOperationFormatter::DeserializeReply(lines, none).As<std::vector<Shop::Line>>().empty());

  // A void operation: an empty response element.
  const Message pong =
      Call(*soap12, Soap12Request(Operation("Ping").Action(), "<Ping xmlns=\"http://tempuri.org/\"><count>2</count></Ping>"));
  // The wrapper is sent even though there is no result, and the client side turns it into a null
  // Object.
  EXPECT_EQ(pong.Body()->Name(), XmlQualifiedName("PingResponse", Tempuri));
  EXPECT_TRUE(DataContractOperationFormatter::DeserializeReply(Operation("Ping"), pong).IsNull());
}

// Covers the client's view of a failed call: a declared exception arrives as an exception of its
// detail type, an undeclared one as the untyped fault.
TEST_F(MessageDispatchTest, APromotedFaultComesBackAsTheTypedFaultException) {
  const OperationDescription& get = Operation("Get");
  const Message reply = Call(*soap12, DataContractOperationFormatter::SerializeRequest(
                                          MessageVersion::Soap12WSAddressing10, get, {Object(42)})
                                          .ToXml());
  ASSERT_TRUE(reply.IsFault());
  // The action names the declared fault, where a generic one has an action that belongs to no
  // operation.
  EXPECT_EQ(reply.Headers().Action(), "http://tempuri.org/IOrderService/GetNotFoundFaultFault");
  // The exception is caught instead of merely expected, because its detail, code, reason and
  // action are all checked.
  try {
    DataContractOperationFormatter::DeserializeReply(get, reply);
    // FAIL ends the test here, so the checks below do not run on a call that returned normally.
    FAIL() << "no fault thrown";
  } catch (const FaultException<Shop::NotFoundFault>& fault) {
    // The detail and its two inner records give the whole chain: NotFoundError, then IoError, then
    // DeviceError.
    EXPECT_EQ(fault.Detail().Type(), "Shop.NotFoundError");
    EXPECT_EQ(fault.Detail().Message(), "Order 42 not found");
    EXPECT_EQ(fault.Detail().ItemKey(), "42");
    ASSERT_NE(fault.Detail().InnerException(), nullptr);
    EXPECT_EQ(fault.Detail().InnerException()->Type(), "Shop.IoError");
    ASSERT_NE(fault.Detail().InnerException()->InnerException(), nullptr);
    EXPECT_EQ(fault.Detail().InnerException()->InnerException()->Type(), "Shop.DeviceError");
    // The promoted fault blames the sender, in contrast to the generic one below, which blames the
    // receiver.
    EXPECT_TRUE(fault.Code().IsSenderFault());
    EXPECT_EQ(fault.Reason().ToString(), "Order 42 not found");
    EXPECT_EQ(fault.Action(), "http://tempuri.org/IOrderService/GetNotFoundFaultFault");
  }
  // The error handler logged the operation's exception, as for Dispatch.
  const auto events = Events();
  // The record comes from the service's side; turning the fault into an exception on the client's
  // side adds none.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, "ERROR");
  EXPECT_THAT(events[0].message, testing::HasSubstr("Order 42 not found"));

  // An undeclared exception: the generic fault, as FaultException<>.
  try {
    // Handlers are tried from the top, so the typed one comes first and rules out a typed fault
    // before the untyped one can match.
    DataContractOperationFormatter::DeserializeReply(
        get, Call(*soap12, DataContractOperationFormatter::SerializeRequest(MessageVersion::Soap12WSAddressing10, get,
                                                                            {Object(13)})
                               .ToXml()));
    FAIL() << "no fault thrown";
  } catch (const FaultException<Shop::NotFoundFault>&) {
    FAIL() << "typed fault for a generic one";
  } catch (const FaultException<>& fault) {
    EXPECT_TRUE(fault.Code().IsReceiverFault());
    // The code proper says no more than that the receiver failed; the subcode marks the generic
    // fault.
    EXPECT_EQ(fault.Code().SubCode()->Name(), "InternalServiceFault");
  }
}

// A request that cannot be served is still answered: DispatchMessage returns a fault with the
// fitting subcode and does not throw.
TEST_F(MessageDispatchTest, RequestErrorsAreAnsweredWithDotNetsDispatcherFaults) {
  // One request, the endpoint it goes to and the fault it must get. The reason is checked for a
  // fragment that names the offending part.
  struct Case {
    const char* what;
    const ServiceEndpoint* endpoint;
    std::string xml;
    std::string soapAction;
    std::string subCode;
    std::string subCodeNs;
    std::string reasonPart;
  };
  // The envelope is valid but names no action, so each use supplies one through the transport.
  const std::string soap11Get = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Get "
                                "xmlns=\"http://tempuri.org/\"><id>1</id></Get></s:Body></s:Envelope>";
  const Case cases[] = {
      {"an unknown action", soap12, Soap12Request("urn:nothing", "<Get xmlns=\"http://tempuri.org/\"/>"), "",
       "ActionNotSupported", AddressingNs, "'urn:nothing'"},
      {"an unknown SOAPAction", soap11, soap11Get, "http://tempuri.org/IOrderService/Gone", "ActionNotSupported",
       "http://schemas.microsoft.com/ws/2005/05/addressing/none", "ContractFilter mismatch"},
      {"no action with WS-Addressing", soap12,
       "<s:Envelope xmlns:s=\"" + Soap12Ns + "\"><s:Body><Get xmlns=\"http://tempuri.org/\"/></s:Body></s:Envelope>",
       "", "MessageAddressingHeaderRequired", AddressingNs, "Action"},
      {"a missing required parameter", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Get xmlns=\"http://tempuri.org/\"/>"), "",
       "DeserializationFailed", DispatcherNs, "http://tempuri.org/:id"},
      {"a parameter that does not parse", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Get xmlns=\"http://tempuri.org/\"><id>x</id></Get>"), "",
       "DeserializationFailed", DispatcherNs, "'x'"},
      {"another wrapper element", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Put xmlns=\"http://tempuri.org/\"/>"), "",
       "DeserializationFailed", DispatcherNs, "'Put'"},
      {"an unknown enum name", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Place",
                     "<Place xmlns=\"http://tempuri.org/\"><order/><quantities/><state>Lost</state></Place>"),
       "", "DeserializationFailed", DispatcherNs, "'Lost'"},
  };
  for (const Case& c : cases) {
    const Message reply = Call(*c.endpoint, c.xml, c.soapAction);
    ASSERT_TRUE(reply.IsFault()) << c.what;
    const MessageFault fault = MessageFault::CreateFault(reply);
    // SOAP 1.1 has no subcodes: the subcode stands in for the code.
    if (c.endpoint->Version() == MessageVersion::Soap12WSAddressing10) {
      EXPECT_TRUE(fault.Code().IsSenderFault()) << c.what;
    }
    // For an unknown action, SOAP 1.2 gives Sender with the subcode ActionNotSupported and SOAP
    // 1.1 gives ActionNotSupported as the code. After this step the pointer is at the same name in
    // both versions.
    const FaultCode* code = &fault.Code();
    if (code->SubCode()) code = code->SubCode().get();  // SOAP 1.1 carries the subcode as the code
    EXPECT_EQ(code->Name(), c.subCode) << c.what;
    EXPECT_EQ(code->Namespace(), c.subCodeNs) << c.what;
    EXPECT_THAT(fault.Reason().ToString(), testing::HasSubstr(c.reasonPart)) << c.what;
  }

  // A SOAP 1.1 request at the SOAP 1.2 endpoint.
  const Message mismatch = Call(*soap12, soap11Get, "http://tempuri.org/IOrderService/Get");
  ASSERT_TRUE(mismatch.IsFault());
  // The answer uses the version of the endpoint, not that of the request it could not take.
  EXPECT_EQ(mismatch.Version(), MessageVersion::Soap12WSAddressing10);
  EXPECT_EQ(MessageFault::CreateFault(mismatch).Code().Name(), "VersionMismatch");
  // The SOAP 1.1 request had no message id, so there is nothing to relate the reply to.
  EXPECT_TRUE(mismatch.Headers().RelatesTo().empty());

  // Request errors reach the error handlers as the FaultExceptions they are.
  for (const auto& event : Events()) EXPECT_THAT(event.message, testing::HasSubstr("FaultException"));
  // A host that is not open takes no messages.
  ServiceHost closed(Type::Of<Shop::OrderService>());
  ServiceEndpoint& endpoint = closed.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "urn:x");
  // A closed host throws to its caller, in contrast to request errors, which come back as fault
  // messages.
  EXPECT_THROW(closed.DispatchMessage(endpoint, Message::ReadFrom(soap11Get)), Platform::Exception);
  // The fixture's host is open, but the endpoint belongs to the other host and is refused.
  EXPECT_THROW(host.DispatchMessage(endpoint, Message::ReadFrom(soap11Get)), Platform::ArgumentException);
}

// Wrong arguments are refused before a message exists, and a reply that does not fit the operation
// is refused instead of giving an empty result.
TEST_F(MessageDispatchTest, TheClientSideRefusesWrongArgumentsAndForeignReplies) {
  const OperationDescription& get = Operation("Get");
  // Get has one parameter, so an empty list has the wrong length.
  EXPECT_THROW(DataContractOperationFormatter::SerializeRequest(MessageVersion::Soap11, get, {}),
               Platform::ArgumentException);
  // The count is right here but the type is not: the id is a number and gets a string.
  EXPECT_THROW(DataContractOperationFormatter::SerializeRequest(MessageVersion::Soap11, get, {Object("seven")}),
               Platform::ArgumentException);
  const Message soap11 = DataContractOperationFormatter::SerializeRequest(MessageVersion::Soap11, get, {Object(1)});
  // Without addressing there is no message id, which also keeps the text below the same on each
  // run.
  EXPECT_TRUE(soap11.Headers().MessageId().empty());
  EXPECT_EQ(soap11.ToXml(),
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Get "
            "xmlns=\"http://tempuri.org/\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><id>1</id></Get>"
            "</s:Body></s:Envelope>");

  const Message other = Message::CreateMessage(MessageVersion::Soap11, "x",
                                               DataContractElement::WithChildren("PutResponse", Tempuri, {}));
  // The wrapper belongs to another operation, PutResponse where GetResponse is due.
  EXPECT_THROW(DataContractOperationFormatter::DeserializeReply(get, other), ProtocolException);
  const Message noResult = Message::CreateMessage(MessageVersion::Soap11, "x",
                                                  DataContractElement::WithChildren("GetResponse", Tempuri, {}));
  // The wrapper is right but has no GetResult inside. Get returns a value, so this is not taken
  // for a void reply.
  EXPECT_THROW(DataContractOperationFormatter::DeserializeReply(get, noResult), ProtocolException);
  const Message badResult = Message::CreateMessage(
      MessageVersion::Soap11, "x",
      DataContractElement::WithChildren("GetResponse", Tempuri,
                                        {DataContractElement::WithChildren(
                                            "GetResult", Tempuri, {DataContractElement::WithText("a", "", "b")})}));
  // The result is present but holds a child element where text belongs, so it fails on reading the
  // value and not on the shape of the reply.
  EXPECT_THROW(DataContractOperationFormatter::DeserializeReply(get, badResult), CommunicationException);
  // A declared detail that does not read as its type is an untyped fault.
  const Message broken = Message::CreateMessage(
      MessageVersion::Soap11,
      MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason("bad"),
                                DataContractElement::WithChildren(
                                    "NotFoundFault", "http://schemas.datacontract.org/2004/07/Shop",
                                    {DataContractElement::WithChildren("ItemKey",
                                                                       "http://schemas.datacontract.org/2004/07/Shop",
                                                                       {DataContractElement("x", "")})})),
      "");
  // The detail has the declared name, but its ItemKey holds an element instead of text. The client
  // still gets the service's fault, and not an error about reading it.
  try {
    DataContractOperationFormatter::DeserializeReply(get, broken);
    FAIL() << "no fault thrown";
  } catch (const FaultException<Shop::NotFoundFault>&) {
    FAIL() << "typed fault from an unreadable detail";
  } catch (const FaultException<>& fault) {
    // The reason is kept even though the detail could not be read.
    EXPECT_EQ(fault.Reason().ToString(), "bad");
  }
}

const std::string WsseNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
// The prefix s is left to the envelope around it, so the same text marks the header as required in
// SOAP 1.1 and in SOAP 1.2. It is built from the constant above, which is initialised first
// because it stands first in the same file.
const std::string SecurityHeader = "<wsse:Security s:mustUnderstand=\"1\" xmlns:wsse=\"" + WsseNs +
                                   "\"><wsse:UsernameToken><wsse:Username>ada</wsse:Username></wsse:UsernameToken>"
                                   "</wsse:Security>";
// The reason WCF gives, word for word.
const std::string SecurityNotUnderstood =
    "The header 'Security' from the namespace '" + WsseNs +
    "' was not understood by the recipient of this message, causing the message to not be processed.  This error "
    "typically indicates that the sender of this message has enabled a communication protocol that the receiver "
    "cannot process.  Please ensure that the configuration of the client's binding is consistent with the "
    "service's binding. ";

// A header the caller requires to be understood, and nothing here
// processes, stops the call before the operation: Get(42) would raise its
// typed NotFoundFault and log at Error. The fault is WCF's in either SOAP
// version, and one warning is logged.
TEST_F(MessageDispatchTest, AHeaderThatMustBeUnderstoodAndIsNotStopsTheCallWithWcfsFault) {
  // Get(42) has an outcome that is easy to tell apart, the typed NotFoundFault, so a reply without
  // it shows that the operation was not reached.
  const std::string get42 = "<Get xmlns=\"http://tempuri.org/\"><id>42</id></Get>";
  const std::string reply12 =
      host.DispatchMessage(*soap12, Message::ReadFrom(Soap12Request("http://tempuri.org/IOrderService/Get", get42,
                                                                    SecurityHeader)))
          .ToXml();
  // Compared character by character, so prefixes and the order of the headers count too.
  // NotUnderstood names the header through a prefix declared on the element itself.
  EXPECT_EQ(reply12, "<s:Envelope xmlns:s=\"" + Soap12Ns + "\" xmlns:a=\"" + AddressingNs +
                         "\"><s:Header><a:Action s:mustUnderstand=\"1\">http://www.w3.org/2005/08/addressing/soap/fault"
                         "</a:Action><s:NotUnderstood qname=\"h:Security\" xmlns:h=\"" + WsseNs +
                         "\"/><a:RelatesTo>urn:uuid:5b1c5b7e-0000-4000-8000-000000000001</a:RelatesTo></s:Header>"
                         "<s:Body><s:Fault><s:Code><s:Value>s:MustUnderstand</s:Value></s:Code><s:Reason><s:Text "
                         "xml:lang=\"en-US\">" + SecurityNotUnderstood +
                         "</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>");

  Message request11 = Message::ReadFrom("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header>" +
                                        SecurityHeader + "</s:Header><s:Body>" + get42 + "</s:Body></s:Envelope>");
  // The envelope has a Header but no action in it, so the action is set by hand as a transport
  // would.
  request11.Headers().SetAction("http://tempuri.org/IOrderService/Get");
  // SOAP 1.1 gets no NotUnderstood header; the code and the reason text carry all there is to say.
  EXPECT_EQ(host.DispatchMessage(*soap11, request11).ToXml(),
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>"
            "s:MustUnderstand</faultcode><faultstring xml:lang=\"en-US\">" + SecurityNotUnderstood +
                "</faultstring></s:Fault></s:Body></s:Envelope>");

  const auto events = Events();
  // Two refused requests make two records. Had Get(42) run, there would be an ERROR record with
  // the other message.
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    EXPECT_EQ(event.level, "WARN");
    EXPECT_THAT(event.message, testing::StartsWith(std::string(WCF::WCFErrorHandlerBehaviorAttribute::RequestErrorMessage)));
  }

  // A header meant for another node is not this one's to understand: the
  // operation runs.
  const std::string elsewhere = "<wsse:Security s:mustUnderstand=\"1\" s:role=\"urn:gateway\" xmlns:wsse=\"" + WsseNs +
                                "\"/>";
  const Message ran =
      Call(*soap12, Soap12Request("http://tempuri.org/IOrderService/Get", get42, elsewhere));
  // A fault is the sign of success here: Get(42) fails by design, so its typed detail proves that
  // the operation ran in spite of the header.
  ASSERT_TRUE(ran.IsFault());
  EXPECT_EQ(MessageFault::CreateFault(ran).Detail()->LocalName(), "NotFoundFault");
}

// The client side takes neither result nor fault from a reply with a header
// it must understand and does not: a ProtocolException names the header.
TEST_F(MessageDispatchTest, TheClientSideRefusesAReplyWithAHeaderItMustUnderstand) {
  const OperationDescription& get = Operation("Get");
  const std::string result = "<s:Body><GetResponse xmlns=\"http://tempuri.org/\"><GetResult>order 7</GetResult>"
                             "</GetResponse></s:Body>";
  const std::string fault = "<s:Body><s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text "
                            "xml:lang=\"en\">no</s:Text></s:Reason></s:Fault></s:Body>";
  // Both kinds of body go through the same checks, so the header has to be looked at before the
  // body is taken either way.
  for (const std::string& body : {result, fault}) {
    // Builds a reply around the body of the current round; the header is the one part that varies.
    const auto reply = [&](const std::string& header) {
      return Message::ReadFrom("<s:Envelope xmlns:s=\"" + Soap12Ns + "\"><s:Header>" + header + "</s:Header>" + body +
                               "</s:Envelope>");
    };
    try {
      DataContractOperationFormatter::DeserializeReply(get, reply(SecurityHeader));
      ADD_FAILURE() << "no exception";
    } catch (const ProtocolException& error) {
      // The client side gives the same sentence as the service's fault, compared in full.
      EXPECT_EQ(error.Message(), SecurityNotUnderstood);
    } catch (const FaultException<>&) {
      // Getting here would mean that the fault in the body was read before the header was checked.
      ADD_FAILURE() << "the fault was taken";
    }
    // Without mustUnderstand the header is ignored.
    const std::string optional = "<wsse:Security xmlns:wsse=\"" + WsseNs + "\"/>";
    // With the header optional, each body has its usual effect: the result is returned and the
    // fault is thrown.
    if (body == result) {
      EXPECT_EQ(DataContractOperationFormatter::DeserializeReply(get, reply(optional)).As<std::string>(), "order 7");
    } else {
      EXPECT_THROW(DataContractOperationFormatter::DeserializeReply(get, reply(optional)), FaultException<>);
    }
  }
}

// Request errors are the caller's: one warning per request, with a message
// saying so. The operation's own exceptions stay errors.
TEST_F(MessageDispatchTest, RequestErrorsAreLoggedOnceAtWarnAsTheCallersErrors) {
  const std::string soap11Get = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Get "
                                "xmlns=\"http://tempuri.org/\"><id>1</id></Get></s:Body></s:Envelope>";
  // One request, and the level and opening words of the last record it must leave in the log.
  struct Case {
    const char* What;
    const ServiceEndpoint* Endpoint;
    std::string Xml;
    std::string SoapAction;
    const char* Level;
    // A view is enough because the messages are constants of the behaviour and outlive the cases.
    std::string_view Message;
    std::size_t Records = 1;  // the records the call writes, the last at Level
  };
  // The two opening texts tell a caller's mistake from a failure inside the operation, so a log
  // can be searched for either.
  const std::string_view request = WCF::WCFErrorHandlerBehaviorAttribute::RequestErrorMessage;
  const std::string_view operation = WCF::WCFErrorHandlerBehaviorAttribute::HandleErrorMessage;
  // Five requests fail before the operation runs and leave a warning; the last two reach Get and
  // leave an error.
  const Case cases[] = {
      {"a version mismatch", soap12, soap11Get, "http://tempuri.org/IOrderService/Get", "WARN", request},
      {"an unknown action", soap12, Soap12Request("urn:nothing", "<Get xmlns=\"http://tempuri.org/\"/>"), "", "WARN",
       request},
      {"no action", soap12,
       "<s:Envelope xmlns:s=\"" + Soap12Ns + "\"><s:Body><Get xmlns=\"http://tempuri.org/\"/></s:Body></s:Envelope>",
       "", "WARN", request},
      {"a body that does not read", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Get xmlns=\"http://tempuri.org/\"><id>x</id></Get>"), "",
       "WARN", request},
      {"an unknown SOAPAction", soap11, soap11Get, "http://tempuri.org/IOrderService/Gone", "WARN", request},
      {"the operation's typed fault", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Get xmlns=\"http://tempuri.org/\"><id>42</id></Get>"),
       "", "ERROR", operation},
      // Left generic: the Info record of the reason comes first.
      {"the operation's other exception", soap12,
       Soap12Request("http://tempuri.org/IOrderService/Get", "<Get xmlns=\"http://tempuri.org/\"><id>13</id></Get>"),
       "", "ERROR", operation, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Events pile up over the whole loop, so each case counts from the number found before its
    // call.
    const std::size_t before = Events().size();
    const Message reply = Call(*c.Endpoint, c.Xml, c.SoapAction);
    ASSERT_TRUE(reply.IsFault());
    const auto events = Events();
    // A request error reported twice, once where it was found and again by the handler, would fail
    // here.
    ASSERT_EQ(events.size(), before + c.Records);
    // The last record is the one compared, so for Get(13) the Info record before it is counted but
    // not examined.
    EXPECT_EQ(events.back().level, c.Level);
    EXPECT_THAT(events.back().message, testing::StartsWith(std::string(c.Message)));
  }
  // Outside the handlers of a request error, nothing is one.
  EXPECT_FALSE(ChannelDispatcher::IsRequestError(FaultException<>("x")));
}

}  // namespace MessageDispatchTests
