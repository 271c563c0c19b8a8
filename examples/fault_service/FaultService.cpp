// fault_service: hosts a small shop service whose Get operation throws a
// Shop::NotFoundError for order 42, caused by a StorageError that a
// DiskError caused (an inner chain two deep).
//
//   fault_service [--version soap11|soap12]
//       prints the typed fault message the error-handler behaviour answers
//       Get(42) with (default soap12), and exits;
//   fault_service --serve URL [--version soap11|soap12] [--encoding text|binary]
//                 [--certificate FILE --private-key FILE [--client-ca FILE]]
//                 [--max-inner-records N] [--threads N]
//       serves IShopService at URL (an http://, https:// or net.tcp://
//       address; port 0 takes an ephemeral port) with BasicHttpBinding
//       (soap11, the default) or the SOAP 1.2 binding (soap12), until
//       SIGINT or SIGTERM; a net.tcp:// URL is served with NetTcpBinding
//       (binary SOAP 1.2 sessions), with transport security (TLS) when
//       --certificate and --private-key are given, without it otherwise;
//       --encoding binary serves .NET Binary XML (the CustomBinding of
//       binary encoding over HTTP, SOAP 1.2; the default version then).
//       It prints "listening on ADDRESS" (with the port bound) once it
//       serves, answers `GET ADDRESS?wsdl` with its WSDL (for svcutil),
//       and writes one log record per call. --max-inner-records sets
//       WCFExceptionFaultBase::SetMaxInnerRecords (default 122), for
//       clients whose reader quotas differ from the default. --threads
//       sets the host's TransportThreadCount (default 0: one per core).
//
// Operations: Get(id) answers "order <id>", but Get(42) raises the promoted
// NotFoundFault with its two inner exceptions, and Get(-n) (n up to
// 100,000) one whose inner chain is n StorageErrors long ("link 1",
// outermost, to "link n"), a deep fault for trying a client's quotas;
// Place(order) answers the order it was given.
#include <signal.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "valdra/log.h"
#include "valdra/wcf.h"

using namespace Valdra::Common::Toolkit;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using namespace Valdra::Common::Toolkit::Platform::Serialization;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;

namespace Shop {

class StorageError : public Platform::Exception {
 public:
  using Exception::Exception;
};
class NotFoundError : public Platform::Exception {
 public:
  using Exception::Exception;
};
class DiskError : public Platform::Exception {
 public:
  using Exception::Exception;
};
class NotFoundFault : public WCF::WCFExceptionFaultBase {
 public:
  NotFoundFault() = default;
  explicit NotFoundFault(const Platform::Exception& error) : WCFExceptionFaultBase(error) {}
};

enum class OrderState { Open = 0, Shipped = 1, Cancelled = 2 };

struct OrderLine {
  std::string Sku;
  int Count = 0;
};

struct Order {
  int Id = 0;
  OrderState State = OrderState::Open;
  std::vector<std::string> Tags;
  std::vector<OrderLine> Lines;
};

class IShopService {
 public:
  virtual ~IShopService() = default;
  virtual std::string Get(int id) = 0;
  virtual Order Place(Order order) = 0;
};

class ShopService : public IShopService {
 public:
  std::string Get(int id) override {
    if (id < 0 && id >= -MaxChainLinks) {
      throw NotFoundError("Order " + std::to_string(id) + " was not found", LongChain(-id));
    }
    if (id == 42) {
      try {
        ReadShelfIndex(7);
      } catch (const StorageError&) {
        // The error handler writes the record of this call.
        throw NotFoundError("Order " + std::to_string(id) + " was not found", Platform::Exception::CaptureCurrent());
      }
    }
    Log::ValdraLogger::WriteLog("Get(" + std::to_string(id) + ") answered");
    return "order " + std::to_string(id);
  }

  Order Place(Order order) override {
    Log::ValdraLogger::WriteLog("Place(order " + std::to_string(order.Id) + ") answered");
    return order;
  }

 private:
  static void ReadShelfIndex(int shelf) {
    try {
      ReadSector(12);
    } catch (const DiskError&) {
      throw StorageError("the index of shelf " + std::to_string(shelf) + " is unreadable",
                         Platform::Exception::CaptureCurrent());
    }
  }
  // Bounds what one call can make the service build.
  static constexpr int MaxChainLinks = 100000;

