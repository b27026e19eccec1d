// Whole runs of the built host `unpacker` with a package made by `mkpackage`, on simulated
// machines: what the run leaves in the temporary folder and the destination, its exit code and
// its message boxes (on standard error).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/host_mutexes.h"
#include "platform/host/host_processes.h"
#include "program_run.h"
#include "scoped_folder.h"
#include "simulated_machine.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kUnpackerPath[] = "C:\\Downloads\\fwpkg.exe";
constexpr char kTempVolume[] = "C:\\Users\\User\\AppData\\Local\\Temp\\fwpkg_1.cab";
constexpr char kDestination[] = "C:\\fwpkg";
constexpr char kTitle[] = "Korvelant Firmware Update";

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A package whose archive holds the update program and a batch file that leaves a marker in its
// current folder.
class PackageBuilder {
 public:
  fs::path Build(const nlohmann::json& modelPatterns) {
    const fs::path dir = folder_.path() / ("package-" + std::to_string(++builds_));
    WriteText(dir / "Romwright.exe", "the update program");
    WriteText(dir / "pinstall.bat", "@echo off\r\necho installed> marker.txt\r\n");
    for (const char* name : {"en.html", "ja.html", "fr.html"}) WriteText(dir / name, "<p>license</p>");
    const nlohmann::json manifest = {
        {"volume1_name", "fwpkg_1.cab"},
        {"destination", kDestination},
        {"title", kTitle},
        {"model_patterns", modelPatterns},
        {"licenses", {{"english", "en.html"}, {"japanese", "ja.html"}, {"french", "fr.html"}}},
        {"files", {"Romwright.exe", "pinstall.bat"}}};
    WriteText(dir / "manifest.json", manifest.dump(2));
    ProgramLaunch launch;
    launch.program = UNPACKER_MKPACKAGE;
    launch.arguments = {(dir / "manifest.json").string(), UNPACKER_PROGRAM, (dir / "fwpkg.exe").string()};
    launch.standardErrorFile = dir / "mkpackage-stderr.txt";
    const ProgramResult result = RunProgram(launch);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return dir / "fwpkg.exe";
  }

 private:
  simulator::machine::testing::ScopedFolder folder_;
  int builds_ = 0;
};

class UnpackerE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    builder_ = new PackageBuilder();
    package_ = new fs::path(builder_->Build(nlohmann::json::array()));
  }
  static void TearDownTestSuite() {
    delete package_;
    delete builder_;
  }

  // Puts `package` at the program path of `machine`.
  static void Install(SimulatedMachine& machine, const fs::path& package) {
    machine.profile()["folders"]["program"] = kUnpackerPath;
    const fs::path target = machine.HostPath(kUnpackerPath);
    fs::create_directories(target.parent_path());
    fs::copy_file(package, target, fs::copy_options::overwrite_existing);
  }

  static ProgramResult RunUnpacker(SimulatedMachine& machine, const std::vector<std::string>& arguments) {
    ProgramResult result = machine.Run(UNPACKER_PROGRAM, arguments);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    return result;
  }

  static bool Extracted(const SimulatedMachine& machine, const std::string& folder) {
    return ReadText(machine.HostPath(folder + "\\Romwright.exe")) == "the update program";
  }

  static fs::path Sandbox(const SimulatedMachine& machine) { return machine.HostPath("C:\\").parent_path(); }

  static PackageBuilder* builder_;
  static fs::path* package_;
};

PackageBuilder* UnpackerE2eTest::builder_ = nullptr;
fs::path* UnpackerE2eTest::package_ = nullptr;

TEST_F(UnpackerE2eTest, BatchRunExtractsRunsTheBatchFileAndRemovesItsVolumes) {
  SimulatedMachine machine;
  Install(machine, *package_);
  const ProgramResult result = RunUnpacker(machine, {"-batch"});
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_EQ(result.standardError.find("[MessageBox]"), std::string::npos) << result.standardError;
  EXPECT_TRUE(Extracted(machine, kDestination));
  EXPECT_EQ(ReadText(machine.HostPath(std::string(kDestination) + "\\marker.txt")), "installed\r\n");
  EXPECT_FALSE(machine.Exists(kTempVolume));
  EXPECT_FALSE(fs::exists(Sandbox(machine) / platform::host::kShellJournalName));
}

