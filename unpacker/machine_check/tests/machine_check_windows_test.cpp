// The machine check against the real COM, WMI and SetupAPI (run under Wine by the host's
// `windows` tier). Wine reports its own project as the manufacturer and has no root\wmi
// namespace, so that machine is refused by the model steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "unpacker/machine_check/check_devices.h"
#include "unpacker/machine_check/machine_check.h"
#include "win32_present_devices.h"
#include "win32_wmi.h"

namespace unpacker {
namespace {

// Process-wide COM security can be set once per process, so the tests that query leave it to
// COM's defaults and enter the apartment themselves.
TEST(MachineCheckWindows, QueriesTheComputersManufacturer) {
  platform::win32::Win32Wmi wmi;
  ASSERT_EQ(wmi.InitializeComApartment(), platform::kSOk);
  CModelCheck modelCheck(wmi, false);
  std::string manufacturer;
  ASSERT_TRUE(modelCheck.QueryProperty(std::u16string(kCimNamespace), u"Win32_ComputerSystem", u"Manufacturer",
                                       manufacturer));
  EXPECT_FALSE(manufacturer.empty());
  EXPECT_LE(manufacturer.size(), kMaxPropertyChars);
  // Property names are compared exactly, although WMI itself ignores their case.
  EXPECT_FALSE(modelCheck.QueryProperty(std::u16string(kCimNamespace), u"Win32_ComputerSystem", u"manufacturer",
                                        manufacturer));
  EXPECT_FALSE(modelCheck.QueryProperty(std::u16string(kCimNamespace), u"No_SuchClass", u"Manufacturer",
                                        manufacturer));
  wmi.UninitializeCom();
}

TEST(MachineCheckWindows, ASecondComSetUpSpoilsTheObject) {
  platform::win32::Win32Wmi wmi;
  CModelCheck first(wmi, true);
  CModelCheck second(wmi, true);  // the apartment exists already: S_FALSE
  EXPECT_FALSE(second.usable());
  std::string value;
  EXPECT_FALSE(second.QueryProperty(std::u16string(kCimNamespace), u"Win32_ComputerSystem", u"Manufacturer", value));
}

TEST(MachineCheckWindows, EmptyListsPassAndAnEmptyDeviceLineMatchesAnyPresentDevice) {
  platform::win32::Win32Wmi wmi;
  platform::win32::Win32PresentDevices devices;
  CModelCheck modelCheck(wmi, false);
  const std::vector<std::u16string> noModels{u"#"};
  const std::vector<std::u16string> noDevices{u"##"};
  EXPECT_TRUE(CheckMachine(modelCheck, devices, noModels, noDevices));
  const std::vector<std::u16string> nowhere{u"NO_SUCH_BUS\\", u"##"};
  EXPECT_FALSE(CheckDevices(devices, nowhere));
  std::unique_ptr<platform::PresentDeviceSet> set;
  ASSERT_EQ(devices.GetPresentDevices(set), platform::kErrorSuccess);
  if (set->EnumDevice(0) == platform::kErrorSuccess) {
    const std::vector<std::u16string> anyDevice{u"", u"##"};
    EXPECT_TRUE(CheckDevices(devices, anyDevice));
  }
}

}  // namespace
}  // namespace unpacker