  // links StorageErrors, "link 1" outermost; made from the innermost out.
  static std::shared_ptr<const Platform::Exception> LongChain(int links) {
    std::shared_ptr<const Platform::Exception> chain;
    for (int link = links; link >= 1; --link) {
      // Made here rather than in make_shared, so that its stack-trace text
      // names this function.
      StorageError error("link " + std::to_string(link), chain);
      chain = std::make_shared<StorageError>(std::move(error));
    }
    return chain;
  }
  static void ReadSector(int sector) { throw DiskError("sector " + std::to_string(sector) + " cannot be read"); }
};

}  // namespace Shop

VALDRA_TYPE(Shop::StorageError, (Platform::Exception))
VALDRA_TYPE(Shop::NotFoundError, (Platform::Exception))
VALDRA_TYPE(Shop::DiskError, (Platform::Exception))
VALDRA_TYPE_DECLARATION(Shop::NotFoundFault, type) {
  type.Bases<WCF::WCFExceptionFaultBase>()
      .Attribute(DataContractAttribute())
      .Attribute(WCF::WCFExceptionTypeAttribute::Of<Shop::NotFoundError>())
      .Constructor<const Platform::Exception&>();
}
VALDRA_TYPE_DECLARATION(Shop::OrderState, type) {
  type.EnumMember("Open", Shop::OrderState::Open)
      .EnumMember("Shipped", Shop::OrderState::Shipped)
      .EnumMember("Cancelled", Shop::OrderState::Cancelled);
}
VALDRA_TYPE_DECLARATION(Shop::OrderLine, type) {
  type.Attribute(DataContractAttribute())
      .Property("Sku", &Shop::OrderLine::Sku, DataMemberAttribute())
      .Property("Count", &Shop::OrderLine::Count, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::Order, type) {
  type.Attribute(DataContractAttribute())
      .Property("Id", &Shop::Order::Id, DataMemberAttribute())
      .Property("State", &Shop::Order::State, DataMemberAttribute())
      .Property("Tags", &Shop::Order::Tags, DataMemberAttribute())
      .Property("Lines", &Shop::Order::Lines, DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::IShopService, type) {
  type.Interface()
      .Method("Get", &Shop::IShopService::Get, Platform::Reflection::Parameters("id"),
              FaultContractAttribute::Of<Shop::NotFoundFault>())
      .Method("Place", &Shop::IShopService::Place, Platform::Reflection::Parameters("order"));
}
VALDRA_TYPE_DECLARATION(Shop::ShopService, type) {
  type.Bases<Shop::IShopService>().Attribute(WCF::WCFErrorHandlerBehaviorAttribute(type.DeclaredType()));
}

namespace {

constexpr const char* Usage =
    "usage: fault_service [--version soap11|soap12]\n"
    "       fault_service --serve URL [--version soap11|soap12] [--encoding text|binary]\n"
    "                     [--certificate FILE --private-key FILE [--client-ca FILE]]\n"
    "                     [--max-inner-records N] [--threads N]\n";

struct Options {
  std::string version;
  std::string encoding = "text";
  std::string serve;
  std::string certificate;
  std::string privateKey;
  std::string clientCa;
  std::string maxInnerRecords;
  std::size_t threads = 0;
};

int Serve(const Options& options) {
  // Blocked here, before any thread starts, so that every thread of the
  // listeners inherits the mask and sigwait below takes the signal.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const bool https = options.serve.rfind("https://", 0) == 0;
  const bool netTcp = options.serve.rfind("net.tcp://", 0) == 0;
  const auto mode = https ? Channels::BasicHttpSecurityMode::Transport : Channels::BasicHttpSecurityMode::None;
  std::unique_ptr<Channels::Binding> binding;
  if (netTcp) {
    binding = std::make_unique<Channels::NetTcpBinding>(options.certificate.empty() ? Channels::SecurityMode::None
                                                                                    : Channels::SecurityMode::Transport);
  } else if (options.encoding == "binary") {
    binding = std::make_unique<Channels::CustomBinding>(Channels::MessageEncoding::Binary, mode);
  } else if (options.version == "soap12") {
    binding = std::make_unique<Channels::Soap12HttpBinding>(mode);
  } else {
    binding = std::make_unique<Channels::BasicHttpBinding>(mode);
  }
  binding->Security().CertificateChainFile = options.certificate;
  binding->Security().PrivateKeyFile = options.privateKey;
  binding->Security().ClientCertificateAuthorityFile = options.clientCa;

  ServiceHost host(Platform::Reflection::Type::Of<Shop::ShopService>());
  host.SetTransportThreadCount(options.threads);
  const ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Platform::Reflection::Type::Of<Shop::IShopService>(), *binding, options.serve);
  auto metadata = std::make_shared<ServiceMetadataBehavior>();
  metadata->SetHttpGetEnabled(true);
  metadata->SetHttpsGetEnabled(true);
  host.Description().Behaviors().push_back(std::move(metadata));
  host.Open();
  std::cout << "listening on " << endpoint.ListenUri() << std::endl;
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::cout << "stopping on " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << std::endl;
  host.Close();
  return 0;
}

int PrintFault(const Options& options) {
  ServiceHost host(Platform::Reflection::Type::Of<Shop::ShopService>());
  host.AddServiceEndpoint(Platform::Reflection::Type::Of<Shop::IShopService>(), "urn:shop",
                          options.version == "soap11" ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10);
  host.Open();
  std::cout << host.Dispatch("Get", {42}).ToXml() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--version" && hasValue) {
      options.version = argv[++i];
    } else if (argument == "--encoding" && hasValue) {
      options.encoding = argv[++i];
    } else if (argument == "--serve" && hasValue) {
      options.serve = argv[++i];
    } else if (argument == "--certificate" && hasValue) {
      options.certificate = argv[++i];
    } else if (argument == "--private-key" && hasValue) {
      options.privateKey = argv[++i];
    } else if (argument == "--client-ca" && hasValue) {
      options.clientCa = argv[++i];
    } else if (argument == "--max-inner-records" && hasValue) {
      options.maxInnerRecords = argv[++i];
    } else if (argument == "--threads" && hasValue) {
      const std::string count = argv[++i];
      std::size_t end = 0;
      unsigned long threads = 0;
      try {
        threads = std::stoul(count, &end);
      } catch (const std::exception&) {
        end = 0;
      }
      if (count.empty() || end != count.size() || count.front() == '-' || threads > 1024) {
        std::cerr << "fault_service: --threads takes a number of threads, 0 (one per core) to 1024\n";
        return 2;
      }
      options.threads = threads;
    } else {
      std::cerr << Usage;
      return 2;
    }
  }
  if (options.version.empty()) {
    options.version = options.serve.empty() || options.encoding == "binary" ? "soap12" : "soap11";
  }
  if (options.encoding != "text" && options.encoding != "binary") {
    std::cerr << "fault_service: unknown encoding '" << options.encoding << "' (text or binary)\n";
    return 2;
  }
  if (options.encoding == "binary" && options.version != "soap12") {
    std::cerr << "fault_service: the binary encoding speaks SOAP 1.2 (--version soap12)\n";
    return 2;
  }
  if (options.version != "soap11" && options.version != "soap12") {
    std::cerr << "fault_service: unknown version '" << options.version << "' (soap11 or soap12)\n";
    return 2;
  }
  const bool tlsOptions = !options.certificate.empty() || !options.privateKey.empty() || !options.clientCa.empty();
  const bool secureServe = options.serve.rfind("https://", 0) == 0 || options.serve.rfind("net.tcp://", 0) == 0;
  if (tlsOptions && !secureServe) {
    std::cerr << "fault_service: --certificate, --private-key and --client-ca need --serve with an https:// or "
                 "net.tcp:// URL\n";
    return 2;
  }
  try {
    if (!options.maxInnerRecords.empty()) {
      std::size_t end = 0;
      int records = -1;
      try {
        records = std::stoi(options.maxInnerRecords, &end);
      } catch (const std::exception&) {
        end = 0;
      }
      if (end != options.maxInnerRecords.size() || records < 0) {
        std::cerr << "fault_service: --max-inner-records takes a number of records, 0 or more\n";
        return 2;
      }
      WCF::WCFExceptionFaultBase::SetMaxInnerRecords(records);
    }
    return options.serve.empty() ? PrintFault(options) : Serve(options);
  } catch (const std::exception& error) {
    std::cerr << "fault_service: " << error.what() << "\n";
    return 1;
  }
}
