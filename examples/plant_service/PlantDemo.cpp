/*
 * Runs the service and both of its clients in one process and turns the outcome into an exit code.
 * The order carries the demo: the host opens before its address is read, and both clients
 * subscribe before the alarm is raised. RaiseAlarm returns only after both callbacks have ended,
 * so the results can be read straight afterwards without waiting.
 */
#include "PlantDemo.h"

#include <memory>
#include <ostream>
#include <string>

#include "AlarmSubscriber.h"
#include "PlantService.h"
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

namespace Plant {

using namespace Valdra::Common::Toolkit::Platform;
using ServiceModel::DuplexChannelFactory;
using ServiceModel::InstanceContext;
using ServiceModel::ServiceHost;
using ServiceModel::Channels::NetTcpBinding;
using ServiceModel::Channels::SecurityMode;

int RunPlantDemo(std::ostream& out) {
  const NetTcpBinding binding(SecurityMode::None);
  auto service = std::make_shared<PlantService>();
  ServiceHost host(service);
  host.AddServiceEndpoint(Reflection::Type::Of<IPlantService>(), binding, "net.tcp://127.0.0.1:0/plant");
  host.Open();
  // Port 0 lets the system pick a free port, so the address the clients need is known only once
  // the host is open.
  const std::string address = host.Description().Endpoints()[0]->ListenUri();
  out << "plant service listening on " << address << "\n";

  auto controlRoom = std::make_shared<AlarmSubscriber>("control room");
  auto pumpHouse = std::make_shared<AlarmSubscriber>("pump house", "P-7");
  DuplexChannelFactory<IPlantService> controlRoomClient(InstanceContext(Reflection::Object::FromShared(controlRoom)),
                                                        binding, address);
  DuplexChannelFactory<IPlantService> pumpHouseClient(InstanceContext(Reflection::Object::FromShared(pumpHouse)),
                                                      binding, address);
  controlRoomClient.Call(&IPlantService::Subscribe, controlRoom->Name());
  pumpHouseClient.Call(&IPlantService::Subscribe, pumpHouse->Name());

  const int took = controlRoomClient.Call(&IPlantService::RaiseAlarm, Alarm{"P-7", "outlet pressure high", 2});
  out << "RaiseAlarm: " << took << " of 2 subscribers took the alarm\n";
  for (const Alarm& alarm : controlRoom->Received()) {
    out << "control room took the alarm of " << alarm.Pump << ": " << alarm.Text << "\n";
  }
  const auto caught = service->Caught();
  for (const auto& fault : caught) {
    out << "the service caught FaultException<PumpFault> from the " << fault.Subscriber << ": pump "
        << fault.Detail.Pump().value_or("?") << ", " << fault.Detail.Message().value_or("") << "\n";
    // The outer message is already printed, so the walk starts at the first inner record and ends
    // at the null after the last.
    for (auto inner = fault.Detail.InnerException(); inner; inner = inner->InnerException()) {
      out << "  caused by " << inner->Type().value_or("") << ": " << inner->Message().value_or("") << "\n";
    }
  }
  controlRoomClient.Close();
  pumpHouseClient.Close();
  host.Close();
  // The count alone would not do: a pump house lost to a communication error would also leave took
  // at 1, but caught would then be empty.
  return took == 1 && caught.size() == 1 ? 0 : 1;
}

}  // namespace Plant
