// PlantChecks: what the plant example must do over any session transport,
// shared by the in-memory and the net.tcp tests: the control room and the
// pump house subscribe, the control room raises an alarm of pump P-7, the
// pump house's callback fails; the typed fault the service caught and the
// one log record of each side are checked.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AlarmSubscriber.h"
#include "PlantService.h"
#include "log/support/LogCaptureTest.h"
#include "valdra/platform/servicemodel/DuplexChannelFactory.h"

namespace PlantChecks {

// `events` reads the records the test's log capture kept so far.
inline void RaiseAndCheck(const std::function<std::vector<LogTests::KeptEvent>()>& events,
                          Plant::PlantService& service,
                          Valdra::Common::Toolkit::Platform::ServiceModel::DuplexChannelFactory<Plant::IPlantService>&
                              controlRoomClient,
                          Valdra::Common::Toolkit::Platform::ServiceModel::DuplexChannelFactory<Plant::IPlantService>&
                              pumpHouseClient,
                          const Plant::AlarmSubscriber& controlRoom) {
  controlRoomClient.Call(&Plant::IPlantService::Subscribe, std::string("control room"));
  pumpHouseClient.Call(&Plant::IPlantService::Subscribe, std::string("pump house"));
  const std::size_t before = events().size();

  EXPECT_EQ(controlRoomClient.Call(&Plant::IPlantService::RaiseAlarm, Plant::Alarm{"P-7", "outlet pressure high", 2}),
            1);
  ASSERT_EQ(controlRoom.Received().size(), 1u);
  EXPECT_EQ(controlRoom.Received()[0].Text, "outlet pressure high");
  EXPECT_EQ(controlRoom.Received()[0].Severity, 2);

  const auto caught = service.Caught();
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].Subscriber, "pump house");
  const Plant::PumpFault& detail = caught[0].Detail;
  EXPECT_EQ(detail.Pump(), "P-7");
  EXPECT_EQ(detail.Type(), "Plant.PumpException");
  EXPECT_EQ(detail.Message(), "Pump P-7 cannot take the alarm 'outlet pressure high'");
  ASSERT_TRUE(detail.StackTrace().has_value());
  EXPECT_NE(detail.StackTrace()->find("Plant.AlarmSubscriber::OnAlarm"), std::string::npos) << *detail.StackTrace();
  ASSERT_NE(detail.InnerException(), nullptr);
  EXPECT_EQ(detail.InnerException()->Type(), "Plant.ValveException");
  EXPECT_EQ(detail.InnerException()->Message(), "The outlet valve of P-7 is stuck");
  EXPECT_EQ(detail.InnerException()->InnerException(), nullptr);
  EXPECT_EQ(caught[0].Reason, "Pump P-7 cannot take the alarm 'outlet pressure high'");

  // One record on each side: the subscriber's error handler, the service.
  const auto kept = events();
  ASSERT_EQ(kept.size(), before + 2);
  int subscriberRecords = 0;
  int serviceRecords = 0;
  for (std::size_t i = before; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].level, "ERROR") << kept[i].message;
    if (kept[i].logger == "Plant.PlantService") {
      ++serviceRecords;
      EXPECT_NE(kept[i].message.find("Pump=P-7 Type=Plant.PumpException"), std::string::npos) << kept[i].message;
      EXPECT_NE(kept[i].message.find("inner Plant.ValveException: The outlet valve of P-7 is stuck"),
                std::string::npos)
          << kept[i].message;
    } else {
      ++subscriberRecords;
      EXPECT_NE(kept[i].message.find("Pump P-7 cannot take the alarm"), std::string::npos) << kept[i].message;
    }
  }
  EXPECT_EQ(serviceRecords, 1);
  EXPECT_EQ(subscriberRecords, 1);
}

}  // namespace PlantChecks
