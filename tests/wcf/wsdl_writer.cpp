// valdra_wsdl_writer: writes the WSDL of the order service of the tests, as
// a host publishes it, for Mono's svcutil to generate a client from; with
// "telemetry", that of the telemetry service (.NET's common types,
// dictionaries and a known type).
//
//   valdra_wsdl_writer <soap11|soap12> <service.wsdl> [telemetry]
#include <fstream>
#include <iostream>
#include <string>

#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"
#include "wcf/support/Telemetry.h"

int main(int argc, char** argv) {
  using namespace Valdra::Common::Toolkit::Platform;
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
  using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
  const bool telemetry = argc == 4 && std::string(argv[3]) == "telemetry";
  if ((argc != 3 && !telemetry) || (std::string(argv[1]) != "soap11" && std::string(argv[1]) != "soap12")) {
    std::cerr << "usage: valdra_wsdl_writer <soap11|soap12> <service.wsdl> [telemetry]\n";
    return 2;
  }
  try {
    const MessageVersion& version =
        std::string(argv[1]) == "soap11" ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10;
    ServiceHost host(telemetry ? Type::Of<Telemetry::TelemetryService>() : Type::Of<Shop::OrderService>());
    const ServiceEndpoint& endpoint = host.AddServiceEndpoint(
        telemetry ? Type::Of<Telemetry::ITelemetryService>() : Type::Of<Shop::IOrderService>(),
        "http://127.0.0.1:8080/orders", version);
    std::ofstream out(argv[2], std::ios::binary);
    out << WsdlExporter::ExportWsdl(host.Description(), endpoint, "http://127.0.0.1:8080/orders");
    return out ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "valdra_wsdl_writer: " << error.what() << "\n";
    return 1;
  }
}