TEST_F(UnpackerE2eTest, SilentRunExtractsWithoutRunningTheBatchFile) {
  SimulatedMachine machine;
  Install(machine, *package_);
  const ProgramResult result = RunUnpacker(machine, {"-silent"});
  EXPECT_EQ(result.exitCode, 1) << result.standardError;
  EXPECT_TRUE(Extracted(machine, kDestination));
  EXPECT_FALSE(machine.Exists(std::string(kDestination) + "\\marker.txt"));
  EXPECT_FALSE(machine.Exists(kTempVolume));
}

TEST_F(UnpackerE2eTest, SecondInstanceGivesUpAfterASecondWithoutAWord) {
  SimulatedMachine machine;
  Install(machine, *package_);
  platform::host::HostMutexes mutexes(Sandbox(machine));
  std::unique_ptr<platform::NamedMutex> first;
  bool existed = false;
  ASSERT_EQ(mutexes.Create(u"Korvelant UnPacker Exclusive Mutex", true, first, existed), 0u);

  const auto started = std::chrono::steady_clock::now();
  const ProgramResult result = RunUnpacker(machine, {"-batch"});
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError.find("[MessageBox]"), std::string::npos) << result.standardError;
  EXPECT_FALSE(machine.Exists(kDestination));
}

TEST_F(UnpackerE2eTest, LeftOverVolumeStopsEveryRunWithMessage5) {
  SimulatedMachine machine;
  Install(machine, *package_);
  WriteText(machine.HostPath(kTempVolume), "left over");
  for (int run = 0; run < 2; ++run) {
    const ProgramResult result = RunUnpacker(machine, {"-batch"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("[MessageBox] Unpacking of Files : Temporary file already exists.\n"
                                        "Unpacking of files will close.\n\nTemporary file:" +
                                        std::string(kTempVolume)),
              std::string::npos)
        << result.standardError;
  }
  EXPECT_EQ(ReadText(machine.HostPath(kTempVolume)), "left over");
  EXPECT_FALSE(machine.Exists(kDestination));
}

struct MachineCheckCase {
  const char* name;
  const char* modelPattern;
  std::vector<std::string> arguments;
  int exitCode;
};

TEST_F(UnpackerE2eTest, MachineCheckRunsWithBatchButNotWithSilentOrNoCheck) {
  const fs::path otherModel = builder_->Build({"XY-"});
  const fs::path thisModel = builder_->Build({"KVLU14[B|A]"});
  const MachineCheckCase cases[] = {
      {"other model, -batch", "XY-", {"-batch"}, 0},
      {"other model, -silent", "XY-", {"-silent"}, 1},
      {"other model, -batch -a KVLD_NOCHECK", "XY-", {"-batch", "-a KVLD_NOCHECK"}, 1},
      {"this model, -batch", "KVLU14[B|A]", {"-batch"}, 1},
  };
  for (const MachineCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine;
    Install(machine, std::string(c.modelPattern) == "XY-" ? otherModel : thisModel);
    const ProgramResult result = RunUnpacker(machine, c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
    const bool refused =
        result.standardError.find(std::string("[MessageBox] ") + kTitle + ": This machine does NOT support.") !=
        std::string::npos;
    EXPECT_EQ(refused, c.exitCode == 0) << result.standardError;
    EXPECT_EQ(Extracted(machine, kDestination), c.exitCode == 1);
  }
}

struct FolderCase {
  std::string option;
  std::string destination;
};

TEST_F(UnpackerE2eTest, FolderOptionNamesTheFolderThatTakesThePackagesLastFolder) {
  const FolderCase cases[] = {
      {R"(-f:"D:\fw")", "D:\\fw\\fwpkg"},
      {R"(-f:"D:\fw\")", "D:\\fw\\fwpkg"},
      {R"(-f:"D:")", "D:\\fwpkg"},
      {R"(-f:"D:\fw)", kDestination},
      {"-f:\"D:\\" + std::string(257, 'a') + "\"", kDestination},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.option);
    SimulatedMachine machine;
    Install(machine, *package_);
    fs::create_directories(machine.HostPath("D:\\"));  // the machine has a drive D:
    const ProgramResult result = RunUnpacker(machine, {"-silent", c.option});
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_TRUE(Extracted(machine, c.destination)) << result.standardError;
  }
}

}  // namespace
}  // namespace e2e
