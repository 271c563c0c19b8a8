// shop_client: calls Get(ID) of the shop service (IShopService, as
// fault_service serves it) at URL, and prints what came back.
//
//   shop_client URL ID [--version soap11|soap12] [--encoding text|binary] [--ca FILE]
//               [--certificate FILE --private-key FILE]
//   shop_client net.tcp://HOST:PORT/PATH ID [--tls] [--ca FILE]
//               [--certificate FILE --private-key FILE]
//
//   reply               reply=TEXT                                  exit 0
//   the typed fault     detail.Type=..., detail.Message=...,        exit 3
//                       detail.StackTrace=..., detail.HelpLink=...,
//                       then detail.InnerException.Type=... down the
//                       chain ("null" for a null value)
//   another fault       code=..., subcode=... (when there is one),  exit 4
//                       reason=...
//   transport failure   error=EXCEPTION: MESSAGE                    exit 5
//   bad arguments       usage on standard error                     exit 2
// Values are printed on one line each: a backslash, carriage return or
// line feed in them is written as \\, \r or \n.
//
// An https:// URL uses transport security: the server's certificate is
// verified against --ca (or the system's CA store), host name included;
// --certificate and --private-key present a client certificate.
//
// A net.tcp:// URL calls over a net.tcp session (NetTcpBinding, binary SOAP
// 1.2; --version and --encoding do not apply): security None, or Transport
// (TLS, checked as for https) when --ca, --certificate or --tls is given.
#include <cctype>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "valdra/wcf.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

// The contract as the service declares it: the names make the data
// contracts and actions match.
namespace Shop {
class NotFoundFault : public WCF::WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
};
class IShopService {
 public:
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
};
}  // namespace Shop

VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>().Attribute(DataContractAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  type.Interface().Method("Get", &Shop::IShopService::Get, Platform::Reflection::Parameters("id"),
                          FaultContractAttribute::Of<Shop::NotFoundFault>());
}

namespace {

constexpr const char* kUsage =
    "usage: shop_client URL ID [--version soap11|soap12] [--encoding text|binary] [--ca FILE]\n"
    "                   [--certificate FILE --private-key FILE]\n"
    "       shop_client net.tcp://HOST:PORT/PATH ID [--tls] [--ca FILE] [--certificate FILE --private-key FILE]\n";

std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ValueOf(const std::optional<std::string>& value) { return value ? OneLine(*value) : "null"; }

void PrintRecord(const std::string& path, const WCF::WCFExceptionFaultBase& record) {
  std::cout << path << ".Type=" << ValueOf(record.Type()) << "\n"
            << path << ".Message=" << ValueOf(record.Message()) << "\n"
            << path << ".StackTrace=" << ValueOf(record.StackTrace()) << "\n"
            << path << ".HelpLink=" << ValueOf(record.HelpLink()) << "\n";
  if (record.InnerException()) {
    PrintRecord(path + ".InnerException", *record.InnerException());
  } else {
    std::cout << path << ".InnerException=null\n";
  }
}

struct Options {
  std::string url;
  int id = 0;
  std::string version;
  std::string encoding = "text";
  std::string ca, certificate, privateKey;
  bool tls = false;
};

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool IsNetTcp(const Options& options) { return StartsWithNoCase(options.url, "net.tcp:"); }

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--version" && hasValue) {
      options.version = argv[++i];
    } else if (argument == "--encoding" && hasValue) {
      options.encoding = argv[++i];
    } else if (argument == "--ca" && hasValue) {
      options.ca = argv[++i];
    } else if (argument == "--certificate" && hasValue) {
      options.certificate = argv[++i];
    } else if (argument == "--private-key" && hasValue) {
      options.privateKey = argv[++i];
    } else if (argument == "--tls") {
      options.tls = true;
    } else if (argument.rfind("--", 0) != 0 && positional == 0) {
      options.url = argument;
      ++positional;
    } else if (argument.rfind("--", 0) != 0 && positional == 1) {
      const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), options.id);
      if (error != std::errc{} || end != argument.data() + argument.size()) {
        std::cerr << "shop_client: the ID '" << argument << "' is not a number\n";
        return std::nullopt;
      }
      ++positional;
    } else {
      return std::nullopt;
    }
  }
  if (positional == 2 && IsNetTcp(options)) {
    // net.tcp has one encoding and one version of its own.
    if (!options.version.empty() || options.encoding != "text" ||
        options.certificate.empty() != options.privateKey.empty()) {
      return std::nullopt;
    }
    return options;
  }
  // Binary speaks SOAP 1.2 only, and is its default version.
  if (options.tls) return std::nullopt;
  if (options.version.empty()) options.version = options.encoding == "binary" ? "soap12" : "soap11";
  if (positional != 2 || (options.version != "soap11" && options.version != "soap12") ||
      (options.encoding != "text" && options.encoding != "binary") ||
      (options.encoding == "binary" && options.version != "soap12") ||
      options.certificate.empty() != options.privateKey.empty()) {
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  const auto mode = StartsWithNoCase(options->url, "https:") ? BasicHttpSecurityMode::Transport
                                                             : BasicHttpSecurityMode::None;
  std::unique_ptr<Binding> binding;
  if (IsNetTcp(*options)) {
    // Certificate options ask for TLS: they mean nothing without it.
    const bool tls = options->tls || !options->ca.empty() || !options->certificate.empty();
    binding = std::make_unique<NetTcpBinding>(tls ? SecurityMode::Transport : SecurityMode::None);
  } else if (options->encoding == "binary") {
    binding = std::make_unique<CustomBinding>(MessageEncoding::Binary, mode);
  } else if (options->version == "soap11") {
    binding = std::make_unique<BasicHttpBinding>(mode);
  } else {
    binding = std::make_unique<Soap12HttpBinding>(mode);
  }
  binding->Security().CaFile = options->ca;
  binding->Security().ClientCertificateFile = options->certificate;
  binding->Security().ClientPrivateKeyFile = options->privateKey;

  try {
    ChannelFactory<Shop::IShopService> shop(*binding, options->url);
    const std::string reply = shop.Call(&Shop::IShopService::Get, options->id);
    std::cout << "reply=" << OneLine(reply) << "\n";
    return 0;
  } catch (const FaultException<Shop::NotFoundFault>& fault) {
    PrintRecord("detail", fault.Detail());
    return 3;
  } catch (const FaultException<>& fault) {
    std::cout << "code=" << OneLine(fault.Code().Name()) << "\n";
    if (fault.Code().SubCode()) std::cout << "subcode=" << OneLine(fault.Code().SubCode()->Name()) << "\n";
    std::cout << "reason=" << OneLine(fault.Reason().GetMatchingTranslation().Text()) << "\n";
    return 4;
  } catch (const Platform::ArgumentException& error) {
    std::cerr << "shop_client: " << error.Message() << "\n" << kUsage;
    return 2;
  } catch (const Platform::Exception& error) {
    std::cout << "error=" << error.GetType().Name() << ": " << OneLine(error.Message()) << "\n";
    return 5;
  } catch (const std::exception& error) {
    std::cout << "error=" << OneLine(error.what()) << "\n";
    return 5;
  }
}
