// plant_service: the duplex example: a plant service that calls back the
// subscribers of its alarms over net.tcp (SecurityMode None).
//
//   plant_service --demo                  service and two subscribers in this process
//   plant_service --serve <address>       serves net.tcp://127.0.0.1:0/plant, say: prints
//                                         "listening on <address>", serves until SIGTERM or SIGINT
//   plant_service --subscribe <address> <name> [<broken pump>]
//                                         subscribes; on SIGTERM or SIGINT prints the alarms it took
//   plant_service --raise <address> <pump> <text>
//                                         raises an alarm and prints how many took it
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "AlarmSubscriber.h"
#include "PlantDemo.h"
#include "PlantService.h"
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using ServiceModel::DuplexChannelFactory;
using ServiceModel::InstanceContext;
using ServiceModel::ServiceHost;
using ServiceModel::Channels::NetTcpBinding;
using ServiceModel::Channels::SecurityMode;

// The stop signals are blocked in every thread (main blocks them before any
// starts) and taken here.
void BlockStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

void WaitForStopSignal() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  int signal = 0;
  sigwait(&stop, &signal);
}

int Serve(const std::string& address) {
  ServiceHost host(std::make_shared<Plant::PlantService>());
  host.AddServiceEndpoint(Reflection::Type::Of<Plant::IPlantService>(), NetTcpBinding(SecurityMode::None), address);
  host.Open();
  std::cout << "listening on " << host.Description().Endpoints()[0]->ListenUri() << std::endl;
  WaitForStopSignal();
  host.Close();
  return 0;
}

int Subscribe(const std::string& address, const std::string& name, const std::string& brokenPump) {
  auto subscriber = std::make_shared<Plant::AlarmSubscriber>(name, brokenPump);
  DuplexChannelFactory<Plant::IPlantService> plant(InstanceContext(Reflection::Object::FromShared(subscriber)),
                                                   NetTcpBinding(SecurityMode::None), address);
  plant.Call(&Plant::IPlantService::Subscribe, name);
  std::cout << "subscribed as " << name << std::endl;
  WaitForStopSignal();
  for (const Plant::Alarm& alarm : subscriber->Received()) {
    std::cout << name << " took the alarm of " << alarm.Pump << ": " << alarm.Text << "\n";
  }
  plant.Close();
  return 0;
}

int Raise(const std::string& address, const std::string& pump, const std::string& text) {
  auto subscriber = std::make_shared<Plant::AlarmSubscriber>("raiser");
  DuplexChannelFactory<Plant::IPlantService> plant(InstanceContext(Reflection::Object::FromShared(subscriber)),
                                                   NetTcpBinding(SecurityMode::None), address);
  std::cout << plant.Call(&Plant::IPlantService::RaiseAlarm, Plant::Alarm{pump, text, 2}) << " took the alarm"
            << std::endl;
  plant.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BlockStopSignals();
  try {
    const std::string mode = argc > 1 ? argv[1] : "--demo";
    if (mode == "--demo") return Plant::RunPlantDemo(std::cout);
    if (mode == "--serve" && argc == 3) return Serve(argv[2]);
    if (mode == "--subscribe" && (argc == 4 || argc == 5)) return Subscribe(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (mode == "--raise" && argc == 5) return Raise(argv[2], argv[3], argv[4]);
    std::fprintf(stderr,
                 "usage: plant_service --demo | --serve <address> | --subscribe <address> <name> [<broken pump>] | "
                 "--raise <address> <pump> <text>\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "plant_service: %s\n", error.what());
    return 1;
  }
}
