// Whole runs of the built host `unpacker` with a package made by `mkpackage`, on simulated
// machines: what the run leaves in the temporary folder and the destination, its exit code and
// its message boxes (on standard error).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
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

// The package's license texts 1 to 3, in the order the package holds them.
using LicenseTexts = std::array<std::string, 3>;
const LicenseTexts kPlainLicenses = {"<p>license</p>", "<p>license</p>", "<p>license</p>"};

// A package whose archive holds the update program and a batch file that leaves a marker in its
// current folder.
class PackageBuilder {
 public:
  fs::path Build(const nlohmann::json& modelPatterns, const LicenseTexts& licenses = kPlainLicenses) {
    const fs::path dir = folder_.path() / ("package-" + std::to_string(++builds_));
    WriteText(dir / "Romwright.exe", "the update program");
    WriteText(dir / "pinstall.bat", "@echo off\r\necho installed> marker.txt\r\n");
    const char* const names[] = {"en.html", "ja.html", "fr.html"};
    for (size_t i = 0; i < licenses.size(); ++i) WriteText(dir / names[i], licenses[i]);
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

// What a run that is not silent shows: the message boxes (captioned with the package title) and
// the destination dialog's showings.
class UnpackerDialogE2eTest : public UnpackerE2eTest {
 protected:
  static std::string Box(const std::string& text) { return std::string("[MessageBox] ") + kTitle + ": " + text; }

  static size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
  }

  // The entry each showing of the destination dialog started with, in order.
  static std::vector<std::string> DestinationShowings(const std::string& standardError) {
    const std::string prefix = std::string("[Dialog 103] ") + kTitle + ": ";
    std::vector<std::string> entries;
    std::istringstream lines(standardError);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(prefix, 0) == 0) entries.push_back(line.substr(prefix.size()));
    }
    return entries;
  }

  static std::string ShellJournal(const SimulatedMachine& machine) {
    return ReadText(Sandbox(machine) / platform::host::kShellJournalName);
  }
};

constexpr char kWillClose[] = "Unpacking of files will close.";
constexpr char kInvalidFolder[] = "The folder name is invalid.";
const std::string kReplaceFw = "D:\\fw already exists.\nDo you want to replace it?";

struct DialogRunCase {
  const char* name;
  nlohmann::json dialogs;
  nlohmann::json messageBoxAnswers;
  std::vector<std::string> existingFolders;
  std::vector<std::pair<std::string, size_t>> messages;  // text, times shown
  std::vector<std::string> destinationShowings;
  const char* destination;  // where the files went; nullptr when the run stopped
};

TEST_F(UnpackerDialogE2eTest, DialogAnswersDecideWhereTheFilesGoOrThatTheRunStops) {
  using nlohmann::json;
  const DialogRunCase cases[] = {
      {"license accepted, destination entered",
       {{"license", "accept"}, {"destination", {{{"entry", "D:\\fw"}}}}},
       json::array(), {}, {{kWillClose, 0}}, {kDestination}, "D:\\fw"},
      {"license declined", {{"license", "decline"}}, json::array(), {}, {{kWillClose, 1}}, {}, nullptr},
      {"destination cancelled",
       {{"license", "accept"}, {"destination", {{{"button", "cancel"}}}}},
       json::array(), {}, {{kWillClose, 1}}, {kDestination}, nullptr},
      {"invalid entry, then a valid one",
       {{"license", "accept"}, {"destination", {{{"entry", "fwpkg"}}, {{"entry", "D:\\fw"}}}}},
       json::array(), {}, {{kInvalidFolder, 1}, {kWillClose, 0}}, {kDestination, "fwpkg"}, "D:\\fw"},
      {"existing destination replaced",
       {{"license", "accept"}, {"destination", {{{"entry", "D:\\fw"}}}}},
       {{{"contains", "already exists"}, {"answer", "yes"}}}, {"D:\\fw"}, {{kReplaceFw, 1}}, {kDestination},
       "D:\\fw"},
      {"existing destination kept, another one entered",
       {{"license", "accept"}, {"destination", {{{"entry", "D:\\fw"}}, {{"entry", "D:\\new"}}}}},
       {{{"contains", "already exists"}, {"answer", "no"}}}, {"D:\\fw"}, {{kReplaceFw, 1}},
       {kDestination, "D:\\fw"}, "D:\\new"},
  };
  for (const DialogRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedMachine machine;
    Install(machine, *package_);
    machine.profile()["dialogs"] = c.dialogs;
    machine.profile()["messageBoxes"]["answers"] = c.messageBoxAnswers;
    fs::create_directories(machine.HostPath("D:\\"));
    for (const std::string& folder : c.existingFolders) fs::create_directories(machine.HostPath(folder));

    const ProgramResult result = RunUnpacker(machine, {});
    EXPECT_EQ(result.exitCode, c.destination != nullptr ? 1 : 0) << result.standardError;
    for (const auto& [text, times] : c.messages) {
      EXPECT_EQ(Occurrences(result.standardError, Box(text)), times) << text << "\n" << result.standardError;
    }
    EXPECT_EQ(DestinationShowings(result.standardError), c.destinationShowings);
    if (c.destination != nullptr) {
      EXPECT_TRUE(Extracted(machine, c.destination)) << result.standardError;
      EXPECT_EQ(ShellJournal(machine), std::string("open\t") + c.destination + "\n");
    } else {
      EXPECT_FALSE(fs::exists(Sandbox(machine) / platform::host::kShellJournalName));
      EXPECT_FALSE(machine.Exists(kDestination));
    }
    EXPECT_FALSE(machine.Exists(kTempVolume));
  }
}

