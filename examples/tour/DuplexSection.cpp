// The duplex section of the tour: the plant service and two alarm
// subscribers in this process, over net.tcp on a loopback port (the
// plant_service example's --demo): the service calls its subscribers back
// during a call, and one subscriber's callback fails with a typed fault
// that the service catches. Each side logs its record of that failure.
#include <exception>
#include <iostream>

#include "PlantDemo.h"
#include "TourSections.h"

namespace ValdraTour {

void DuplexSection() {
  std::cout << "\n== Duplex callbacks over net.tcp ==\n";
  try {
    if (Plant::RunPlantDemo(std::cout) != 0) std::cout << "the plant demo did not go as told.\n";
  } catch (const std::exception& error) {
    std::cout << "the plant demo failed: " << error.what() << "\n";
  }
}

}  // namespace ValdraTour
