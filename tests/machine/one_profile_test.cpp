// One profile file gives one machine: the host programs' loader (with the host devices port) and
// the relay server's loader (with its wire protocol) see the same driver and the same BIOS, both
// merged over the default machine.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "discovery_facts.h"
#include "platform/host/host_devices.h"
#include "platform/host/host_platform.h"
#include "relay_server/relay_protocol.h"
#include "relay_service.h"
#include "scoped_folder.h"
#include "served_machine.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using simulator::SimulatedMachine;

// Only what differs from the default machine: its misc table header and BIOS identity stay.
constexpr char kProfile[] = R"({
  "driver": {"kind": 2, "DriverVersion": "1.0.9.0"},
  "bios": {"updateInterface": {"major": 0, "minor": 7, "upload": 16384}}
})";

Bytes HeaderThroughHostDevices(SimulatedMachine& machine) {
  platform::host::HostDevices devices(machine.driver());
  const std::u16string path = machine.driver().description().InterfacePath(simulator::driver::kCapsuleDriverClass);
  std::unique_ptr<platform::Device> device;
  EXPECT_EQ(devices.OpenDevice(path, device), 0u);
  if (!device) return {};
  Bytes header(128);
  uint32_t returned = 0;
  EXPECT_EQ(device->Control(simulator::driver::kIoctlMiscTableHeader, {}, header, returned), 0u);
  header.resize(returned);
  return header;
}

Bytes HeaderThroughRelay(SimulatedMachine& machine) {
  simulator::relay::RelayService service(machine.driver());
  const Bytes answer =
      service.Answer(simulator::relay::EncodeRequest(
          simulator::relay::ControlRequest{1, simulator::driver::kIoctlMiscTableHeader, 128, {}}));
  simulator::relay::ControlReply reply;
  EXPECT_TRUE(simulator::relay::DecodeReply(answer, reply));
  EXPECT_EQ(reply.error, 0u);
  return reply.output;
}

TEST(OneProfile, HostAndRelayServerBuildTheSameMachine) {
  simulator::machine::testing::ScopedFolder folder;
  const fs::path profile = folder.path() / "machine.json";
  std::ofstream(profile) << kProfile;
  std::string error;
  std::unique_ptr<SimulatedMachine> host;
  ASSERT_TRUE(platform::host::LoadHostMachine(profile.c_str(), (folder.path() / "host").c_str(), host, error))
      << error;
  std::unique_ptr<SimulatedMachine> relay;
  ASSERT_TRUE(simulator::relay::LoadServedMachine(profile, folder.path() / "relay", relay, error)) << error;

  const std::string discovery = simulator::relay::DescribeDiscovery(host->driver().description());
  EXPECT_EQ(simulator::relay::DescribeDiscovery(relay->driver().description()), discovery);
  EXPECT_NE(discovery.find("DriverVersion 1.0.9.0"), std::string::npos) << discovery;

  const Bytes header = HeaderThroughHostDevices(*host);
  ASSERT_EQ(header.size(), 128u);
  EXPECT_EQ(HeaderThroughRelay(*relay), header);
  EXPECT_EQ(std::string(header.begin() + 4, header.begin() + 12), "KVLU14A1");  // the default machine's BIOS

  const auto hostBios = simulator::bios::FirmwareToJson(host->bios().config());
  EXPECT_EQ(simulator::bios::FirmwareToJson(relay->bios().config()), hostBios);
  EXPECT_EQ(host->bios().config().updateInterface.upload, 16384u);
  EXPECT_EQ(relay->bios().config().updateInterface.upload, 16384u);
}

}  // namespace
