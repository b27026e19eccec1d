/*
 * Tests the four machine-section readers on JSON parsed inline. Valid documents are checked field
 * by field. Documents without the members must give empty sections. For malformed documents, a
 * parameterised table gives the JSON path that the error must start with. The payload test writes
 * a real file to a temporary folder and expands the packed record to compare it with the original
 * bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "codec/payload_record.h"

#include "simulator/simulated_machine/dialog_script_section.h"
#include "simulator/simulated_machine/payloads_section.h"
#include "simulator/simulated_machine/present_devices_section.h"
#include "simulator/simulated_machine/wmi_section.h"

namespace simulator {
namespace {

// In the raw string the namespace key "\\\\.\\root\\wmi" decodes to \\.\root\wmi, the same text as
// the u"" literal checked below. The second instance is an empty object, so the class counts two
// instances.
TEST(WmiSection, ReadsNamespacesClassesAndFaultsAsWritten) {
  WmiSection wmi;
  std::string error;
  ASSERT_TRUE(ReadWmiSection(nlohmann::json::parse(R"({"wmi": {"comApartmentResult": "0x80010106",
      "comSecurityResult": 2147549465, "queryFaults": {"Win32_BIOS": "0x80041003"},
      "namespaces": {"\\\\.\\root\\wmi": {"MS_SystemInformation": [{"SystemSKU": "XY-12A9", "Count": 2}, {}]}}}})"),
                             wmi, error))
      << error;
  // The hex string is read as a result code; the decimal number in comSecurityResult is taken as
  // is.
  EXPECT_EQ(wmi.comApartmentResult, 0x80010106u);
  EXPECT_EQ(wmi.comSecurityResult, 2147549465u);
  ASSERT_EQ(wmi.queryFaults.size(), 1u);
  EXPECT_EQ(wmi.queryFaults[0].className, u"Win32_BIOS");
  EXPECT_EQ(wmi.queryFaults[0].result, 0x80041003u);
  ASSERT_EQ(wmi.namespaces.size(), 1u);
  EXPECT_EQ(wmi.namespaces[0].name, u"\\\\.\\root\\wmi");
  ASSERT_EQ(wmi.namespaces[0].classes.at(0).instances.size(), 2u);
  const WmiSection::Instance& first = wmi.namespaces[0].classes[0].instances[0];
  EXPECT_TRUE(first.at(u"SystemSKU").isText);
  EXPECT_EQ(first.at(u"SystemSKU").text, u"XY-12A9");
  // The number 2 is not text; no other part of its value is recorded.
  EXPECT_FALSE(first.at(u"Count").isText);
}

// One empty object passes all three readers, which is why their calls can share one && chain.
TEST(MachineSections, AMachineWithoutTheMembersHasEmptySections) {
  const nlohmann::json machine = nlohmann::json::object();
  WmiSection wmi;
  PresentDevicesSection devices;
  DialogScriptSection dialogs;
  std::string error;
  ASSERT_TRUE(ReadWmiSection(machine, wmi, error) && ReadPresentDevicesSection(machine, devices, error) &&
              ReadDialogScriptSection(machine, dialogs, error))
      << error;
  EXPECT_EQ(wmi.comApartmentResult, 0u);
  EXPECT_TRUE(wmi.namespaces.empty());
  EXPECT_TRUE(devices.instanceIds.empty());
  EXPECT_EQ(devices.listError, 0u);
  EXPECT_FALSE(dialogs.license);
  EXPECT_FALSE(dialogs.destinationScripted);
}

TEST(PresentDevicesSection, ReadsIdentifiersInOrderAndTheListingError) {
  PresentDevicesSection devices;
  std::string error;
  ASSERT_TRUE(ReadPresentDevicesSection(
      nlohmann::json::parse(R"({"presentDevices": ["ACPI\\PNP0C0A\\1", "PCI\\VEN_8086"], "presentDevicesError": 5})"),
      devices, error))
      << error;
  // JSON and C++ escapes both reduce "\\" to a single backslash, so the identifiers compare equal,
  // and they stay in file order.
  EXPECT_EQ(devices.instanceIds, (std::vector<std::u16string>{u"ACPI\\PNP0C0A\\1", u"PCI\\VEN_8086"}));
  EXPECT_EQ(devices.listError, 5u);
}

TEST(DialogScriptSection, ReadsLicenseAndDestinationAnswers) {
  DialogScriptSection dialogs;
  std::string error;
  ASSERT_TRUE(ReadDialogScriptSection(nlohmann::json::parse(R"({"dialogs": {"license": "hostFailed",
      "destination": [{"entry": "D:\\fw", "button": "ok"}, {"button": "cancel"}, {"button": 7}, {}]}})"),
                                      dialogs, error))
      << error;
  EXPECT_EQ(dialogs.license, DialogScriptSection::License::HostFailed);
  EXPECT_TRUE(dialogs.destinationScripted);
  ASSERT_EQ(dialogs.destinations.size(), 4u);
  EXPECT_EQ(dialogs.destinations[0].entry, u"D:\\fw");
  EXPECT_EQ(dialogs.destinations[0].button, 1);
  EXPECT_FALSE(dialogs.destinations[1].entry);
  EXPECT_EQ(dialogs.destinations[1].button, 2);
  EXPECT_EQ(dialogs.destinations[2].button, 7);
  // The empty answer {} keeps the default button of 1 and leaves the entry unset.
  EXPECT_EQ(dialogs.destinations[3].button, 1);  // no button is OK

  ASSERT_TRUE(ReadDialogScriptSection(nlohmann::json::parse(R"({"dialogs": {"destination": []}})"), dialogs, error));
  EXPECT_TRUE(dialogs.destinationScripted);  // an empty script cancels rather than asks
  EXPECT_FALSE(dialogs.license);
}

TEST(DialogScriptSection, ReadsConfirmationAndPasswordAnswers) {
  DialogScriptSection dialogs;
  std::string error;
  ASSERT_TRUE(ReadDialogScriptSection(nlohmann::json::parse(R"({"dialogs": {"confirmUpdate": "cancel",
      "password": [{"type": "wrong", "warning": "ok"}, {"showPassword": true, "type": "Secret", "button": "ok"},
                   {"button": "cancel"}]}})"),
                                      dialogs, error))
      << error;
  // "cancel" maps to 2.
  EXPECT_EQ(dialogs.confirmUpdate, 2);
  EXPECT_TRUE(dialogs.passwordScripted);
  ASSERT_EQ(dialogs.passwordAttempts.size(), 3u);
  EXPECT_EQ(dialogs.passwordAttempts[0].typed, "wrong");
  EXPECT_EQ(dialogs.passwordAttempts[0].button, 1);
  // A missing "button" keeps 1, while "warning": "ok" becomes 1 in the optional.
  EXPECT_EQ(dialogs.passwordAttempts[0].warning, 1);
  EXPECT_FALSE(dialogs.passwordAttempts[0].showPassword);
  EXPECT_EQ(dialogs.passwordAttempts[1].showPassword, true);
  EXPECT_EQ(dialogs.passwordAttempts[1].typed, "Secret");
  EXPECT_FALSE(dialogs.passwordAttempts[1].warning);
  // The third attempt gives only a button, so `typed` stays empty.
  EXPECT_EQ(dialogs.passwordAttempts[2].typed, "");
  EXPECT_EQ(dialogs.passwordAttempts[2].button, 2);
}

// One malformed document, together with the prefix its error message must start with.
struct BadProfile {
  const char* json;
  const char* errorPath;
};

class MalformedMachineSections : public testing::TestWithParam<BadProfile> {};

TEST_P(MalformedMachineSections, NameTheMemberAtFault) {
  const nlohmann::json machine = nlohmann::json::parse(GetParam().json);
  WmiSection wmi;
  PresentDevicesSection devices;
  DialogScriptSection dialogs;
  std::string error;
  // The && chain stops at the first reader that fails, so `error` holds that reader's message, and
  // one table can cover all three sections.
  const bool read = ReadWmiSection(machine, wmi, error) && ReadPresentDevicesSection(machine, devices, error) &&
                    ReadDialogScriptSection(machine, dialogs, error);
  EXPECT_FALSE(read);
  // rfind with position 0 matches only at the start, so this checks that the error begins with the
  // expected path.
  EXPECT_EQ(error.rfind(GetParam().errorPath, 0), 0u) << error;
}

// Payload stand-ins are packed at load as the build packs them; every fault names its member.
TEST(PayloadsSection, FilesArePackedAsTheBuildPacksThemAndFaultsAreNamed) {
  // Written in binary mode so that the CRLF pairs reach the file unchanged and have to survive
  // packing and expanding byte for byte.
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "payloads_section";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "settings.ini", std::ios::binary) << "[Settings]\r\nDowngradePolicy=1\r\n";
  PayloadsSection payloads;
  std::string error;
  ASSERT_TRUE(ReadPayloadsSection(nlohmann::json::parse(R"({"payloads": {"3000": "settings.ini"}})"), folder,
                                  payloads, error))
      << error;
  ASSERT_EQ(payloads.records.count(3000), 1u);
  std::vector<uint8_t> expanded;
  ASSERT_EQ(codec::ExpandPayloadRecord(payloads.records.at(3000), expanded), codec::RecordError::kNone);
  EXPECT_EQ(std::string(expanded.begin(), expanded.end()), "[Settings]\r\nDowngradePolicy=1\r\n");

  // The missing-file case checks only the id prefix, because its message goes on with the full
  // temporary path.
  const struct {
    const char* profile;
    const char* errorStart;
  } faults[] = {
      {R"({"payloads": ["settings.ini"]})", "/payloads:"},
      {R"({"payloads": {"3001": "settings.ini"}})", "/payloads/3001: not a payload"},
      {R"({"payloads": {"3003": "missing.rom"}})", "/payloads/3003: "},
      {R"({"payloads": {"3003": 7}})", "/payloads/3003:"},
  };
  // `error` is cleared before each case so that the prefix check sees only the current fault's
  // message; the reused `payloads` is emptied by the reader itself.
  for (const auto& fault : faults) {
    error.clear();
    EXPECT_FALSE(ReadPayloadsSection(nlohmann::json::parse(fault.profile), folder, payloads, error)) << fault.profile;
    EXPECT_EQ(error.rfind(fault.errorStart, 0), 0u) << error;
  }
}

// The table covers each nesting level of each section. It includes unlisted or misspelled member
// names ("namespace", "licence", "folder"), a result code wider than 32 bits, a fractional result
// code, and a wrong type at each array index.
INSTANTIATE_TEST_SUITE_P(
    Members, MalformedMachineSections,
    testing::Values(BadProfile{R"({"wmi": []})", "/wmi:"},
                    BadProfile{R"({"wmi": {"namespace": {}}})", "/wmi/namespace:"},
                    BadProfile{R"({"wmi": {"comApartmentResult": "busy"}})", "/wmi/comApartmentResult:"},
                    BadProfile{R"({"wmi": {"comSecurityResult": "0x1FFFFFFFF"}})", "/wmi/comSecurityResult:"},
                    BadProfile{R"({"wmi": {"namespaces": []}})", "/wmi/namespaces:"},
                    BadProfile{R"({"wmi": {"namespaces": {"root\\wmi": []}}})", "/wmi/namespaces/root\\wmi:"},
                    BadProfile{R"({"wmi": {"namespaces": {"root\\wmi": {"MS_SystemInformation": {}}}}})",
                               "/wmi/namespaces/root\\wmi/MS_SystemInformation:"},
                    BadProfile{R"({"wmi": {"namespaces": {"root\\wmi": {"MS_SystemInformation": [1]}}}})",
                               "/wmi/namespaces/root\\wmi/MS_SystemInformation/0:"},
                    BadProfile{R"({"wmi": {"queryFaults": []}})", "/wmi/queryFaults:"},
                    BadProfile{R"({"wmi": {"queryFaults": {"Win32_ComputerSystem": true}}})",
                               "/wmi/queryFaults/Win32_ComputerSystem:"},
                    BadProfile{R"({"presentDevices": "PCI\\VEN_8086"})", "/presentDevices:"},
                    BadProfile{R"({"presentDevices": ["PCI\\VEN_8086", 7]})", "/presentDevices/1:"},
                    BadProfile{R"({"presentDevicesError": -1.5})", "/presentDevicesError:"},
                    BadProfile{R"({"dialogs": 1})", "/dialogs:"},
                    BadProfile{R"({"dialogs": {"licence": "accept"}})", "/dialogs/licence:"},
                    BadProfile{R"({"dialogs": {"license": "yes"}})", "/dialogs/license:"},
                    BadProfile{R"({"dialogs": {"destination": {}}})", "/dialogs/destination:"},
                    BadProfile{R"({"dialogs": {"destination": [{}, 3]}})", "/dialogs/destination/1:"},
                    BadProfile{R"({"dialogs": {"destination": [{"entry": 3}]}})", "/dialogs/destination/0/entry:"},
                    BadProfile{R"({"dialogs": {"destination": [{"button": "later"}]}})",
                               "/dialogs/destination/0/button:"},
                    BadProfile{R"({"dialogs": {"destination": [{"folder": "D:\\fw"}]}})",
                               "/dialogs/destination/0/folder:"},
                    BadProfile{R"({"dialogs": {"confirmUpdate": "yes"}})", "/dialogs/confirmUpdate:"},
                    BadProfile{R"({"dialogs": {"password": [{"type": 12}]}})", "/dialogs/password/0/type:"},
                    BadProfile{R"({"dialogs": {"password": [{"showPassword": "on"}]}})",
                               "/dialogs/password/0/showPassword:"},
                    BadProfile{R"({"dialogs": {"password": [{"warning": "later"}]}})",
                               "/dialogs/password/0/warning:"}));

}  // namespace
}  // namespace simulator
