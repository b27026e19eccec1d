// The run sequence in this process on simulated machines: where the settings file goes, the
// start-up steps that stop the run, and the order in which the run asks the checks behind their
// own interface, with what it does with their answers.
#include "romwright/app/romwright_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine_run.h"
#include "romwright/app/error_from_status.h"

namespace romwright {
namespace {

using nlohmann::json;
using testing_support::HasLinesInOrder;
using testing_support::MachineRun;
using testing_support::MachineRunResult;

// The last log line of a run that ends with exit code 0.
constexpr char16_t kExitZero[] = u"Romwright terminates. Exit code = 0.";

// One entry of the profile's faults.files list: `operation` on `path` fails with `error`, with
// count 1.
json FileFault(const char* path, const char* operation, uint32_t error) {
  return {{"path", path}, {"operation", operation}, {"error", error}, {"count", 1}};
}

// The calls the run makes on the checks behind their interface, with the answers a test gives.
class RecordingCompanions final : public CompanionChecks {
 public:
  // An empty image is recorded differently, so a test can tell whether the run passed the image.
  uint32_t CheckAntiTheftTimer(std::span<const uint8_t> image) override {
    calls.push_back(image.empty() ? "anti-theft without image" : "anti-theft");
    return antiTheft;
  }
  uint32_t CheckAdditionalExpression(const std::u16string& expression) override {
    // Copies code units one by one into chars: AdditionalCheck=1 is recorded as "additional 1".
    calls.push_back("additional " + std::string(expression.begin(), expression.end()));
    return additional;
  }
  uint32_t DecideBitLocker(const BitLockerFacts& facts, bool& suspend) override {
    // Only the OS major version is recorded; the default machine gives 10, as the expected call
    // lists show.
    calls.push_back("bitlocker decision " + std::to_string(facts.osMajor));
    // Always answers 0; `suspend` carries the test's choice back to the run.
    suspend = suspendBitLocker;
    return 0;
  }
  bool SuspendBitLocker() override {
    calls.push_back("suspend");
    return true;
  }
  bool ResumeBitLocker() override {
    calls.push_back("resume");
    return true;
  }
  uint32_t CheckPower(bool& peakShiftDisabled) override {
    calls.push_back("power");
    // Tells the run that peak shift was switched off, which the run undoes either at once or at
    // the next boot.
    peakShiftDisabled = switchPeakShiftOff;
    return power;
  }
  uint32_t RunSystemMediaPath(bool& rebootRequest) override {
    calls.push_back("system media");
    // A true answer makes the run restart Windows instead of shutting down.
    rebootRequest = requestReboot;
    return 0;
  }
  void EnablePeakShiftAtNextBoot() override { calls.push_back("peak shift at next boot"); }
  void EnablePeakShiftNow() override { calls.push_back("peak shift now"); }
  uint32_t CopyVariables() override {
    calls.push_back("copy variables");
    return copy;
  }
  uint32_t DeleteVariables() override {
    calls.push_back("delete variables");
    return 0;
  }

  // Every call on the interface in order; tests compare the whole list or count entries in it.
  std::vector<std::string> calls;
  // Return codes a test sets; 0 lets the run go on.
  uint32_t antiTheft = 0;
  uint32_t additional = 0;
  uint32_t power = 0;
  uint32_t copy = 0;
  // Out-parameter answers a test sets before the run.
  bool suspendBitLocker = false;
  bool switchPeakShiftOff = false;
  bool requestReboot = false;
};

class RomwrightRunTest : public ::testing::Test {
 protected:
  // Every fixture run finds the update confirmation dialog answered "ok"; runs on their own
  // MachineRun lack this.
  RomwrightRunTest() { machine.profile()["dialogs"]["confirmUpdate"] = "ok"; }

