// RunPlantDemo: the plant service and two subscribers in one process, over
// net.tcp on a loopback port: the control room raises an alarm of pump
// P-7, the service calls both subscribers back during the call, the pump
// house's callback fails with PumpException, and the service catches it as
// FaultException<PumpFault>. Writes what each side saw to `out`; each side
// logs one record of the failure. Returns 0 when all went as told.
#pragma once

#include <iosfwd>

namespace Plant {

int RunPlantDemo(std::ostream& out);

}  // namespace Plant
