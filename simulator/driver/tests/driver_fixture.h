// A simulated driver made from a "driver" member, with the program's end of the channel and a
// misc function that echoes its request data into its reply.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "program_side.h"
#include "simulator/driver/simulated_driver.h"

namespace simulator::driver::testing {

inline constexpr uint16_t kEchoFunction = 0x02A0;

inline std::unique_ptr<SimulatedDriver> MakeDriver(const nlohmann::json& driverMember) {
  std::unique_ptr<SimulatedDriver> driver;
  std::string error;
  EXPECT_TRUE(SimulatedDriver::FromProfile(nlohmann::json{{"driver", driverMember}}, driver, error)) << error;
  if (driver) {
    // Reply data = request data with every byte plus one; status 0.
    driver->misc().Register(kEchoFunction, [](std::span<uint8_t> packet) {
      const size_t requestLength = packet[2] | packet[3] << 8;
      for (size_t i = 8; i < requestLength; ++i) packet[i] = static_cast<uint8_t>(packet[i] + 1);
      packet[0] = 0;
    });
  }
  return driver;
}

// A misc packet: function, request and reply lengths, then `data`.
inline Bytes MiscPacket(uint16_t function, const Bytes& data, uint16_t replyLength) {
  const uint16_t requestLength = static_cast<uint16_t>(8 + data.size());
  Bytes packet{static_cast<uint8_t>(function), static_cast<uint8_t>(function >> 8),
               static_cast<uint8_t>(requestLength), static_cast<uint8_t>(requestLength >> 8),
               static_cast<uint8_t>(replyLength), static_cast<uint8_t>(replyLength >> 8), 0, 0};
  packet.insert(packet.end(), data.begin(), data.end());
  packet.resize(std::max<size_t>(packet.size(), replyLength));
  return packet;
}

inline std::vector<TraceEntry> EntriesOf(const SimulatedDriver& driver, TraceEntry::Kind kind) {
  std::vector<TraceEntry> found;
  for (const TraceEntry& entry : driver.trace()) {
    if (entry.kind == kind) found.push_back(entry);
  }
  return found;
}

}  // namespace simulator::driver::testing
