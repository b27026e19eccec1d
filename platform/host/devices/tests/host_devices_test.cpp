// SetupAPI-shaped discovery and DeviceIoControl over the simulated driver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/host/host_devices.h"

namespace platform::host {
namespace {

using simulator::driver::kCapsuleDriverClass;
using simulator::driver::kSessionDriverClass;
using simulator::driver::SimulatedDriver;

std::unique_ptr<SimulatedDriver> MakeDriver(const nlohmann::json& member) {
  std::unique_ptr<SimulatedDriver> driver;
  std::string error;
  EXPECT_TRUE(SimulatedDriver::FromProfile(nlohmann::json{{"driver", member}}, driver, error)) << error;
  return driver;
}

Win32Error Enumerate(HostDevices& devices, const base::Guid& interfaceClass) {
  std::unique_ptr<DeviceInterfaceSet> set;
  EXPECT_EQ(devices.GetClassDevices(interfaceClass, set), kErrorSuccess);
  return set ? set->EnumInterface(0) : kErrorInvalidHandle;
}

struct DiscoveryCase {
  const char* name;
  nlohmann::json classes;
  Win32Error kind2;
  Win32Error kind1;
};

class DiscoveryTest : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(DiscoveryTest, PresentClassesEnumerate) {
  auto driver = MakeDriver({{"interfaceClasses", GetParam().classes}});
  HostDevices devices(*driver);
  EXPECT_EQ(Enumerate(devices, kCapsuleDriverClass), GetParam().kind2);
  EXPECT_EQ(Enumerate(devices, kSessionDriverClass), GetParam().kind1);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DiscoveryTest,
    ::testing::Values(DiscoveryCase{"None", nlohmann::json::array(), kErrorNoMoreItems, kErrorNoMoreItems},
                      DiscoveryCase{"Kind1", {"kind1"}, kErrorNoMoreItems, kErrorSuccess},
                      DiscoveryCase{"Kind2", {"kind2"}, kErrorSuccess, kErrorNoMoreItems},
                      DiscoveryCase{"Both", {"kind1", "kind2"}, kErrorSuccess, kErrorSuccess}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(HostDevicesTest, DetailSizeThenPathThenOpen) {
  auto driver = MakeDriver({{"kind", 2}, {"devicePath", "\\\\?\\ACPI#KVL0B02#1"}});
  HostDevices devices(*driver);
  std::unique_ptr<DeviceInterfaceSet> set;
  ASSERT_EQ(devices.GetClassDevices(kCapsuleDriverClass, set), kErrorSuccess);
  ASSERT_EQ(set->EnumInterface(0), kErrorSuccess);
  EXPECT_EQ(set->EnumInterface(1), kErrorNoMoreItems);

  const std::u16string expected = u"\\\\?\\ACPI#KVL0B02#1#{9b06ddf6-53d2-43a6-a88d-0dce8416d39a}";
  uint32_t required = 0;
  EXPECT_EQ(set->QueryInterfaceDetailSize(required), kErrorInsufficientBuffer);
  EXPECT_EQ(required, 4 + 2 * (expected.size() + 1));
  std::u16string path;
  EXPECT_EQ(set->InterfaceDetail(required - 2, path), kErrorInsufficientBuffer);
  ASSERT_EQ(set->InterfaceDetail(required, path), kErrorSuccess);
  EXPECT_EQ(path, expected);

  std::unique_ptr<Device> device;
  EXPECT_EQ(devices.OpenDevice(u"\\\\?\\acpi#kvl0b02#1#{9B06DDF6-53D2-43A6-A88D-0DCE8416D39A}", device), kErrorSuccess);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(devices.OpenDevice(u"\\\\?\\ACPI#KVL0B02#1#{80dcc0c5-bd3e-4bc0-8a06-11eae4ae7224}", device),
            kErrorFileNotFound);
}

struct VersionCase {
  const char* name;
  nlohmann::json version;
  uint32_t byteCount;
  Win32Error error;
  std::u16string value;
};

class DriverVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DriverVersionTest, ReadsTheValueWithTheGivenBuffer) {
  auto driver = MakeDriver({{"DriverVersion", GetParam().version}});
  HostDevices devices(*driver);
  std::unique_ptr<DeviceInterfaceSet> set;
  devices.GetClassDevices(kSessionDriverClass, set);
  ASSERT_EQ(set->EnumInterface(0), kErrorSuccess);
  std::u16string value;
  bool openFailed = true;
  EXPECT_EQ(set->ReadDriverKeyString(u"driverversion", GetParam().byteCount, value, openFailed), GetParam().error);
  EXPECT_FALSE(openFailed);
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DriverVersionTest,
    ::testing::Values(VersionCase{"Fits", "1.0.800.0", 512, kErrorSuccess, u"1.0.800.0"},
                      VersionCase{"ExactlyFits", "1.0.8.0", 16, kErrorSuccess, u"1.0.8.0"},
                      VersionCase{"TooSmall", "1.0.8.0", 14, kErrorMoreData, u"1.0.8.0"},
                      VersionCase{"CutShort", "1.0.800.0", 8, kErrorMoreData, u"1.0."},
                      VersionCase{"Absent", nullptr, 512, kErrorFileNotFound, u""}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(HostDevicesTest, DiscoveryFaultsFailTheirStep) {
  auto driver = MakeDriver({{"faults",
                             {{"discovery",
                               {{{"step", "GetClassDevices"}, {"class", "kind2"}, {"error", 13}},
                                {{"step", "OpenDevRegKey"}, {"error", 2}},
                                {{"step", "CreateFile"}, {"error", 5}}}}}}});
  HostDevices devices(*driver);
  std::unique_ptr<DeviceInterfaceSet> set;
  EXPECT_EQ(devices.GetClassDevices(kCapsuleDriverClass, set), 13u);
  EXPECT_EQ(set, nullptr);
  ASSERT_EQ(devices.GetClassDevices(kSessionDriverClass, set), kErrorSuccess);
  ASSERT_EQ(set->EnumInterface(0), kErrorSuccess);
  std::u16string value;
  bool openFailed = false;
  EXPECT_EQ(set->ReadDriverKeyString(u"DriverVersion", 512, value, openFailed), 2u);
  EXPECT_TRUE(openFailed);
  std::u16string path;
  uint32_t required = 0;
  set->QueryInterfaceDetailSize(required);
  ASSERT_EQ(set->InterfaceDetail(required, path), kErrorSuccess);
  std::unique_ptr<Device> device;
  EXPECT_EQ(devices.OpenDevice(path, device), 5u);
  EXPECT_EQ(devices.OpenDevice(path, device), kErrorSuccess);
}

TEST(HostDevicesTest, ControlCopiesAtMostTheCallersBuffer) {
  auto driver = MakeDriver({{"kind", 1}});
  HostDevices devices(*driver);
  std::unique_ptr<Device> device;
  ASSERT_EQ(devices.OpenDevice(driver->description().InterfacePath(kSessionDriverClass), device), kErrorSuccess);
  std::vector<uint8_t> header(128, 0xEE);
  uint32_t returned = 0;
  ASSERT_EQ(device->Control(0x222940, {}, header, returned), kErrorSuccess);
  EXPECT_EQ(returned, 128u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "VOR_");

  std::vector<uint8_t> small(64, 0xEE);
  EXPECT_EQ(device->Control(0x222940, {}, small, returned), kErrorMoreData);
  EXPECT_EQ(returned, 64u);
  EXPECT_EQ(device->Control(0x222000, {}, {}, returned), kErrorSuccess);  // the probe
  EXPECT_EQ(returned, 0u);
}

TEST(HostDevicesTest, FailedControlHandsBackNothing) {
  auto driver = MakeDriver({{"kind", 1},
                            {"faults", {{"controls", {{{"code", "0x222940"}, {"error", 31}, {"replyLength", 128}}}}}}});
  HostDevices devices(*driver);
  std::unique_ptr<Device> device;
  ASSERT_EQ(devices.OpenDevice(driver->description().InterfacePath(kSessionDriverClass), device), kErrorSuccess);
  std::vector<uint8_t> header(128, 0xEE);
  uint32_t returned = 99;
  EXPECT_EQ(device->Control(0x222940, {}, header, returned), 31u);
  EXPECT_EQ(returned, 0u);
  EXPECT_EQ(header, std::vector<uint8_t>(128, 0xEE));
}

}  // namespace
}  // namespace platform::host
