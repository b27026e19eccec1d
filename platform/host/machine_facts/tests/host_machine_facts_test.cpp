#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/host_present_devices.h"
#include "platform/host/host_wmi.h"
#include "simulator/simulated_machine/present_devices_section.h"
#include "simulator/simulated_machine/wmi_section.h"

namespace platform::host {
namespace {

const char* const kMachine = R"({
  "wmi": {
    "namespaces": {
      "root\\cimv2": {
        "Win32_ComputerSystem": [ { "Manufacturer": "Korvelant Computing", "NumberOfProcessors": 1 } ]
      },
      "\\\\.\\root\\wmi": {
        "MS_SystemInformation": [ { "SystemSKU": "XY-12A9" }, { "BaseBoardProduct": "B1" } ]
      }
    }
  },
  "presentDevices": [ "ACPI\\PNP0C0A\\1", "PCI\\VEN_8086&DEV_A0EF\\3&0&F8" ]
})";

std::unique_ptr<HostWmi> MakeWmi(const std::string& json) {
  simulator::WmiSection section;
  std::string error;
  EXPECT_TRUE(simulator::ReadWmiSection(nlohmann::json::parse(json), section, error)) << error;
  return std::make_unique<HostWmi>(std::move(section));
}

std::unique_ptr<HostPresentDevices> MakePresentDevices(const std::string& json) {
  simulator::PresentDevicesSection section;
  std::string error;
  EXPECT_TRUE(simulator::ReadPresentDevicesSection(nlohmann::json::parse(json), section, error)) << error;
  return std::make_unique<HostPresentDevices>(std::move(section));
}

HResult Query(HostWmi& wmi, const char16_t* wmiNamespace, const char16_t* className, const char16_t* property,
              std::vector<WmiInstanceProperty>& instances) {
  return wmi.QueryInstanceProperty(wmiNamespace, className, property, instances);
}

TEST(HostWmi, ReadsTheProfilesInstancesInOrder) {
  std::unique_ptr<HostWmi> wmi = MakeWmi(kMachine);
  ASSERT_EQ(wmi->InitializeComApartment(), kSOk);
  ASSERT_EQ(wmi->InitializeComSecurity(), kSOk);
  std::vector<WmiInstanceProperty> instances;

  ASSERT_EQ(Query(*wmi, u"\\\\.\\root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer", instances), kSOk);
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].result, kSOk);
  EXPECT_TRUE(instances[0].isText);
  EXPECT_EQ(instances[0].text, u"Korvelant Computing");

  // Namespaces with or without the local machine, class names in any case.
  ASSERT_EQ(Query(*wmi, u"ROOT\\WMI", u"ms_systeminformation", u"SystemSKU", instances), kSOk);
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0].text, u"XY-12A9");
  EXPECT_EQ(instances[1].result, kWbemENotFound);

  ASSERT_EQ(Query(*wmi, u"root\\cimv2", u"Win32_ComputerSystem", u"NumberOfProcessors", instances), kSOk);
  EXPECT_FALSE(instances.at(0).isText);
  // Property names are compared exactly.
  ASSERT_EQ(Query(*wmi, u"root\\cimv2", u"Win32_ComputerSystem", u"manufacturer", instances), kSOk);
  EXPECT_EQ(instances.at(0).result, kWbemENotFound);

  EXPECT_EQ(Query(*wmi, u"root\\default", u"Win32_ComputerSystem", u"Manufacturer", instances),
            kWbemEInvalidNamespace);
  EXPECT_EQ(Query(*wmi, u"root\\cimv2", u"Win32_BIOS", u"Manufacturer", instances), kWbemEInvalidClass);
  EXPECT_TRUE(instances.empty());
}

TEST(HostWmi, ComSetUpAndQueryFaultsComeFromTheProfile) {
  std::unique_ptr<HostWmi> wmi = MakeWmi(R"({"wmi": {"comApartmentResult": "0x80010106",
      "comSecurityResult": 2147549465, "queryFaults": {"Win32_ComputerSystem": "0x80041003"},
      "namespaces": {"root\\cimv2": {"Win32_ComputerSystem": [{"Manufacturer": "Korvelant"}]}}}})");
  EXPECT_EQ(wmi->InitializeComApartment(), kRpcEChangedMode);
  EXPECT_EQ(wmi->InitializeComSecurity(), kRpcETooLate);
  std::vector<WmiInstanceProperty> instances;
  // The apartment was not entered, so no locator can be made.
  EXPECT_NE(Query(*wmi, u"root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer", instances), kSOk);

  std::unique_ptr<HostWmi> faulty =
      MakeWmi(R"({"wmi": {"queryFaults": {"Win32_ComputerSystem": "0x80041003"},
      "namespaces": {"root\\cimv2": {"Win32_ComputerSystem": [{"Manufacturer": "Korvelant"}]}}}})");
  ASSERT_EQ(faulty->InitializeComApartment(), kSOk);
  EXPECT_EQ(Query(*faulty, u"root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer", instances),
            static_cast<HResult>(0x80041003));
  faulty->UninitializeCom();
  EXPECT_NE(Query(*faulty, u"root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer", instances), kSOk);
}

TEST(HostWmi, AMachineWithoutWmiDataHasNoNamespaces) {
  std::unique_ptr<HostWmi> wmi = MakeWmi("{}");
  EXPECT_EQ(wmi->InitializeComApartment(), kSOk);
  std::vector<WmiInstanceProperty> instances;
  EXPECT_EQ(Query(*wmi, u"root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer", instances), kWbemEInvalidNamespace);
}

TEST(HostPresentDevices, ListsTheProfilesIdentifiersInOrder) {
  std::unique_ptr<HostPresentDevices> devices = MakePresentDevices(kMachine);
  std::unique_ptr<PresentDeviceSet> set;
  ASSERT_EQ(devices->GetPresentDevices(set), kErrorSuccess);
  std::vector<std::u16string> ids;
  uint32_t index = 0;
  for (; set->EnumDevice(index) == kErrorSuccess; ++index) {
    std::u16string id;
    ASSERT_EQ(set->DeviceInstanceId(1023, id), kErrorSuccess);
    ids.push_back(id);
  }
  EXPECT_EQ(set->EnumDevice(index), kErrorNoMoreItems);
  EXPECT_EQ(ids, (std::vector<std::u16string>{u"ACPI\\PNP0C0A\\1", u"PCI\\VEN_8086&DEV_A0EF\\3&0&F8"}));
  std::u16string id;
  ASSERT_EQ(set->EnumDevice(1), kErrorSuccess);
  EXPECT_EQ(set->DeviceInstanceId(28, id), kErrorInsufficientBuffer);  // 28 code units and the zero
  EXPECT_EQ(set->DeviceInstanceId(29, id), kErrorSuccess);
}

TEST(HostPresentDevices, ListingFailsWithTheProfilesError) {
  std::unique_ptr<HostPresentDevices> devices = MakePresentDevices(R"({"presentDevicesError": 5})");
  std::unique_ptr<PresentDeviceSet> set;
  EXPECT_EQ(devices->GetPresentDevices(set), kErrorAccessDenied);
  EXPECT_EQ(set, nullptr);
}

}  // namespace
}  // namespace platform::host
