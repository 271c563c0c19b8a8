// valdra_fault_writer: writes one fault message the way a service of this
// toolkit sends it, and beside it the fields a .NET reader must find in it.
//
//   valdra_fault_writer <case> <message.xml> <expected.txt>
//
// The cases are soap11-notfound, soap12-notfound, soap11-exception and
// soap12-exception: a Shop.NotFoundFault detail (the five members of
// WCFExceptionFaultBase with a two-deep inner chain, nulls and text that
// needs escaping, and one member of its own), or the exception detail of a
// declared fault (a Shop.OtherError carrying only its message).
// tests/wcf/mono/FaultReader.cs prints the same fields, in the same form,
// from what Mono's MessageFault.CreateFault and GetDetail<T> read.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "valdra/platform/servicemodel/DataContractBuilder.h"
#include "valdra/platform/servicemodel/DataContractNames.h"
#include "valdra/platform/servicemodel/ExceptionDataContract.h"
#include "valdra/platform/servicemodel/Message.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform::ServiceModel;

const std::string WcfNs = DataContractNames::NamespaceForClrNamespace("Valdra.Common.Toolkit.WCF");
const std::string ShopNs = DataContractNames::NamespaceForClrNamespace("Shop");

// A fault record as WCFExceptionFaultBase holds it.
struct FaultRecord {
  std::optional<std::string> HelpLink;
  const FaultRecord* InnerException = nullptr;
  std::string Message;
  std::optional<std::string> StackTrace;
  std::string Type;
  // What a reader finds where the message holds what XML cannot carry.
  std::optional<std::string> MessageAsRead = std::nullopt;
};

DataContractElement InnerRecordTree(const FaultRecord& record);

// The members of WCFExceptionFaultBase, in its namespace.
void AddBaseMembers(DataContractBuilder& builder, const FaultRecord& record) {
  builder.BeginClass(WcfNs)
      .AddText("HelpLink", record.HelpLink)
      .AddElement("InnerException",
                  record.InnerException ? std::optional(InnerRecordTree(*record.InnerException)) : std::nullopt)
      .AddText("Message", record.Message)
      .AddText("StackTrace", record.StackTrace)
      .AddText("Type", record.Type);
}

// Inner records are always plain WCFExceptionFaultBase objects.
DataContractElement InnerRecordTree(const FaultRecord& record) {
  DataContractBuilder builder("WCFExceptionFaultBase", WcfNs);
  AddBaseMembers(builder, record);
  return builder.Build();
}

// The printed form both programs share: a quoted string with \\ \" \r \n \t
// escaped and other control characters as \uXXXX, or null.
std::string Quote(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const char c : *text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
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

void PrintRecord(std::ostream& out, const std::string& path, const FaultRecord* record) {
  if (record == nullptr) {
    out << path << ": null\n";
    return;
  }
  out << path << ".HelpLink: " << Quote(record->HelpLink) << "\n";
  PrintRecord(out, path + ".InnerException", record->InnerException);
  out << path << ".Message: " << Quote(record->MessageAsRead.value_or(record->Message)) << "\n";
  out << path << ".StackTrace: " << Quote(record->StackTrace) << "\n";
  out << path << ".Type: " << Quote(record->Type) << "\n";
}

int Run(const std::string& name, const std::string& xmlPath, const std::string& expectedPath) {
  const bool soap11 = name.starts_with("soap11-");
  const bool notFound = name.ends_with("-notfound");
  if ((!soap11 && !name.starts_with("soap12-")) || (!notFound && !name.ends_with("-exception"))) {
    std::cerr << "valdra_fault_writer: unknown case " << name << "\n";
    return 2;
  }
  const MessageVersion& version = soap11 ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10;

  // The device's message holds a control character, which XML cannot carry:
  // it travels as U+FFFD.
  const FaultRecord device{"https://help.example/device", nullptr, "device\x01 busy", std::nullopt, "Shop.DeviceError",
                           "device\xEF\xBF\xBD busy"};
  const FaultRecord io{std::nullopt, &device, "read failed:\tsector 7 < 8",
                       "   at Shop.Storage::Read() in storage.cpp:line 7", "Shop.IoError"};
  const FaultRecord notFoundRecord{
      "https://help.example/shop?id=42&lang=en", &io,
      "Order 42 & <item> \"A\" not found\r\nsecond line caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
      "   at Shop.ShopService::Get(int) in shop_service.cpp:line 42\n", "Shop.NotFoundError"};
  const std::string itemKey = "42 > 41";
  const std::string exceptionMessage = "Order 42 is locked & <busy>\r\n\xE2\x82\xAC";

  std::optional<DataContractElement> detail;
  std::string reason;
  std::string action;
  if (notFound) {
    // The members of WCFExceptionFaultBase, then NotFoundFault's own.
    DataContractBuilder builder("NotFoundFault", ShopNs);
    AddBaseMembers(builder, notFoundRecord);
    builder.BeginClass(ShopNs).AddText("ItemKey", itemKey);
    detail = builder.Build();
    reason = notFoundRecord.Message;
    action = "http://tempuri.org/IShopService/GetNotFoundFaultFault";
  } else {
    detail = ExceptionDataContract("Shop.OtherError", exceptionMessage).ToElement();
    reason = exceptionMessage;
    action = "";  // the default fault action
  }
  const Message message = Message::CreateMessage(
      version, MessageFault::CreateFault(FaultCode::CreateSenderFaultCode(), FaultReason(reason), std::move(*detail)),
      action);

  std::ofstream xml(xmlPath, std::ios::binary);
  xml << message.ToXml();

  std::ofstream expected(expectedPath, std::ios::binary);
  expected << "IsFault: True\n";
  // SOAP 1.1 carries no action in the envelope.
  expected << "Action: " << Quote(soap11 ? std::string() : message.Headers().Action()) << "\n";
  expected << "Code: "
           << Quote(soap11 ? "{" + std::string(version.EnvelopeNamespace()) + "}Client"
                           : "{" + std::string(version.EnvelopeNamespace()) + "}Sender")
           << "\n";
  expected << "Reason: " << Quote(reason) << "\n";
  if (!soap11) expected << "Reason.XmlLang: " << Quote(std::string("en-US")) << "\n";
  if (notFound) {
    expected << "Detail: Shop.NotFoundFault\n";
    PrintRecord(expected, "Detail", &notFoundRecord);
    expected << "Detail.ItemKey: " << Quote(itemKey) << "\n";
  } else {
    expected << "Detail: Shop.OtherError\n";
    expected << "Detail.Message: " << Quote(exceptionMessage) << "\n";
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
