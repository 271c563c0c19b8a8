// valdra_fault_writer: writes one fault message the way a service of this
// toolkit sends it, and beside it the fields a .NET reader must find in it.
//
//   valdra_fault_writer <case> <message.xml> <expected.txt>
//
// The cases are soap11-notfound, soap12-notfound, soap11-deep, soap12-deep,
// soap11-exception, soap12-exception, soap11-order, soap12-order,
// soap11-telemetry and soap12-telemetry (the reply of
// ITelemetryService.Record: DateTime, TimeSpan, Guid, byte[], dictionaries
// and a known type; read-telemetry reads Mono's), soap11-mustunderstand and
// soap12-mustunderstand (a host's MustUnderstand fault for a request with a
// wsse:Security header). An order case is the
// reply of IOrderService.Place dispatched by a host from a request message
// (an order with collections of numbers, text, enums and lines, a derived
// line and a null one); read-order reads such a reply written by Mono and
// writes the fields it found in place of the expected ones. The others carry a Shop.NotFoundFault detail (the five members of
// WCFExceptionFaultBase with a two-deep inner chain, nulls and text that
// needs escaping, and one member of its own), or the exception detail of a
// declared fault (a Shop.OtherError carrying only its message). Both are
// exceptions raised in an operation and promoted by WCFErrorHandlerHelper
// for the Shop service of the tests. A deep case is a NotFoundFault of an
// exception with an inner chain of Shop::LongChainLength links, of which
// the detail carries the first WCFExceptionFaultBase::MaxInnerRecords().
// tests/wcf/mono/FaultReader.cs prints the same fields, in the same form,
// from what Mono's MessageFault.CreateFault and GetDetail<T> read.
#include <fstream>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "valdra/platform/reflection/Type.h"
#include "valdra/platform/serialization/ExceptionDataContract.h"
#include "valdra/platform/servicemodel/ContractDescription.h"
#include "valdra/platform/servicemodel/DataContractOperationFormatter.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/Message.h"
#include "valdra/wcf/WCFErrorHandlerHelper.h"
#include "valdra/wcf/WCFExceptionFaultBase.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"
#include "wcf/support/Telemetry.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using Valdra::Common::Toolkit::Platform::Exception;
using Valdra::Common::Toolkit::Platform::Reflection::Type;
using Valdra::Common::Toolkit::WCF::WCFErrorHandlerHelper;

// The texts the writer puts in; the device's message holds a control
// character, which XML cannot carry: it travels as U+FFFD.
const std::string DeviceMessage = "device\x01 busy";
const std::string DeviceMessageAsRead = "device\xEF\xBF\xBD busy";
const std::string NotFoundMessage =
    "Order 42 & <item> \"A\" not found\r\nsecond line caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
const std::string ItemKey = "42 > 41";
const std::string LockedMessage = "Order 42 is locked & <busy>\r\n\xE2\x82\xAC";

// An operation named Get, as IShopService declares it, raising the
// exceptions the shop's contract declares faults for.
struct Writer {
  static void Get(bool notFound, bool deep) {
    if (!notFound) throw Shop::OtherError(LockedMessage);
    if (deep) throw Shop::NotFoundError(NotFoundMessage, ItemKey, Shop::MakeLongChain(Shop::LongChainLength));
    auto device = std::make_shared<Shop::DeviceError>(DeviceMessage);
    device->SetHelpLink("https://help.example/device");
    auto io = std::make_shared<Shop::IoError>("read failed:\tsector 7 < 8", device);
    Shop::NotFoundError error(NotFoundMessage, ItemKey, io);
    error.SetHelpLink("https://help.example/shop?id=42&lang=en");
    throw error;
  }
};

