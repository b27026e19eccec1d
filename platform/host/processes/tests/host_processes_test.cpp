#include "platform/host/host_processes.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "scratch_sandbox.h"

namespace platform::host {
namespace {

ProcessStart Line(std::u16string commandLine, std::u16string folder = {}, bool hidden = false) {
  ProcessStart start;
  start.commandLine = std::move(commandLine);
  start.currentFolder = std::move(folder);
  start.hidden = hidden;
  return start;
}

ShellRequest Open(std::u16string verb, std::u16string file) {
  ShellRequest request;
  request.verb = std::move(verb);
  request.file = std::move(file);
  request.workingFolder = request.file;
  return request;
}

// The table's defaults (extrac32, cmd) plus the host shell as "probe", to observe the child.
class HostProcessesTest : public ::testing::Test {
 protected:
  HostProcessesTest() : processes_(sandbox_.Make(), Table()) {}

  static simulator::standins::ProgramTable Table() {
    simulator::standins::ProgramTable table = simulator::standins::DefaultProgramTable();
    table.programs[u"probe"] = "/bin/sh";
    return table;
  }

  uint32_t RunToEnd(const ProcessStart& start) {
    std::unique_ptr<Process> process;
    EXPECT_EQ(processes_.Start(start, process), kErrorSuccess) << base::ToUtf8(start.commandLine);
    if (!process) return 0xFFFFFFFF;
    EXPECT_EQ(process->Wait(kWaitInfinite), WaitResult::Signaled);
    uint32_t code = 0;
    EXPECT_EQ(process->ExitCode(code), kErrorSuccess);
    return code;
  }

  simulator::machine::testing::ScratchSandbox sandbox_;
  HostProcesses processes_;
};

TEST_F(HostProcessesTest, ChildSeesItsWindowStateAndCurrentFolderAndEndsWithItsCode) {
  sandbox_.Write("dest/.keep", "");
  const std::u16string probe =
      u" -c \"echo $ROMWRIGHT_SHOW_WINDOW $ROMWRIGHT_CURRENT_FOLDER > probe.txt; pwd >> probe.txt; exit ";
  struct Case {
    std::u16string program, exitCode, currentFolder;
    bool hidden;
    uint32_t expectedCode;
    std::string expectedShow, expectedFolder, hostFolder;
  } cases[] = {
      {u"probe.exe", u"7", u"", true, 7, "hide", "C:\\work", "work"},
      {u"C:\\Windows\\PROBE", u"0", u"C:\\dest", false, 0, "normal", "C:\\dest", "dest"},
      {u"probe", u"300", u"c:\\DEST\\", true, 300 & 0xFF, "hide", "C:\\DEST", "dest"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunToEnd(Line(c.program + probe + c.exitCode + u"\"", c.currentFolder, c.hidden)), c.expectedCode);
    EXPECT_EQ(sandbox_.Read(c.hostFolder + "/probe.txt"),
              c.expectedShow + " " + c.expectedFolder + "\n" + sandbox_.Host(c.hostFolder).string() + "\n");
  }
}

TEST_F(HostProcessesTest, TimedWaitReportsARunningChild) {
  std::unique_ptr<Process> process;
  ASSERT_EQ(processes_.Start(Line(u"probe -c \"sleep 0.3; exit 3\""), process), kErrorSuccess);
  EXPECT_EQ(process->Wait(20), WaitResult::Timeout);
  uint32_t code = 0;
  EXPECT_EQ(process->ExitCode(code), kErrorSuccess);
  EXPECT_EQ(code, kStillActive);
  EXPECT_EQ(process->Wait(5000), WaitResult::Signaled);
  EXPECT_EQ(process->ExitCode(code), kErrorSuccess);
  EXPECT_EQ(code, 3u);
}

TEST_F(HostProcessesTest, StartFailures) {
  sandbox_.Write("work/file.txt", "x");
  struct Case {
    ProcessStart start;
    Win32Error error;
  } cases[] = {
      {Line(u"notepad.exe"), kErrorFileNotFound},
      {Line(u""), kErrorFileNotFound},
      {Line(u"missing.bat"), kErrorFileNotFound},
      {Line(u"probe", u"C:\\nowhere"), kErrorDirectory},
      {Line(u"probe", u"C:\\work\\file.txt"), kErrorDirectory},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Process> process;
    EXPECT_EQ(processes_.Start(c.start, process), c.error) << base::ToUtf8(c.start.commandLine);
    EXPECT_EQ(process, nullptr);
  }
}

// exec's errors reach the caller as CreateProcessW's codes, through the one errno map of the host.
TEST(HostProcessesErrnoTest, AFileThatIsNoProgramIsABadExeFormat) {
  simulator::machine::testing::ScratchSandbox sandbox;
  sandbox.Write("tools/junk.exe", std::string("MZ\0\0not a program", 18));
  std::filesystem::permissions(sandbox.Host("tools/junk.exe"), std::filesystem::perms::owner_all);
  simulator::standins::ProgramTable table = simulator::standins::DefaultProgramTable();
  table.programs[u"junk"] = sandbox.Host("tools/junk.exe").string();
  HostProcesses processes(sandbox.Make(), table);
  std::unique_ptr<Process> process;
  EXPECT_EQ(processes.Start(Line(u"junk.exe"), process), kErrorBadExeFormat);
  EXPECT_EQ(process, nullptr);
}

TEST_F(HostProcessesTest, BatchFileRunsFromTheCurrentFolderThroughTheCmdStandIn) {
  sandbox_.Write("dest/pinstall.bat", "@echo off\r\necho installing\r\necho done > marker.txt\r\nexit /b 3\r\n");
  EXPECT_EQ(processes_.SetCurrentFolder(u"C:\\nowhere"), kErrorFileNotFound);
  ASSERT_EQ(processes_.SetCurrentFolder(u"C:\\dest"), kErrorSuccess);
  EXPECT_EQ(RunToEnd(Line(u"pinstall.bat", u"", true)), 3u);
  EXPECT_EQ(sandbox_.Read("dest/marker.txt"), "done \r\n");
  EXPECT_EQ(RunToEnd(Line(u"cmd.exe /c C:\\dest\\PINSTALL.BAT")), 3u);
}

TEST_F(HostProcessesTest, ShellOpenOfAFolderIsJournaled) {
  sandbox_.Write("dest/x.txt", "");
  EXPECT_EQ(processes_.ShellExecute(Open(u"open", u"C:\\DEST")), kShellOpened);
  EXPECT_EQ(processes_.ShellExecute(Open(u"open", u"C:\\missing")), kErrorFileNotFound);
  EXPECT_EQ(processes_.ShellExecute(Open(u"open", u"C:\\dest\\x.txt")), kShellErrorNoAssociation);
  EXPECT_EQ(processes_.ShellExecute(Open(u"print", u"C:\\dest")), kShellErrorNoAssociation);
  std::ifstream journal(sandbox_.root() / kShellJournalName);
  std::stringstream text;
  text << journal.rdbuf();
  EXPECT_EQ(text.str(), "open\tC:\\DEST\n");  // the spelling given, as Windows keeps it
}

}  // namespace
}  // namespace platform::host
