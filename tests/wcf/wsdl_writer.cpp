// valdra_wsdl_writer: writes the WSDL of the order service of the tests, as
// a host publishes it, for Mono's svcutil to generate a client from.
//
//   valdra_wsdl_writer <soap11|soap12> <service.wsdl>
#include <fstream>
#include <iostream>
#include <string>

#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/WsdlExporter.h"
#include "wcf/support/Orders.h"
#include "wcf/support/Shop.h"

int main(int argc, char** argv) {
  using namespace Valdra::Common::Toolkit::Platform;
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
  using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
  using namespace Valdra::Common::Toolkit::Platform::Reflection;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel::Channels;
using namespace Valdra::Common::Toolkit::Platform::Reflection;
  if (argc != 3 || (std::string(argv[1]) != "soap11" && std::string(argv[1]) != "soap12")) {
    std::cerr << "usage: valdra_wsdl_writer <soap11|soap12> <service.wsdl>\n";
    return 2;
  }
  try {
    const MessageVersion& version =
        std::string(argv[1]) == "soap11" ? MessageVersion::Soap11 : MessageVersion::Soap12WSAddressing10;
    ServiceHost host(Type::Of<Shop::OrderService>());
    const ServiceEndpoint& endpoint =
        host.AddServiceEndpoint(Type::Of<Shop::IOrderService>(), "http://127.0.0.1:8080/orders", version);
    std::ofstream out(argv[2], std::ios::binary);
    out << WsdlExporter::ExportWsdl(host.Description(), endpoint, "http://127.0.0.1:8080/orders");
    return out ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "valdra_wsdl_writer: " << error.what() << "\n";
    return 1;
  }
}
