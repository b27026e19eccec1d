// The end of the simulated Windows: what is recorded in the sandbox, and the pending update that
// the next run sees.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pending_update.h"
#include "platform/host/host_security.h"
#include "platform/host/host_shutdown.h"
#include "scoped_folder.h"
#include "simulator/simulated_machine/simulated_machine.h"

namespace platform::host {
namespace {

using nlohmann::json;

class HostShutdownTest : public ::testing::Test {
 protected:
  // A machine of `overlay` in this test's sandbox, its sandbox prepared.
  void Make(json overlay = json::object()) {
    overlay["sandbox"] = folder_.path().string();
    simulator::machine::MachineProfile profile;
    std::string error;
    ASSERT_TRUE(simulator::machine::ParseMachineProfile(overlay.dump(), {}, profile, error)) << error;
    ASSERT_TRUE(simulator::machine::PrepareSandbox(profile, error)) << error;
    ASSERT_TRUE(simulator::SimulatedMachine::Build(std::move(profile), machine_, error)) << error;
    token_ = std::make_unique<TokenPrivileges>(machine_->profile().windows.privileges);
    shutdown_ = std::make_unique<HostShutdown>(*machine_, *token_);
  }

  void RequestUpdate() { ASSERT_NO_FATAL_FAILURE(testing::RequestSuccessorUpdate(*machine_)); }

  void EnableShutdownPrivilege() {
    PrivilegeState previous;
    ASSERT_EQ(token_->Adjust({19, kSePrivilegeEnabled, 1}, previous), kErrorSuccess);
  }

  std::vector<json> PowerActions() const {
    std::vector<json> actions;
    std::ifstream file(PowerActionsFile(folder_.path()));
    for (std::string line; std::getline(file, line);) actions.push_back(json::parse(line));
    return actions;
  }

  std::u16string Wpeutil() const { return machine_->profile().folders.system + u"\\wpeutil.exe"; }

  simulator::machine::testing::ScopedFolder folder_;
  std::unique_ptr<simulator::SimulatedMachine> machine_;
  std::unique_ptr<TokenPrivileges> token_;
  std::unique_ptr<HostShutdown> shutdown_;
};

TEST_F(HostShutdownTest, ExitWindowsAppliesThePendingUpdateAndRecordsTheAction) {
  Make();
  RequestUpdate();
  EnableShutdownPrivilege();
  Win32Error error = 1;
  ASSERT_TRUE(shutdown_->ExitWindows(kEwxReboot | kEwxForce, 0, error));
  EXPECT_EQ(error, kErrorSuccess);
  EXPECT_FALSE(machine_->bios().pendingUpdate().has_value());
  EXPECT_EQ(machine_->bios().config().identity.version, testing::kSuccessorVersion);

  ASSERT_TRUE(shutdown_->ExitWindows(kEwxShutdown | kEwxForce | kEwxPowerOff, 0, error));
  const std::vector<json> actions = PowerActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], json::parse(R"({"action":"reboot","call":"ExitWindowsEx","flags":6,"firmwareUpdated":true})"));
  EXPECT_EQ(actions[1],
            json::parse(R"({"action":"shutdown","call":"ExitWindowsEx","flags":13,"firmwareUpdated":false})"));

  // The next run on the same sandbox starts with the new firmware.
  std::unique_ptr<simulator::SimulatedMachine> next;
  std::string loadError;
  ASSERT_TRUE(simulator::SimulatedMachine::Build(machine_->profile(), next, loadError)) << loadError;
  EXPECT_EQ(next->bios().config().identity.version, testing::kSuccessorVersion);
}

TEST_F(HostShutdownTest, ExitWindowsNeedsTheShutdownPrivilegeEnabled) {
  struct Case {
    const char* privileges;  // the profile's "windows"/"privileges"
    bool enable;             // adjusted before the call
    Win32Error error;
  };
  const Case cases[] = {
      {R"({})", false, kErrorPrivilegeNotHeld},                              // held but disabled
      {R"({"SeShutdownPrivilege": null})", true, kErrorPrivilegeNotHeld},    // not held: adjusting is no help
      {R"({"SeShutdownPrivilege": "enabled"})", false, kErrorSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.privileges);
    Make({{"windows", {{"privileges", json::parse(c.privileges)}}}});
    RequestUpdate();
    if (c.enable) EnableShutdownPrivilege();
    Win32Error error = kErrorSuccess;
    EXPECT_EQ(shutdown_->ExitWindows(kEwxReboot | kEwxForce, 0, error), c.error == kErrorSuccess);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(machine_->bios().pendingUpdate().has_value(), c.error != kErrorSuccess);
    std::filesystem::remove_all(folder_.path() / ".firmware");
  }

  Make({{"faults", {{"exitWindows", 5}}}});
  EnableShutdownPrivilege();
  Win32Error error = kErrorSuccess;
  EXPECT_FALSE(shutdown_->ExitWindows(kEwxReboot | kEwxForce, 0, error));
  EXPECT_EQ(error, 5u);
  EXPECT_TRUE(PowerActions().empty());
}

TEST_F(HostShutdownTest, WpeutilEndsWindowsPEWithoutAnyPrivilege) {
  Make({{"windows", {{"windowsPE", true}}}});
  RequestUpdate();
  EXPECT_EQ(shutdown_->ShellExecute(u"open", Wpeutil(), u"reboot", kSwHide), 42);
  EXPECT_FALSE(machine_->bios().pendingUpdate().has_value());
  EXPECT_EQ(shutdown_->ShellExecute(u"open", Wpeutil(), u"shutdown", kSwHide), 42);
  EXPECT_EQ(shutdown_->ShellExecute(u"open", Wpeutil(), u"/?", kSwHide), 42);  // usage only
  const std::vector<json> actions = PowerActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], json::parse(R"({"action":"reboot","call":"wpeutil.exe reboot","firmwareUpdated":true})"));
  EXPECT_EQ(actions[1], json::parse(R"({"action":"shutdown","call":"wpeutil.exe shutdown","firmwareUpdated":false})"));
}

TEST_F(HostShutdownTest, ShellExecuteFailures) {
  Make();  // full Windows: no wpeutil.exe
  EXPECT_EQ(shutdown_->ShellExecute(u"open", Wpeutil(), u"reboot", kSwHide), 2);
  std::ofstream(folder_.path() / "C" / "Windows" / "notepad.exe") << "MZ";
  EXPECT_EQ(shutdown_->ShellExecute(u"open", u"C:\\Windows\\notepad.exe", u"", kSwHide), 31);
  Make({{"windows", {{"windowsPE", true}}}, {"faults", {{"shellExecute", 5}}}});
  EXPECT_EQ(shutdown_->ShellExecute(u"open", Wpeutil(), u"reboot", kSwHide), 5);
  EXPECT_TRUE(PowerActions().empty());
}

}  // namespace
}  // namespace platform::host
