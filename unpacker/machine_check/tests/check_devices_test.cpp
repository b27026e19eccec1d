#include "unpacker/machine_check/check_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_present_devices.h"

namespace unpacker {
namespace {

using machine_check_fakes::FakePresentDevices;

const std::vector<FakePresentDevices::Device> kNotebook{
    {u"ACPI\\PNP0C0A\\1"},
    {u"PCI\\VEN_8086&DEV_A0EF&SUBSYS_12345678&REV_20\\3&11583659&0&F8"},
    {u"USB\\VID_046D&PID_C52B\\5&2D0A4C1&0&2"},
};

struct DevicesCase {
  const char* name;
  std::vector<FakePresentDevices::Device> devices;
  std::vector<std::u16string> patterns;
  bool passes;
};

class CheckDevicesTest : public testing::TestWithParam<DevicesCase> {};

TEST_P(CheckDevicesTest, PassesWhenALineMatchesAPresentDevice) {
  FakePresentDevices devices;
  devices.devices = GetParam().devices;
  EXPECT_EQ(CheckDevices(devices, GetParam().patterns), GetParam().passes);
  EXPECT_EQ(devices.setsAlive, 0) << "the device set is released on every path";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CheckDevicesTest,
    testing::Values(
        DevicesCase{"VendorPrefix", kNotebook, {u"PCI\\VEN_8086", u"##"}, true},
        DevicesCase{"OtherVendor", kNotebook, {u"PCI\\VEN_10EC", u"##"}, false},
        DevicesCase{"LaterLine", kNotebook, {u"PCI\\VEN_10EC", u"USB\\VID_046D&PID_C5[2B|3A]", u"##"}, true},
        DevicesCase{"CaseSensitive", kNotebook, {u"pci\\ven_8086", u"##"}, false},
        DevicesCase{"NothingAfterTheCloser", kNotebook, {u"PCI\\VEN_10EC", u"##", u"PCI\\VEN_8086"}, false},
        DevicesCase{"CarriageReturnDoesNotClose", kNotebook, {u"##\r", u"PCI\\VEN_8086", u"##"}, true},
        DevicesCase{"EmptyLineMatchesEveryDevice", kNotebook, {u"", u"##"}, true},
        DevicesCase{"NoDevices", {}, {u"PCI\\", u"##"}, false},
        DevicesCase{"UnreadableIdentifierSkipped",
                    {{u"PCI\\VEN_8086&DEV_A0EF", platform::kErrorInvalidData}, {u"ACPI\\PNP0C0A\\1"}},
                    {u"PCI\\VEN_8086", u"##"},
                    false},
        DevicesCase{"IdentifierOf1022Fits", {{u"PCI\\" + std::u16string(1018, u'x')}}, {u"PCI\\", u"##"}, true},
        DevicesCase{"IdentifierOf1023Skipped", {{u"PCI\\" + std::u16string(1019, u'x')}}, {u"PCI\\", u"##"}, false}),
    [](const testing::TestParamInfo<DevicesCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CheckDevices, EmptyListPassesWithoutListingDevices) {
  FakePresentDevices devices;
  devices.listError = platform::kErrorAccessDenied;
  const std::vector<std::u16string> empty{u"##"};
  EXPECT_TRUE(CheckDevices(devices, empty));
  EXPECT_EQ(devices.setsMade, 0);
}

TEST(CheckDevices, FailsWhenTheDevicesCannotBeListed) {
  FakePresentDevices devices;
  devices.devices = kNotebook;
  devices.listError = platform::kErrorAccessDenied;
  const std::vector<std::u16string> matchAll{u"", u"##"};
  EXPECT_FALSE(CheckDevices(devices, matchAll));
}

TEST(CheckDevices, LooksAtNoMoreThan101Lines) {
  FakePresentDevices devices;
  devices.devices = kNotebook;
  std::vector<std::u16string> lines(kMaxPatternLines, u"NONE\\");
  lines.push_back(u"ACPI\\");  // line 102: past the list's limit
  EXPECT_FALSE(CheckDevices(devices, lines));
  lines[kMaxPatternLines - 1] = u"ACPI\\";
  EXPECT_TRUE(CheckDevices(devices, lines));
}

}  // namespace
}  // namespace unpacker
