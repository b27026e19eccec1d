// Answers the relay protocol's requests with the simulated driver: clients' DeviceIoControl calls,
// and the test programs' run-time faults, scripted misc functions and trace reads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "simulator/driver/simulated_driver.h"

namespace simulator::relay {

class RelayService {
 public:
  explicit RelayService(driver::SimulatedDriver& driver) : driver_(driver) {}

  // One request body in, its reply body out. Requests of all connections are served one at a
  // time: misc handlers registered here run inside the driver's calls.
  std::vector<uint8_t> Answer(std::span<const uint8_t> request);

 private:
  std::vector<uint8_t> Control(std::span<const uint8_t> request);
  std::vector<uint8_t> AddControlFault(std::span<const uint8_t> request);
  std::vector<uint8_t> AddMiscFault(std::span<const uint8_t> request);
  std::vector<uint8_t> ScriptMisc(std::span<const uint8_t> request);
  std::vector<uint8_t> ReadTrace() const;
  // The simulated driver's handle for a client's open, opened on first use.
  uint32_t HandleFor(uint32_t openNumber);

  std::mutex mutex_;
  driver::SimulatedDriver& driver_;
  std::map<uint32_t, uint32_t> handles_;
};

}  // namespace simulator::relay
