// The duplex example end to end: the plant service (Reentrant) calls back
// its alarm subscribers during RaiseAlarm; the pump house's callback throws
// PumpException, its WCFCallbackErrorHandlerBehaviorAttribute logs it and
// answers with the typed fault PumpFault, and the service catches
// FaultException<PumpFault> with every detail field and the chain, and logs
// it. One record on each side, through the real log4cxx back end.
//
// Over the in-memory session pair, and over net.tcp on 127.0.0.1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AlarmSubscriber.h"
#include "PlantService.h"
#include "log/support/LogCaptureTest.h"
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"
#include "valdra/platform/servicemodel/ServiceHost.h"
#include "valdra/platform/servicemodel/channels/tcp/NetTcpBinding.h"
#include "wcf/support/InMemoryListener.h"
#include "wcf/support/PlantChecks.h"

namespace {

using namespace Valdra::Common::Toolkit::Platform;
using namespace Valdra::Common::Toolkit::Platform::ServiceModel;
using Channels::NetTcpBinding;
using Channels::SecurityMode;
using Reflection::Object;
using Reflection::Type;

class PlantDuplexTest : public LogTests::LogCaptureTest {};

TEST_F(PlantDuplexTest, TheServiceCatchesTheSubscribersTypedFaultAndEachSideLogsOneRecord) {
  auto service = std::make_shared<Plant::PlantService>();
  ServiceHost host(service);
  const ServiceEndpoint& endpoint = host.AddServiceEndpoint(Type::Of<Plant::IPlantService>(), "net.tcp://in-memory/plant");
  host.Open();
  TestSessions::InMemoryListener listener(
      [&](std::shared_ptr<Channels::IDuplexSessionChannel> session) { return host.AcceptSession(endpoint, session); });

  const NetTcpBinding binding(SecurityMode::None);
  auto controlRoom = std::make_shared<Plant::AlarmSubscriber>("control room");
  auto pumpHouse = std::make_shared<Plant::AlarmSubscriber>("pump house", "P-7");
  DuplexChannelFactory<Plant::IPlantService> controlRoomClient(InstanceContext(Object::FromShared(controlRoom)), binding,
                                                               "net.tcp://in-memory/plant", listener.Opener());
  DuplexChannelFactory<Plant::IPlantService> pumpHouseClient(InstanceContext(Object::FromShared(pumpHouse)), binding,
                                                             "net.tcp://in-memory/plant", listener.Opener());
  PlantChecks::RaiseAndCheck([this] { return Events(); }, *service, controlRoomClient, pumpHouseClient, *controlRoom);
}

#if __has_include("valdra/platform/servicemodel/channels/tcp/TcpListener.h")
TEST_F(PlantDuplexTest, OverNetTcpTheServiceCatchesTheSubscribersTypedFaultAndEachSideLogsOneRecord) {
  auto service = std::make_shared<Plant::PlantService>();
  ServiceHost host(service);
  const NetTcpBinding binding(SecurityMode::None);
  const ServiceEndpoint& endpoint =
      host.AddServiceEndpoint(Type::Of<Plant::IPlantService>(), binding, "net.tcp://127.0.0.1:0/plant");
  host.Open();
  auto controlRoom = std::make_shared<Plant::AlarmSubscriber>("control room");
  auto pumpHouse = std::make_shared<Plant::AlarmSubscriber>("pump house", "P-7");
  DuplexChannelFactory<Plant::IPlantService> controlRoomClient(InstanceContext(Object::FromShared(controlRoom)), binding,
                                                               endpoint.ListenUri());
  DuplexChannelFactory<Plant::IPlantService> pumpHouseClient(InstanceContext(Object::FromShared(pumpHouse)), binding,
                                                             endpoint.ListenUri());
  PlantChecks::RaiseAndCheck([this] { return Events(); }, *service, controlRoomClient, pumpHouseClient, *controlRoom);
  controlRoomClient.Close();
  pumpHouseClient.Close();
  host.Close();
}
#endif

}  // namespace
