// Whole runs of CUnpackerRun over fakes: a package in the program file, the message boxes, the
// files in the temporary folder, extrac32's start, the folder window, the exit code.
#include "unpacker/app/unpacker_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "fake_dialogs.h"
#include "fake_mutexes.h"
#include "fake_processes.h"
#include "fake_resources.h"
#include "fake_system.h"
#include "fake_user_interface.h"
#include "fakes/fake_present_devices.h"
#include "fakes/fake_wmi.h"
#include "memory_file_system.h"
#include "package_fixture.h"
#include "platform/win32_codes.h"

namespace unpacker {
namespace {

using platform::kMbIconInformation;
using platform::kMbIconWarning;
using platform::kMbOk;

constexpr char16_t kProgramPath[] = u"C:\\Downloads\\fwpkg.exe";
constexpr char16_t kTempFolder[] = u"C:\\Temp\\";
constexpr char16_t kVolume1Path[] = u"C:\\Temp\\Romwright_1.cab";
constexpr char16_t kVolume2Path[] = u"C:\\Temp\\Romwright_2.cab";
constexpr char16_t kDestination[] = u"C:\\fwpkg";
constexpr char16_t kTitle[] = u"Firmware Update";
const std::string kCabinet = "MSCF-volume-one";

// A System whose temporary folder alone can be made to fail.
class RunSystem : public fakes::FakeSystem {
 public:
  platform::Win32Error tempError = platform::kErrorSuccess;
  platform::Win32Error TempFolder(std::u16string& path) override {
    return tempError != platform::kErrorSuccess ? tempError : FakeSystem::TempFolder(path);
  }
};

struct Volume {
  std::string bytes;
  std::u16string sizeLine;  // empty: the true size
};

// What the package holds; the defaults make a package that unpacks cleanly.
struct PackageContents {
  std::u16string volume1Name = u"Romwright_1.cab";
  std::u16string destination = kDestination;
  std::u16string title = kTitle;
  std::u16string patternLists = u"#\n##\n";
  std::vector<Volume> volumes = {{kCabinet, u""}};
  int32_t volumeCount = -1;  // -1: as many as `volumes`
};

std::vector<uint8_t> BuildPackage(const PackageContents& contents) {
  std::vector<uint8_t> text =
      testing::Utf16(contents.volume1Name + u"\n" + contents.destination + u"\n" + contents.title + u"\n" +
                     contents.patternLists + u"<p>en</p>\n###\n<p>ja</p>\n###\n<p>fr</p>\n###\n");
  for (const Volume& volume : contents.volumes) {
    const std::u16string size =
        volume.sizeLine.empty() ? base::Format(u"%u", static_cast<uint32_t>(volume.bytes.size())) : volume.sizeLine;
    testing::AppendUtf16(text, size + u"\n");
    text.insert(text.end(), volume.bytes.begin(), volume.bytes.end());
  }
  const int32_t count =
      contents.volumeCount >= 0 ? contents.volumeCount : static_cast<int32_t>(contents.volumes.size());
  // The program image comes first; the package starts at a multiple of 16.
  std::vector<uint8_t> file(0x40, 0x4D);
  const std::vector<uint8_t> package = testing::Package(text, count);
  file.insert(file.end(), package.begin(), package.end());
  return file;
}

class RunFixture {
 public:
  RunFixture() {
    system.programPath = kProgramPath;
    system.tempFolder = kTempFolder;
    files.AddFolder(kTempFolder);
    for (uint32_t id : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 16u}) {
      resources.AddString(id, base::Format(u"message %u", id));
    }
    resources.AddString(5, u"message 5 %s");
    SetPackage(PackageContents{});
  }

  void SetPackage(const PackageContents& contents) { files.SetFile(kProgramPath, BuildPackage(contents)); }

  // A run that is not silent accepts the license and the preset destination.
  void AcceptDialogs() { dialogs.destinationAnswers.push_back({platform::kIdOk, kDestination}); }

  uint32_t Run(std::string_view arguments) {
    const UnpackerPorts ports{files, system, resources, ui, mutexes, processes, devices, &dialogs};
    CUnpackerRun run(ports, modelCheck);
    return run.Run(arguments);
  }

