// The simulated machine as one object, on the default machine: its "bios" member and the misc table
// its driver serves tell the same story.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "bios_fixture.h"
#include "program_side.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace simulator::bios::testing {
namespace {

// Adds the bytes modulo 256 by wrapping in uint8_t, so a table with a correct checksum byte sums
// to 0.
uint8_t Sum(const Bytes& bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), uint8_t{0}, [](uint8_t s, uint8_t b) { return static_cast<uint8_t>(s + b); });
}

// Builds the machine from an empty profile, "{}". It checks that the BIOS config read from that
// profile equals the defaults, and that the driver's misc table repeats fields of the BIOS
// information packet.
TEST(DefaultMachine, BiosAndMiscTableAgree) {
  machine::MachineProfile profile;
  std::string error;
  ASSERT_TRUE(machine::ParseMachineProfile("{}", {}, profile, error)) << error;
  BiosConfig fromProfile;
  ASSERT_TRUE(ParseBiosConfig(profile.document, fromProfile, error)) << error;
  EXPECT_EQ(FirmwareToJson(fromProfile), FirmwareToJson(DefaultBiosConfig()));
  EXPECT_EQ(fromProfile.updateInterface.upload, 0x8000);
  EXPECT_EQ(fromProfile.supported, DefaultBiosConfig().supported);
  EXPECT_EQ(fromProfile.variables, DefaultBiosConfig().variables);
  EXPECT_EQ(fromProfile.biosSettings, DefaultBiosConfig().biosSettings);

  // Build is given a scratch sandbox folder, which ScopedFolder provides for the length of the
  // test.
  machine::testing::ScopedFolder sandbox;
  profile.sandbox = sandbox.path();
  std::unique_ptr<SimulatedMachine> machine;
  ASSERT_TRUE(SimulatedMachine::Build(std::move(profile), machine, error)) << error;
  driver::SimulatedDriver& served = machine->driver();

  // This is an 80-byte request packet for the information call. Byte 0 must be 0 after Dispatch
  // before the fields below are compared with the header.
  Bytes information = Packet(kMF011F, {0, 0}, 80);
  served.misc().Dispatch(information);
  ASSERT_EQ(information[0], 0);
  // The header is read through the driver directly with empty input. It must fill all 128
  // requested bytes, start with the table signature and sum to 0.
  const Bytes header = served.Control(driver::kIoctlMiscTableHeader, {}, 128).output;
  ASSERT_EQ(header.size(), 128u);
  EXPECT_EQ(Slice(header, 0, 4), (Bytes{'V', 'O', 'R', '_'}));
  EXPECT_EQ(Sum(header), 0);
  // Each Slice pair compares a header range with a packet range; for example, header bytes 4 to 19
  // are compared with packet bytes 8 to 23.
  EXPECT_EQ(Slice(header, 4, 16), Slice(information, 8, 16));   // BIOS id
  EXPECT_EQ(Slice(header, 27, 5), Slice(information, 32, 5));   // version bytes
  EXPECT_EQ(Slice(header, 32, 8), Slice(information, 48, 8));   // serial
  EXPECT_EQ(Slice(header, 40, 12), Slice(information, 56, 12)); // model
  EXPECT_EQ(Slice(header, 80, 2), (Bytes{0, 0}));
  EXPECT_EQ(header[95], 0);

  // Entries are read through an opened program channel, as a program on the machine would read
  // them. Open returns 0 on success.
  driver::testing::ProgramChannel channel(served, served.OpenHandle());
  ASSERT_EQ(channel.Open(), 0u) << channel.failure();
  // Le16(20) selects entry 20. The 32-byte reply begins with its own length, 32, as a
  // little-endian 16-bit value, and it sums to 0.
  const Bytes entry20 = channel.Call(driver::kIoctlMiscTableEntry, Le16(20), 32).output;
  ASSERT_EQ(entry20.size(), 32u);
  EXPECT_EQ(Sum(entry20), 0);
  EXPECT_EQ(Slice(entry20, 0, 2), Le16(32));
  EXPECT_EQ(entry20[3], 4);                                   // revision
  EXPECT_EQ(Slice(entry20, 4, 4), (Bytes{0, 0, 1, 0}));       // build 0, sVer 1
  EXPECT_EQ(Slice(entry20, 8, 4), (Bytes{1, 0, 0, 0}));       // capsule I/F 1.0
  EXPECT_EQ(entry20[12] & 1, 1);                              // updatable
  // Entry 30 is compared whole against the fixture's expected bytes.
  EXPECT_EQ(channel.Call(driver::kIoctlMiscTableEntry, Le16(30), 40).output, Entry30());
}

// The empty profile has no dialogs member, so neither dialog flag is set. The counts are what the
// default WMI and present-device sections supply.
TEST(DefaultMachine, HasFactsForTheMachineCheckAndNoDialogScript) {
  machine::MachineProfile profile;
  std::string error;
  ASSERT_TRUE(machine::ParseMachineProfile("{}", {}, profile, error)) << error;
  machine::testing::ScopedFolder sandbox;
  profile.sandbox = sandbox.path();
  std::unique_ptr<SimulatedMachine> machine;
  ASSERT_TRUE(SimulatedMachine::Build(std::move(profile), machine, error)) << error;
  EXPECT_EQ(machine->wmi().namespaces.size(), 2u);
  EXPECT_EQ(machine->presentDevices().instanceIds.size(), 3u);
  EXPECT_FALSE(machine->dialogScript().license);
  EXPECT_FALSE(machine->dialogScript().destinationScripted);
}

// A bad section names its member; a profile file's error names the file too.
TEST(SimulatedMachine, ErrorsNameTheMember) {
  machine::MachineProfile profile;
  std::string error;
  // "kind": 3 is valid JSON but the driver reader refuses it. The error then starts with the
  // member's path.
  ASSERT_TRUE(machine::ParseMachineProfile(R"({"driver": {"kind": 3}})", {}, profile, error)) << error;
  std::unique_ptr<SimulatedMachine> made;
  // `profile` is passed as an lvalue, so Build gets a copy and the variable can be reparsed in the
  // loop below.
  EXPECT_FALSE(SimulatedMachine::Build(profile, made, error));
  EXPECT_EQ(error.rfind("/driver/kind: ", 0), 0u) << error;
  // Each JSON text is well formed but has a section of the wrong shape. Only the leading "/" is
  // checked, so the exact member path is left to each reader.
  for (const char* json : {R"({"wmi": {"namespaces": []}})", R"({"presentDevices": [7]})", R"({"dialogs": 1})"}) {
    error.clear();
    ASSERT_TRUE(machine::ParseMachineProfile(json, {}, profile, error)) << error;
    EXPECT_FALSE(SimulatedMachine::Build(profile, made, error)) << json;
    EXPECT_EQ(error.rfind("/", 0), 0u) << error;
  }

  machine::testing::ScopedFolder folder;
  const std::string file = (folder.path() / "machine.json").string();
  // A string where the BIOS reader expects a number makes Build fail, and Load then puts the file
  // name in front of the member path.
  std::ofstream(file) << R"({"bios": {"updateInterface": {"upload": "lots"}}})";
  EXPECT_FALSE(SimulatedMachine::Load(file.c_str(), folder.path().c_str(), made, error));
  EXPECT_EQ(error.rfind("machine profile " + file + ": /bios/updateInterface/upload: ", 0), 0u) << error;
  // `made` was never assigned, because every Build call in this test failed.
  EXPECT_EQ(made, nullptr);
}

}  // namespace
}  // namespace simulator::bios::testing