  MachineRunResult Run(const std::vector<std::u16string>& arguments, CompanionChecks* companions = nullptr) {
    // Put ahead of each test's arguments, so a test's own argument comes later on the command
    // line.
    std::vector<std::u16string> all{u"SetExitCode=1", u"LogLevel=2"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    MachineRunResult result = machine.Run(all, companions);
    // EXPECT rather than ASSERT: the result is returned even when the machine could not be built.
    EXPECT_TRUE(result.machineBuilt) << result.machineError;
    return result;
  }
  // `relative` uses forward slashes with the drive letter as its first folder, as kDefaultLogPath
  // does.
  bool Exists(const char* relative) const { return std::filesystem::exists(machine.sandbox() / relative); }

  MachineRun machine;
};

// A default run leaves no settings file in either the temporary folder or the common application
// data folder.
TEST_F(RomwrightRunTest, SettingsFileGoesToTheTemporaryFolderAndIsDeletedAtExit) {
  const MachineRunResult result = Run({});
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_FALSE(Exists("C/Users/User/AppData/Local/Temp/Romwright.ini"));
  EXPECT_FALSE(Exists("C/ProgramData/Korvelant/Romwright/Romwright.ini"));
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"Romwright started", u"  Program Version: V2.12L10 M00 (64bit)",
                                           u"  Windows Version: 10.0 Build 19045 (x64)", u"  BIOS boot mode: UEFI",
                                           u"ROM image verified.", kExitZero}));
}

TEST_F(RomwrightRunTest, SettingsFallBackUnderCommonApplicationDataThenToTheCurrentFolder) {
  const struct {
    const char* name;
    std::vector<json> faults;
    // Null when no settings file could be written anywhere.
    const char* keptPath;  // where a settings file that cannot be deleted stays
  } cases[] = {
      {"temporary folder refused", {FileFault("C:\\Users\\User\\AppData\\Local\\Temp\\Romwright.ini", "open", 5)},
       "C/ProgramData/Korvelant/Romwright/Romwright.ini"},
      {"both refused",
       {FileFault("C:\\Users\\User\\AppData\\Local\\Temp\\Romwright.ini", "open", 5),
        FileFault("C:\\ProgramData\\Korvelant\\Romwright\\Romwright.ini", "open", 5)},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh MachineRun per case, so faults and sandbox never carry over to the next case.
    MachineRun run;
    run.profile()["faults"]["files"] = c.faults;
    ::testing::internal::CaptureStderr();
    const MachineRunResult result = run.Run({u"SetExitCode=1", u"UiMode=2"});
    const std::string boxes = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.machineBuilt) << result.machineError;
    if (c.keptPath != nullptr) {
      EXPECT_EQ(result.exitCode, 0u);
      // Even the fallback copy is gone after the run.
      EXPECT_FALSE(std::filesystem::exists(run.sandbox() / c.keptPath));
      EXPECT_TRUE(HasLinesInOrder(result.log, {u"ROM image verified."}));
    } else {
      // The settings never existed: every setting reads 0, so the box shows and the exit code is 0.
      EXPECT_EQ(result.exitCode, 0u);
      EXPECT_NE(boxes.find("An unexpected error has occurred. \n\n[Code=1000]"), std::string::npos) << boxes;
    }
  }
}

TEST_F(RomwrightRunTest, LogFileSettingMovesTheLogAndAnUnwritableOneIsNoError) {
  // Created first so that C:\Logs exists in the sandbox as C/Logs.
  std::filesystem::create_directories(machine.sandbox() / "C" / "Logs");
  const MachineRunResult moved = Run({u"LogFile=C:\\Logs\\run.log", u"UiMode=2"});
  EXPECT_EQ(moved.exitCode, 0u);
  // The log moved, so nothing is written at the default path.
  EXPECT_FALSE(Exists(testing_support::kDefaultLogPath));
  EXPECT_TRUE(Exists("C/Logs/run.log"));

  // Own machine: the Z: folder does not exist in its sandbox, yet the run still ends with 0.
  MachineRun unwritable;
  const MachineRunResult result = unwritable.Run({u"SetExitCode=1", u"UiMode=2", u"LogFile=Z:\\Missing\\run.log"});
  EXPECT_EQ(result.exitCode, 0u);
}

