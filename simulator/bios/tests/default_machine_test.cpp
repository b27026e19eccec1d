// The default machine: its "bios" member and the misc table its driver serves tell the same story.
#include <gtest/gtest.h>

#include <numeric>

#include "bios_fixture.h"
#include "program_side.h"
#include "simulator/machine/machine_profile.h"

namespace simulator::bios::testing {
namespace {

// A byte sum modulo 256, wrapping through uint8_t. A checksummed block sums to 0, as the header
// and entry 20 below must.
uint8_t Sum(const Bytes& bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), uint8_t{0}, [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s + b); });
}

// Parses an empty profile and checks that its BIOS config equals DefaultBiosConfig. It then checks
// that the identity reply of kMF011F matches, field by field, the misc table header and entry 20
// the driver serves.
TEST(DefaultMachine, BiosAndMiscTableAgree) {
  machine::MachineProfile profile;
  std::string error;
  ASSERT_TRUE(machine::ParseMachineProfile("{}", {}, profile, error)) << error;
  BiosConfig fromProfile;
  ASSERT_TRUE(ParseBiosConfig(profile.document, fromProfile, error)) << error;
  EXPECT_EQ(FirmwareToJson(fromProfile), FirmwareToJson(DefaultBiosConfig()));
  EXPECT_EQ(fromProfile.updateInterface.upload, 0x8000);
  EXPECT_EQ(fromProfile.supported, DefaultBiosConfig().supported);

  std::unique_ptr<driver::SimulatedDriver> driver;
  ASSERT_TRUE(driver::SimulatedDriver::FromProfile(profile.document, driver, error)) << error;
  machine::testing::ScopedFolder sandbox;
  std::unique_ptr<SimulatedBios> bios;
  ASSERT_TRUE(SimulatedBios::FromProfile(profile.document, sandbox.path(), bios, error)) << error;
  bios->Attach(*driver);

  // Dispatching straight to the driver's misc handler fills the packet in place, with the status
  // in byte 0.
  Bytes information = Packet(kMF011F, {0, 0}, 80);
  driver->misc().Dispatch(information);
  ASSERT_EQ(information[0], 0);
  const Bytes header = driver->Control(driver::kIoctlMiscTableHeader, {}, 128).output;
  ASSERT_EQ(header.size(), 128u);
  // After the signature, each header field must equal the information reply's field at its own
  // offset. For example, the 16-byte BIOS id sits at 4 in the header and at 8 in the reply.
  EXPECT_EQ(Slice(header, 0, 4), (Bytes{'V', 'O', 'R', '_'}));
  EXPECT_EQ(Sum(header), 0);
  EXPECT_EQ(Slice(header, 4, 16), Slice(information, 8, 16));   // BIOS id
  EXPECT_EQ(Slice(header, 27, 5), Slice(information, 32, 5));   // version bytes
  EXPECT_EQ(Slice(header, 32, 8), Slice(information, 48, 8));   // serial
  EXPECT_EQ(Slice(header, 40, 12), Slice(information, 56, 12)); // model
  EXPECT_EQ(Slice(header, 80, 2), (Bytes{0, 0}));
  EXPECT_EQ(header[95], 0);

  driver::testing::ProgramChannel channel(*driver, driver->OpenHandle());
  ASSERT_EQ(channel.Open(), 0u) << channel.failure();
  // Entry 20 is fetched through a program handle rather than through driver->Control, so both
  // routes are covered.
  const Bytes entry20 = channel.Call(driver::kIoctlMiscTableEntry, Le16(20), 32).output;
  ASSERT_EQ(entry20.size(), 32u);
  EXPECT_EQ(Sum(entry20), 0);
  // The first word holds the entry's own length, 32.
  EXPECT_EQ(Slice(entry20, 0, 2), Le16(32));
  EXPECT_EQ(entry20[3], 4);                                   // revision
  EXPECT_EQ(Slice(entry20, 4, 4), (Bytes{0, 0, 1, 0}));       // build 0, sVer 1
  EXPECT_EQ(Slice(entry20, 8, 4), (Bytes{1, 0, 0, 0}));       // capsule I/F 1.0
  EXPECT_EQ(entry20[12] & 1, 1);                              // updatable
  EXPECT_EQ(channel.Call(driver::kIoctlMiscTableEntry, Le16(30), 40).output, Entry30());
}

}  // namespace
}  // namespace simulator::bios::testing