// The printed form both programs share: a quoted string with \\ \" \r \n \t
// escaped and other control characters as \uXXXX, or null.
std::string Quote(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const char c : *text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char* digits = "0123456789ABCDEF";
          out += "\\u00";
          out += digits[(c >> 4) & 0xF];
          out += digits[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The record of `error` as the detail carries it: `level` links below the
// outermost, the chain cut after MaxInnerRecords().
void PrintRecord(std::ostream& out, const std::string& path, const Exception* error, int level = 0) {
  if (error == nullptr || level > Valdra::Common::Toolkit::WCF::WCFExceptionFaultBase::MaxInnerRecords()) {
    out << path << ": null\n";
    return;
  }
  out << path << ".HelpLink: " << Quote(error->HelpLink()) << "\n";
  PrintRecord(out, path + ".InnerException", error->InnerException().get(), level + 1);
  out << path << ".Message: " << Quote(error->Message() == DeviceMessage ? DeviceMessageAsRead : error->Message()) << "\n";
  out << path << ".StackTrace: " << Quote(error->StackTrace()) << "\n";
  out << path << ".Type: " << Quote(error->GetType().FullName()) << "\n";
}

const char* StateName(Shop::OrderState state) {
  switch (state) {
    case Shop::OrderState::Open: return "Open";
    case Shop::OrderState::Shipped: return "Shipped";
    case Shop::OrderState::Cancelled: return "Cancelled";
  }
  return "?";
}

// The fields of an order, in the form FaultReader.cs prints them.
void PrintOrder(std::ostream& expected, const Shop::Order& order) {
  expected << "Order.Id: " << order.Id << "\n";
  expected << "Order.State: " << StateName(order.State) << "\n";
  for (std::size_t i = 0; i < order.Quantities.size(); ++i) {
    expected << "Order.Quantities[" << i << "]: " << order.Quantities[i] << "\n";
  }
  for (std::size_t i = 0; i < order.Tags.size(); ++i) expected << "Order.Tags[" << i << "]: " << Quote(order.Tags[i]) << "\n";
  for (std::size_t i = 0; i < order.Lines.size(); ++i) {
    const Shop::Line* line = order.Lines[i].get();
    expected << "Order.Lines[" << i << "]: ";
    if (line == nullptr) {
      expected << "null\n";
      continue;
    }
    const auto* special = dynamic_cast<const Shop::SpecialLine*>(line);
    expected << (special ? "Shop.SpecialLine " : "Shop.Line ") << Quote(line->Sku) << " " << line->Count;
    if (special) expected << " " << special->Discount;
    expected << "\n";
  }
  for (std::size_t i = 0; i < order.History.size(); ++i) {
    expected << "Order.History[" << i << "]: " << StateName(order.History[i]) << "\n";
  }
  expected << "Order.Note: " << (order.Note ? Quote(*order.Note) : std::string("null")) << "\n";
}

// The reply of Place for the sample order, dispatched as a transport would.
int RunOrder(const MessageVersion& version, const std::string& xmlPath, const std::string& expectedPath) {
  using namespace Valdra::Common::Toolkit::Platform;
  ServiceModel::ServiceHost host(Type::Of<Shop::OrderService>());
  const ServiceModel::ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "http://127.0.0.1/orders", version);
  host.Open();
  const Shop::Order order = Shop::SampleOrder();
  const auto& place = *ServiceModel::ContractDescription::GetContract(Type::Of<Shop::IOrderService>()).FindOperation("Place");
  const Message request = ServiceModel::DataContractOperationFormatter::SerializeRequest(
      version, place, {Object::Ref(order), Object::Ref(order.Quantities), Object(order.State)});
  // SOAP 1.1 carries the action outside the envelope, as HTTP's SOAPAction.
  Message received = Message::ReadFrom(request.ToXml());
  received.Headers().SetAction(request.Headers().Action());
  const Message reply = host.DispatchMessage(endpoint, received);

  std::ofstream xml(xmlPath, std::ios::binary);
  xml << reply.ToXml();
  std::ofstream expected(expectedPath, std::ios::binary);
  expected << "IsFault: False\n";
  expected << "Action: " << Quote(version == MessageVersion::Soap11 ? std::string() : place.ReplyAction()) << "\n";
  PrintOrder(expected, order);
  return xml && expected ? 0 : 1;
}

// The other way: the reply of Place as Mono wrote it, read by the client
// side of the operation formatter; its fields go to `actualPath`.
int ReadOrder(const std::string& xmlPath, const std::string& actualPath) {
  using namespace Valdra::Common::Toolkit::Platform;
  std::ifstream in(xmlPath, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto& place = *ServiceModel::ContractDescription::GetContract(Type::Of<Shop::IOrderService>()).FindOperation("Place");
  const Object result = ServiceModel::DataContractOperationFormatter::DeserializeReply(place, Message::ReadFrom(xml));
  std::ofstream actual(actualPath, std::ios::binary);
  PrintOrder(actual, result.As<Shop::Order>());
  return actual ? 0 : 1;
}

// The reply of ITelemetryService.Record for the sample reading: .NET's
// DateTime, TimeSpan, Guid, byte[] and dictionaries, a known derived type.
int RunTelemetry(const MessageVersion& version, const std::string& xmlPath, const std::string& expectedPath) {
  using namespace Valdra::Common::Toolkit::Platform;
  ServiceModel::ServiceHost host(Type::Of<Telemetry::TelemetryService>());
  const ServiceModel::ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Telemetry::ITelemetryService>(), "http://127.0.0.1/telemetry", version);
  host.Open();
  const Telemetry::Reading reading = Telemetry::SampleReading();
  const auto& record =
      *ServiceModel::ContractDescription::GetContract(Type::Of<Telemetry::ITelemetryService>()).FindOperation("Record");
  const Message request = ServiceModel::DataContractOperationFormatter::SerializeRequest(version, record, {Object::Ref(reading)});
  Message received = Message::ReadFrom(request.ToXml());
  received.Headers().SetAction(request.Headers().Action());
  const Message reply = host.DispatchMessage(endpoint, received);

  std::ofstream xml(xmlPath, std::ios::binary);
  xml << reply.ToXml();
  std::ofstream expected(expectedPath, std::ios::binary);
  expected << "IsFault: False\n";
  expected << "Action: " << Quote(version == MessageVersion::Soap11 ? std::string() : record.ReplyAction()) << "\n";
  Telemetry::PrintReading(expected, reading);
  return xml && expected ? 0 : 1;
}

// The other way: the reply of Record as Mono wrote it.
int ReadTelemetry(const std::string& xmlPath, const std::string& actualPath) {
  using namespace Valdra::Common::Toolkit::Platform;
  std::ifstream in(xmlPath, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto& record =
      *ServiceModel::ContractDescription::GetContract(Type::Of<Telemetry::ITelemetryService>()).FindOperation("Record");
  const Object result = ServiceModel::DataContractOperationFormatter::DeserializeReply(record, Message::ReadFrom(xml));
  std::ofstream actual(actualPath, std::ios::binary);
  Telemetry::PrintReading(actual, result.As<Telemetry::Reading>());
  return actual ? 0 : 1;
}

// The reply of a host to a Get carrying a wsse:Security header that must be
// understood: the MustUnderstand fault, with its NotUnderstood header in
// SOAP 1.2.
int RunMustUnderstand(const MessageVersion& version, const std::string& xmlPath, const std::string& expectedPath) {
  using namespace Valdra::Common::Toolkit::Platform;
  const bool soap11 = version == MessageVersion::Soap11;
  const std::string wsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
  ServiceModel::ServiceHost host(Type::Of<Shop::OrderService>());
  const ServiceModel::ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "http://127.0.0.1/orders", version);
  host.Open();
  const auto& get = *ServiceModel::ContractDescription::GetContract(Type::Of<Shop::IOrderService>()).FindOperation("Get");
  std::string text = ServiceModel::DataContractOperationFormatter::SerializeRequest(version, get, {Object(42)}).ToXml();
  const std::string security = "<wsse:Security s:mustUnderstand=\"1\" xmlns:wsse=\"" + wsse + "\"/>";
  const std::size_t header = text.find("<s:Header>");
  text.insert(header == std::string::npos ? text.find("<s:Body") : header + 10,
              header == std::string::npos ? "<s:Header>" + security + "</s:Header>" : security);
  Message received = Message::ReadFrom(text);
  received.Headers().SetAction(get.Action());
  const Message reply = host.DispatchMessage(endpoint, received);

  std::ofstream xml(xmlPath, std::ios::binary);
  xml << reply.ToXml();
  std::ofstream expected(expectedPath, std::ios::binary);
  expected << "IsFault: True\n";
  expected << "Action: " << Quote(soap11 ? std::string() : std::string(version.DefaultFaultAction())) << "\n";
  expected << "Code: " << Quote("{" + std::string(version.EnvelopeNamespace()) + "}MustUnderstand") << "\n";
  expected << "Reason: "
           << Quote("The header 'Security' from the namespace '" + wsse +
                    "' was not understood by the recipient of this message, causing the message to not be processed.  "
                    "This error typically indicates that the sender of this message has enabled a communication "
                    "protocol that the receiver cannot process.  Please ensure that the configuration of the client's "
                    "binding is consistent with the service's binding. ")
           << "\n";
  if (!soap11) {
    expected << "Reason.XmlLang: " << Quote(std::string("en-US")) << "\n";
    expected << "NotUnderstood: " << Quote("{" + wsse + "}Security") << "\n";
  }
  return xml && expected ? 0 : 1;
}

int Run(const std::string& name, const std::string& xmlPath, const std::string& expectedPath) {
  if (name == "read-order") return ReadOrder(xmlPath, expectedPath);
  if (name == "read-telemetry") return ReadTelemetry(xmlPath, expectedPath);
  const bool soap11 = name.starts_with("soap11-");
  if (name.ends_with("-mustunderstand") && (soap11 || name.starts_with("soap12-"))) {
    return RunMustUnderstand(soap11 ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10, xmlPath,
                             expectedPath);
  }
  if (name.ends_with("-telemetry") && (soap11 || name.starts_with("soap12-"))) {
    return RunTelemetry(soap11 ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10, xmlPath, expectedPath);
  }
  if (name.ends_with("-order") && (soap11 || name.starts_with("soap12-"))) {
    return RunOrder(soap11 ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10, xmlPath, expectedPath);
  }
  const bool deep = name.ends_with("-deep");
  const bool notFound = deep || name.ends_with("-notfound");
  if ((!soap11 && !name.starts_with("soap12-")) || (!notFound && !name.ends_with("-exception"))) {
    std::cerr << "valdra_fault_writer: unknown case " << name << "\n";
    return 2;
  }
  const MessageVersion& version = soap11 ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10;

  // The real road: the exception raised in an operation named Get,
  // promoted for the shop service.
  std::optional<Message> promoted;
  std::shared_ptr<const Exception> raised;
  try {
    Writer::Get(notFound, deep);
  } catch (const Shop::NotFoundError& error) {
    raised = std::make_shared<Shop::NotFoundError>(error);
  } catch (const Shop::OtherError& error) {
    raised = std::make_shared<Shop::OtherError>(error);
  }
  WCFErrorHandlerHelper::PromoteException(Type::Of<Shop::ShopService>(), *raised, version, promoted);
  if (!promoted) {
    std::cerr << "valdra_fault_writer: the exception was not promoted\n";
    return 1;
  }
  const Message& message = *promoted;
  const std::string reason = raised->Message();

  std::ofstream xml(xmlPath, std::ios::binary);
  xml << message.ToXml();

  std::ofstream expected(expectedPath, std::ios::binary);
  expected << "IsFault: True\n";
  // SOAP 1.1 carries no action in the envelope.
  expected << "Action: " << Quote(soap11 ? std::string() : message.Headers().Action()) << "\n";
  expected << "Code: " << Quote(soap11 ? "{" + std::string(version.EnvelopeNamespace()) + "}Client"
                                       : "{" + std::string(version.EnvelopeNamespace()) + "}Sender")
           << "\n";
  expected << "Reason: " << Quote(reason) << "\n";
  if (!soap11) expected << "Reason.XmlLang: " << Quote(std::string("en-US")) << "\n";
  if (notFound) {
    expected << "Detail: Shop.NotFoundFault\n";
    PrintRecord(expected, "Detail", raised.get());
    expected << "Detail.ItemKey: " << Quote(ItemKey) << "\n";
  } else {
    expected << "Detail: Shop.OtherError\n";
    expected << "Detail.Message: " << Quote(LockedMessage) << "\n";
    expected << "Detail.InnerException: null\n";
    expected << "Detail.HelpLink: null\n";
    expected << "Detail.HResult: " << ExceptionDataContract::DefaultHResult << "\n";
  }
  return xml && expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: valdra_fault_writer <case> <message.xml> <expected.txt>\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::cerr << "valdra_fault_writer: " << error.what() << "\n";
    return 1;
  }
}