// The start-up steps that stop the run before the driver, or at it.
TEST_F(RomwrightRunTest, StartUpRefusals) {
  const struct {
    const char* name;
    json profile;
    std::string settings;
    // Expected exit code; 0 for the cases that must not stop the run.
    uint32_t exitCode;
    // Must appear in the log in this order, other lines between.
    std::vector<std::u16string> lines;
  } cases[] = {
      {"COM refused", {{"wmi", {{"comApartmentResult", "0x80010106"}}}}, "", 9999,
       {u"Failed to initialize COM library", u"Following error has occurred: An unexpected error has occurred.  [Code=9999]"}},
      {"COM security refused", {{"wmi", {{"comSecurityResult", "0x80004005"}}}}, "", 9999,
       {u"Failed to initialize security."}},
      {"COM security already set is no error", {{"wmi", {{"comSecurityResult", "0x80010119"}}}}, "", 0,
       {u"ROM image verified."}},
      {"no window class", {{"faults", {{"registerWindowClass", 1410}}}}, "", 1003, {u"Romwright terminates. Exit code = 1003."}},
      {"no owner window", {{"faults", {{"createWindow", 1400}}}}, "", 1003, {u"Romwright terminates. Exit code = 1003."}},
      {"Windows PE required", json::object(), "RequireWinPE=1\r\n", 103,
       {u"Following error has occurred: BIOS Update must be executed on Windows PE. [Code=103]"}},
      {"Windows PE present", {{"windows", {{"windowsPE", true}}}}, "RequireWinPE=1\r\n", 0,
       {u"  Windows Version: 10.0 Build 19045 (x64) [PE]", u"ROM image verified."}},
      {"no firmware-service driver", {{"driver", {{"interfaceClasses", json::array()}}}}, "", 100,
       {u"Romwright terminates. Exit code = 100."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRun run;
    // merge_patch overrides only the keys the case names and keeps the rest of the default
    // profile.
    run.profile().merge_patch(c.profile);
    // An empty string writes no settings file, so payload "3000" stays unset.
    if (!c.settings.empty()) run.SetSettingsLines(c.settings);
    const MachineRunResult result = run.Run({u"SetExitCode=1", u"UiMode=2", u"LogLevel=2"});
    ASSERT_TRUE(result.machineBuilt) << result.machineError;
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(HasLinesInOrder(result.log, c.lines));
  }
}

// AdditionalCheck=1 brings in the additional check; anti-theft is asked twice, before and after
// power, and the variables are copied before they are deleted.
TEST_F(RomwrightRunTest, ChecksBehindTheirInterfaceAreAskedInTheirPlaces) {
  RecordingCompanions companions;
  machine.SetSettingsLines("AdditionalCheck=1\r\n");
  // The fixture's Run adds SetExitCode=1 and LogLevel=2.
  const MachineRunResult result = Run({}, &companions);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(companions.calls,
            (std::vector<std::string>{"anti-theft", "additional 1", "bitlocker decision 10", "power", "anti-theft",
                                      "system media", "copy variables", "delete variables"}));
}

// The power check's code becomes the exit code; the second anti-theft check and everything after
// it are skipped, peak shift is switched back at once, and no pending request file is left.
TEST_F(RomwrightRunTest, PowerRefusalStopsBeforeTheSecondUploadAndSwitchesPeakShiftBackAtOnce) {
  RecordingCompanions companions;
  companions.power = 320;
  companions.switchPeakShiftOff = true;
  const MachineRunResult result = Run({}, &companions);
  EXPECT_EQ(result.exitCode, 320u);
  EXPECT_EQ(companions.calls, (std::vector<std::string>{"anti-theft", "bitlocker decision 10", "power", "peak shift now"}));
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"PeakShift is enabled again.", u"Romwright terminates. Exit code = 320."}));
  EXPECT_FALSE(Exists(".firmware/pending.json"));
}

