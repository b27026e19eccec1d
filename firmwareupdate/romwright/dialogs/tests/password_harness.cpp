/*
 * Builds the password-check test fixture over a simulated machine. The constructor registers the
 * dialog strings and loads a minimal settings file into CPolicySettings. Boot then builds a fresh
 * machine in dependency order: simulated driver, simulated BIOS attached to it, host devices, the
 * opened CMiscCommon channel, and finally CBiosPassword on that channel. Context, Logged and
 * FailCallOf act on whatever Boot last built, so tests call Boot first.
 */
#include "password_harness.h"

#include <algorithm>

#include "base/text.h"

namespace romwright::dialogs_test {
namespace {

// Only the section and the version key are in the file; the policy tests set every value they
// depend on through SetInt after loading.
constexpr std::string_view kSettingsFile = "[Settings]\r\nIniFileVersion=17\r\n";

}  // namespace

PasswordHarness::PasswordHarness() {
  // Each string carries its own resource id in brackets, so an assertion on dialog text shows
  // which resource was loaded.
  core.resources.AddString(110, u"[110 AC and battery]");
  core.resources.AddString(111, u"[111 shut down?]");
  core.resources.AddString(112, u"[112 BIOS and EC]");
  core.resources.AddString(113, u"[113 start now?]");
  core.resources.AddString(116, u"[116 wrong password]");
  core.resources.AddString(121, u"[121 BIOS]");
  core.resources.AddString(122, u"[122 before you proceed]");
  core.resources.AddString(135, u"[135 battery]");
  core.resources.AddString(140, u"[140 AC]");
  core.resources.AddString(145, u"[145 locked]");
  settings = std::make_unique<CPolicySettings>(
      PolicySettingsPorts{core.ini, core.files, core.system, core.commandLine, core.log}, false, false);
  // The file is written to the fake file system at the test path first, because Load reads it from
  // there.
  std::vector<uint8_t> file(kSettingsFile.begin(), kSettingsFile.end());
  EXPECT_TRUE(testing_support::WriteFileBytes(core.files, testing_support::kTestSettingsPath, file));
  settings->Load(testing_support::kTestSettingsPath);
}

void PasswordHarness::Boot(const nlohmann::json& passwords, const nlohmann::json& statuses) {
  // Reset in reverse of construction: each object is built on a reference to one reset after it,
  // so users go before what they point at.
  password_.reset();
  channel.reset();
  devices.reset();
  bios.reset();
  driver.reset();
  // The "bios" member starts as an empty object, so it is present even when neither passwords nor
  // statuses are given.
  nlohmann::json machine = {{"driver", {{"kind", 1}, {"DriverVersion", "1.0.8.0"}}}, {"bios", nlohmann::json::object()}};
  if (!passwords.is_null()) machine["bios"]["passwords"] = passwords;
  if (!statuses.is_null()) machine["bios"]["statuses"] = statuses;
  std::string error;
  ASSERT_TRUE(simulator::driver::SimulatedDriver::FromProfile(machine, driver, error)) << error;
  ASSERT_TRUE(simulator::bios::SimulatedBios::FromProfile(machine, sandbox.path(), bios, error)) << error;
  // The BIOS is attached before the channel is opened, because Open goes through this driver.
  bios->Attach(*driver);
  devices = std::make_unique<platform::host::HostDevices>(*driver);
  channel = std::make_unique<MiscCommon::CMiscCommon>(*devices, cng, core.system, random);
  ASSERT_EQ(channel->Open(), MiscCommon::MISC_SUCCESS) << base::ToUtf8(channel->LastMessage());
  password_ = std::make_unique<CBiosPassword>(*channel, Context());
}

DialogContext PasswordHarness::Context() {
  // Built afresh on each call from references into the fixture, so it reflects the current
  // settings object.
  return DialogContext{dialogs, core.ui, windowing, core.resources, *settings, core.log, kTitle, kOwner};
}

bool PasswordHarness::Logged(const std::u16string& line) {
  // Matches whole logged lines exactly; a substring does not count.
  const std::vector<std::u16string> lines = core.LoggedTexts();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void PasswordHarness::FailCallOf(uint16_t function) {
  // The fault goes on the current driver, so call this after Boot; a later Boot builds a new
  // driver without it.
  driver->AddFault(simulator::driver::MiscFault{function, std::nullopt, 31, 1000, 0});
}

}  // namespace romwright::dialogs_test
