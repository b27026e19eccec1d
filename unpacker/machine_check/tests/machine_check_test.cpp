#include "unpacker/machine_check/machine_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_present_devices.h"
#include "fakes/fake_wmi.h"

namespace unpacker {
namespace {

using machine_check_fakes::FakePresentDevices;
using machine_check_fakes::FakeWmi;

const FakeWmi::QueryKey kManufacturer{u"\\\\.\\root\\cimv2", u"Win32_ComputerSystem", u"Manufacturer"};
const FakeWmi::QueryKey kSku{u"\\\\.\\root\\wmi", u"MS_SystemInformation", u"SystemSKU"};
const std::vector<std::u16string> kNoModels{u"#"};
const std::vector<std::u16string> kNoDevices{u"##"};
const std::vector<std::u16string> kModels{u"XY-..[A|B]", u"#"};
const std::vector<std::u16string> kDevices{u"PCI\\VEN_8086", u"##"};

// A Korvelant XY-12A9 with an Intel PCI device.
class MachineCheckTest : public testing::Test {
 protected:
  MachineCheckTest() {
    wmi_.answers[kManufacturer] = FakeWmi::Text(u"Korvelant Computing");
    wmi_.answers[kSku] = FakeWmi::Text(u"XY-12A9");
    devices_.devices = {{u"ACPI\\PNP0C0A\\1"}, {u"PCI\\VEN_8086&DEV_A0EF\\3&0&F8"}};
  }

  bool Check(const std::vector<std::u16string>& models, const std::vector<std::u16string>& devices) {
    CModelCheck modelCheck(wmi_, true);
    return CheckMachine(modelCheck, devices_, models, devices);
  }

  FakeWmi wmi_;
  FakePresentDevices devices_;
};

TEST_F(MachineCheckTest, BothListsEmptyPassAnyMachineWithoutQueries) {
  wmi_.apartmentResult = platform::kRpcEChangedMode;
  devices_.listError = platform::kErrorAccessDenied;
  EXPECT_TRUE(Check(kNoModels, kNoDevices));
  EXPECT_TRUE(wmi_.queries.empty());
  EXPECT_EQ(devices_.setsMade, 0);
  const std::vector<std::u16string> noLines;
  EXPECT_TRUE(Check(noLines, noLines));
}

TEST_F(MachineCheckTest, ModelListClosedByTwoHashesCountsAsEmpty) {
  wmi_.answers.clear();
  const std::vector<std::u16string> closedByDeviceCloser{u"##"};
  EXPECT_TRUE(Check(closedByDeviceCloser, kNoDevices));
  EXPECT_TRUE(wmi_.queries.empty());
}

TEST_F(MachineCheckTest, PassesWhenEveryUsedStepPasses) {
  EXPECT_TRUE(Check(kModels, kNoDevices));
  EXPECT_EQ(devices_.setsMade, 0);
  EXPECT_TRUE(Check(kNoModels, kDevices));
  EXPECT_TRUE(Check(kModels, kDevices));
}

TEST_F(MachineCheckTest, SkuIsQueriedEvenAfterTheManufacturerFailed) {
  wmi_.answers[kManufacturer] = FakeWmi::Text(u"KORVELANT");
  EXPECT_FALSE(Check(kModels, kNoDevices));
  EXPECT_EQ(wmi_.queries,
            (std::vector<std::u16string>{u"Win32_ComputerSystem.Manufacturer", u"MS_SystemInformation.SystemSKU"}));
}

TEST_F(MachineCheckTest, FailsOnAnyFailingStep) {
  wmi_.answers[kSku] = FakeWmi::Text(u"XY-12C9");
  EXPECT_FALSE(Check(kModels, kNoDevices));
  wmi_.answers[kSku] = FakeWmi::Text(u"XY-12B9");
  EXPECT_TRUE(Check(kModels, kNoDevices));
  const std::vector<std::u16string> otherVendor{u"PCI\\VEN_10EC", u"##"};
  EXPECT_FALSE(Check(kModels, otherVendor));
  EXPECT_FALSE(Check(kNoModels, otherVendor));
}

TEST_F(MachineCheckTest, ComSetUpFailingFailsTheModelStepsOnly) {
  wmi_.securityResult = platform::kRpcETooLate;
  EXPECT_FALSE(Check(kModels, kNoDevices));
  EXPECT_TRUE(wmi_.queries.empty());
  EXPECT_TRUE(Check(kNoModels, kDevices));
}

}  // namespace
}  // namespace unpacker