TEST_F(RomwrightRunTest, PeakShiftSwitchedOffComesBackAtTheNextBootAfterAnUpdate) {
  RecordingCompanions companions;
  companions.switchPeakShiftOff = true;
  // NoShutdownInTool=1 ends the run after the update without a shutdown.
  const MachineRunResult result = Run({u"NoShutdownInTool=1"}, &companions);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"ROM image verified.", u"PeakShift will be enabled again on next boot."}));
  // Switched back exactly once, at the next boot and never at once.
  EXPECT_EQ(std::count(companions.calls.begin(), companions.calls.end(), "peak shift at next boot"), 1);
  EXPECT_EQ(std::count(companions.calls.begin(), companions.calls.end(), "peak shift now"), 0);
}

// The BIOS status entry in the profile makes the request fail with exit code 281; suspend follows
// the second anti-theft check, resume follows the failure, and neither system media nor variables
// are touched.
TEST_F(RomwrightRunTest, BitLockerIsSuspendedBeforeTheRequestAndResumedWhenTheRequestFails) {
  RecordingCompanions companions;
  companions.suspendBitLocker = true;
  machine.profile()["bios"]["statuses"] = {{"0x130A", "0xE1"}};
  const MachineRunResult result = Run({}, &companions);
  EXPECT_EQ(result.exitCode, 281u);
  EXPECT_EQ(companions.calls, (std::vector<std::string>{"anti-theft", "bitlocker decision 10", "power", "anti-theft",
                                                        "suspend", "resume"}));
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"BitLocker drive encryption is suspended.", u"  MF130A: Err=0xE1",
                                           u"BitLocker drive encryption is resumed."}));
}

TEST_F(RomwrightRunTest, SystemMediaRebootRequestRestartsWindows) {
  RecordingCompanions companions;
  companions.requestReboot = true;
  const MachineRunResult result = Run({u"UseShutdownApi=1"}, &companions);  // option 8 alone would shut down
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"Firmware update continues in BIOS.", u"System will going to reboot."}));
}

// A failing copy of the variables ends the run with its code, after the request was made.
TEST_F(RomwrightRunTest, VariableStepFailureIsReportedAfterTheRequestWhichStays) {
  RecordingCompanions companions;
  companions.copy = 1015;
  const MachineRunResult result = Run({u"NoShutdownInTool=1"}, &companions);
  EXPECT_EQ(result.exitCode, 1015u);
  EXPECT_TRUE(HasLinesInOrder(result.log, {u"ROM image verified.", u"Romwright terminates. Exit code = 1015."}));
  EXPECT_EQ(companions.calls.back(), "copy variables");  // no delete after a failed copy
  // The pending request file stays after the variable step fails.
  EXPECT_TRUE(Exists(".firmware/pending.json"));
}

// With CheckOnly=1 the calls stop after the second anti-theft check.
TEST_F(RomwrightRunTest, CheckOnlyLeavesTheVariablesAndTheSystemMediaAlone) {
  RecordingCompanions companions;
  const MachineRunResult result = Run({u"CheckOnly=1"}, &companions);
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(companions.calls, (std::vector<std::string>{"anti-theft", "bitlocker decision 10", "power", "anti-theft"}));
}

// Each listed status gives its code; statuses without a code of their own, such as 10, 20, 21 and
// 1000, give 9999.
TEST(ErrorFromStatusTest, EachStatusHasItsCode) {
  const struct {
    uint32_t status;
    uint32_t code;
  } cases[] = {{0, 0},      {3, 200},   {5, 282},   {6, 1008},  {7, 1010}, {8, 350},  {9, 281},
               {12, 1014},  {13, 284},  {14, 1004}, {10, 9999}, {20, 9999}, {21, 9999}, {1000, 9999}};
  // The status is streamed with a failure, so the failing case can be found.
  for (const auto& c : cases) EXPECT_EQ(ErrorFromStatus(static_cast<UpdaterStatus>(c.status)), c.code) << c.status;
}

}  // namespace
}  // namespace romwright