  fakes::MemoryFileSystem files;
  RunSystem system;
  fakes::FakeResources resources;
  fakes::FakeUserInterface ui;
  testing::FakeMutexes mutexes;
  testing::FakeProcesses processes;
  machine_check_fakes::FakePresentDevices devices;
  testing::FakeDialogs dialogs;
  machine_check_fakes::FakeWmi wmi;  // answers no query: a model pattern list fails the check
  CModelCheck modelCheck{wmi, false};
};

struct Box {
  std::u16string text;
  std::u16string caption;
  uint32_t type;
};

Box Message(uint32_t id, uint32_t icon, std::u16string caption = u"message 1") {
  return {base::Format(u"message %u", id), std::move(caption), kMbOk | icon};
}

struct RunCase {
  const char* name;
  std::function<void(RunFixture&)> arrange;
  std::string arguments;
  uint32_t exitCode;
  std::vector<Box> boxes;
  size_t extractions;               // starts of extrac32
  std::vector<std::u16string> left;  // volume files in the temporary folder at the end
  size_t folderWindows = 0;          // the destination opened in the shell
};

std::vector<RunCase> RunCases() {
  auto package = [](std::function<void(PackageContents&)> change) {
    return [change](RunFixture& f) {
      PackageContents contents;
      change(contents);
      f.SetPackage(contents);
    };
  };
  return {
      {"another instance runs", [](RunFixture& f) { f.mutexes.heldElsewhere = true; }, "-silent", 0, {}, 0, {}},
      {"program file cannot be opened", [](RunFixture& f) { f.system.programPath = u"C:\\Downloads\\gone.exe"; },
       "-silent", 0, {Message(2, kMbIconInformation)}, 0, {}},
      {"no package in the file", [](RunFixture& f) { f.files.SetFile(kProgramPath, std::string(0x80, 'M')); },
       "-silent", 0, {Message(2, kMbIconWarning)}, 0, {}},
      {"no temporary folder", [](RunFixture& f) { f.system.tempError = platform::kErrorPathNotFound; }, "-silent", 0,
       {Message(8, kMbIconWarning)}, 0, {}},
      {"volume-1 name climbing out of the temporary folder",
       package([](PackageContents& c) { c.volume1Name = u"..\\..\\X_1.cab"; }), "-silent", 0,
       {Message(4, kMbIconWarning)}, 0, {}},
      {"volume-1 name not ending in 1.cab", package([](PackageContents& c) { c.volume1Name = u"fw.cab"; }), "-silent",
       0, {Message(4, kMbIconWarning)}, 0, {}},
      {"double quote in the destination", package([](PackageContents& c) { c.destination = u"C:\\fw\"pkg"; }),
       "-silent", 0, {Message(4, kMbIconWarning)}, 0, {}},
      {"title line too long", package([](PackageContents& c) { c.title = std::u16string(260, u't'); }), "-silent", 0,
       {Message(4, kMbIconWarning)}, 0, {}},
      {"device pattern list without its closer",
       package([](PackageContents& c) { c.patternLists = u"#\nPCI\\VEN_8086\n#\n"; }), "-silent", 0,
       {Message(3, kMbIconWarning)}, 0, {}},
      {"machine check fails", package([](PackageContents& c) { c.patternLists = u"SKU1\n#\n##\n"; }), "-batch", 0,
       {Message(3, kMbIconWarning, kTitle)}, 0, {}},
      {"license declined",
       [](RunFixture& f) { f.dialogs.licenseAnswer = platform::LicenseAnswer::Declined; }, "", 0,
       {Message(16, kMbIconInformation, kTitle)}, 0, {}},
      {"volume cut short", package([](PackageContents& c) { c.volumes = {{kCabinet, u"999"}}; }), "-silent", 0,
       {Message(4, kMbIconWarning)}, 0, {kVolume1Path}},
      {"size line without digits", package([](PackageContents& c) { c.volumes = {{kCabinet, u"x15"}}; }), "-silent",
       0, {Message(4, kMbIconWarning)}, 0, {kVolume1Path}},
      {"volume file already there",
       [](RunFixture& f) { f.files.SetFile(kVolume1Path, std::string("stale")); }, "-silent", 0,
       {{u"message 5 " + std::u16string(kVolume1Path), u"message 1", kMbOk | kMbIconWarning}}, 0, {kVolume1Path}},
      {"second volume file cannot be created",
       [package](RunFixture& f) {
         package([](PackageContents& c) { c.volumes = {{kCabinet, u""}, {"MSCF-two", u""}}; })(f);
         f.files.FailNextOpens(kVolume2Path, platform::kErrorAccessDenied);
       },
       "-silent", 0, {Message(6, kMbIconWarning)}, 0, {kVolume1Path}},
      {"extrac32 cannot be started",
       [package](RunFixture& f) {
         package([](PackageContents& c) { c.volumes = {{kCabinet, u""}, {"MSCF-two", u""}}; })(f);
         f.processes.startError = platform::kErrorFileNotFound;
       },
       "-silent", 0, {Message(7, kMbIconWarning)}, 0, {}},
      {"no volumes", package([](PackageContents& c) { c.volumes = {}; }), "-silent", 1, {}, 1, {}},
      {"damaged cabinet",
       [package](RunFixture& f) {
         package([](PackageContents& c) { c.volumes = {{"not a cabinet", u""}}; })(f);
         f.AcceptDialogs();
       },
       "", 1, {}, 1, {}, 1},
  };
}

TEST(UnpackerRunTest, EveryEndShowsItsMessageLeavesItsVolumesAndReleasesTheMutex) {
  for (const RunCase& c : RunCases()) {
    SCOPED_TRACE(c.name);
    RunFixture f;
    c.arrange(f);
    EXPECT_EQ(f.Run(c.arguments), c.exitCode);
    ASSERT_EQ(f.ui.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(base::ToUtf8(f.ui.boxes[i].text), base::ToUtf8(c.boxes[i].text));
      EXPECT_EQ(base::ToUtf8(f.ui.boxes[i].caption), base::ToUtf8(c.boxes[i].caption));
      EXPECT_EQ(f.ui.boxes[i].type, c.boxes[i].type);
    }
    EXPECT_EQ(f.processes.started.size(), c.extractions);
    EXPECT_EQ(f.processes.shellRequests.size(), c.folderWindows);
    for (const std::u16string volume : {kVolume1Path, kVolume2Path}) {
      const bool expected = std::find(c.left.begin(), c.left.end(), volume) != c.left.end();
      EXPECT_EQ(f.files.Exists(volume), expected) << base::ToUtf8(volume);
    }
    EXPECT_EQ(f.mutexes.owned, 0);
  }
}

TEST(UnpackerRunTest, ExtractsTheWrittenFirstVolumeThenDeletesItAndOpensTheFolder) {
  RunFixture f;
  f.AcceptDialogs();
  std::optional<std::vector<uint8_t>> volumeAtStart;
  f.processes.onStart = [&f, &volumeAtStart](const platform::ProcessStart&) {
    volumeAtStart = f.files.FileBytes(kVolume1Path);
  };
  EXPECT_EQ(f.Run(""), kExitCompleted);
  ASSERT_EQ(f.processes.started.size(), 1u);
  const platform::ProcessStart& start = f.processes.started[0];
  EXPECT_EQ(base::ToUtf8(start.commandLine),
            "extrac32 /y /a /e \"C:\\Temp\\Romwright_1.cab\" /l \"C:\\fwpkg\"");
  EXPECT_TRUE(start.hidden);
  EXPECT_FALSE(start.inheritHandles);
  ASSERT_TRUE(volumeAtStart.has_value());
  EXPECT_EQ(std::string(volumeAtStart->begin(), volumeAtStart->end()), kCabinet);
  EXPECT_FALSE(f.files.Exists(kVolume1Path));
  EXPECT_TRUE(f.files.IsFolder(kDestination));
  ASSERT_EQ(f.processes.shellRequests.size(), 1u);
  EXPECT_EQ(f.processes.shellRequests[0].verb, u"open");
  EXPECT_EQ(f.processes.shellRequests[0].file, kDestination);
  EXPECT_TRUE(f.ui.boxes.empty());
}

}  // namespace
}  // namespace unpacker