struct UiLanguageCase {
  int uiLanguage;
  size_t pickedText;  // 0 to 2
  const char* damaged;
  const char* willClose;
};

// The user-interface language picks the license text; a "<script" in the picked one (even in a
// comment) refuses the license with message 12, and the run closes with message 16. The license
// holding it tells which text was picked.
TEST_F(UnpackerDialogE2eTest, UiLanguagePicksTheLicenseTextAndScriptInItRefusesTheLicense) {
  const UiLanguageCase languages[] = {
      {1033, 0, "Some files are damaged.", "Unpacking of files will close."},
      {1041, 1, "一部のファイルが破損しています。", "ファイルの展開を中止します。"},
      {1036, 2, "Certains fichiers sont endommagés.", "La décompression des fichiers va se fermer."},
  };
  std::vector<fs::path> packages;  // package k holds "<script" in license text k only
  for (size_t scripted = 0; scripted < 3; ++scripted) {
    LicenseTexts licenses = kPlainLicenses;
    licenses[scripted] = "<p>license</p><!-- <script> -->";
    packages.push_back(builder_->Build(nlohmann::json::array(), licenses));
  }
  for (const UiLanguageCase& language : languages) {
    for (size_t scripted = 0; scripted < packages.size(); ++scripted) {
      SCOPED_TRACE("language " + std::to_string(language.uiLanguage) + ", script in text " +
                   std::to_string(scripted + 1));
      SimulatedMachine machine;
      Install(machine, packages[scripted]);
      machine.profile()["windows"]["uiLanguage"] = language.uiLanguage;
      machine.profile()["dialogs"] = {{"license", "accept"}, {"destination", nlohmann::json::array()}};

      const ProgramResult result = RunUnpacker(machine, {});
      EXPECT_EQ(result.exitCode, 0);
      const bool refused = scripted == language.pickedText;
      const size_t damagedAt = result.standardError.find(Box(language.damaged));
      const size_t closeAt = result.standardError.find(Box(language.willClose));
      EXPECT_EQ(damagedAt != std::string::npos, refused) << result.standardError;
      ASSERT_NE(closeAt, std::string::npos) << result.standardError;
      if (refused) {
        EXPECT_LT(damagedAt, closeAt);
      }
      // A refused license never reaches the dialog; an accepted one goes on to the destination.
      EXPECT_EQ(Occurrences(result.standardError, "[Dialog 102]"), refused ? 0u : 1u) << result.standardError;
      EXPECT_EQ(DestinationShowings(result.standardError).size(), refused ? 0u : 1u);
    }
  }
}

}  // namespace
}  // namespace e2e
