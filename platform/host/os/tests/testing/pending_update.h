// A simulated machine with an accepted update request: the successor of the default machine's
// BIOS uploaded and requested through the driver's misc functions, as the update program leaves it
// before ending Windows.
#pragma once

#include <gtest/gtest.h>

#include "bios_fixture.h"
#include "capsule_writer.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace platform::host::testing {

// The BIOS version the update installs.
inline const simulator::bios::VersionBytes kSuccessorVersion{1, 0, 0x11, 0, 0};

inline simulator::bios::testing::Bytes Misc(simulator::SimulatedMachine& machine, uint16_t function,
                                            const simulator::bios::testing::Bytes& data, uint16_t replyLength) {
  simulator::bios::testing::Bytes packet = simulator::bios::testing::Packet(function, data, replyLength);
  machine.driver().misc().Dispatch(packet);
  return packet;
}

// Use with ASSERT_NO_FATAL_FAILURE.
inline void RequestSuccessorUpdate(simulator::SimulatedMachine& machine) {
  namespace bios = simulator::bios;
  using bios::testing::Bytes;
  using bios::testing::Join;
  using bios::testing::Le16;
  using bios::testing::Le32;
  bios::testing::RomLayout successor;
  successor.version = kSuccessorVersion;
  successor.entries[30] = bios::testing::Entry30();
  const Bytes capsule = bios::testing::WrapCapsuleFile(bios::testing::BuildRom(successor));
  for (size_t offset = 0; offset < capsule.size(); offset += 0x8000) {
    const Bytes piece = bios::testing::Slice(capsule, offset, 0x8000);
    ASSERT_EQ(Misc(machine, bios::kMF1301,
                   Join({Le16(2), Le16(static_cast<uint16_t>(piece.size())), Le32(static_cast<uint32_t>(offset)), piece}),
                   8)[0],
              0);
  }
  ASSERT_EQ(Misc(machine, bios::kMF1309, Join({Le32(2), Le32(0), Le32(1)}), 20)[0], 0);
  ASSERT_EQ(Misc(machine, bios::kMF130A, Le32(0), 8)[0], 0);
  ASSERT_TRUE(machine.bios().pendingUpdate().has_value());
}

}  // namespace platform::host::testing
