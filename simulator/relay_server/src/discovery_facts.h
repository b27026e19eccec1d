// What the installer of the stand-in driver needs of a profile's driver, as text lines for the
// test harness:
//   interface {GUID}        one line per present interface class, the capsule class first
//   DriverVersion <text>    absent when the profile has none
#pragma once

#include <string>

#include "simulator/driver/simulated_driver.h"

namespace simulator::relay {

std::string DescribeDiscovery(const driver::DriverDescription& description);

}  // namespace simulator::relay
