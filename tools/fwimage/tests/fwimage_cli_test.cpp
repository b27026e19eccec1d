// The built fwimage program: build and inspect as processes, their reports, messages and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "small_images.h"

namespace fwimage::testing {
namespace {

namespace fs = std::filesystem;

// exitCode stays -1 when the process did not exit normally.
struct ProcessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the file is complete before the
// program reads it.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class FwimageCliTest : public ::testing::Test {
 protected:
  // The folder name includes the process id so that runs in separate processes get separate
  // folders. Anything left from an earlier run with the same id is removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("fwimage_cli_test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  ProcessRun Fwimage(const std::vector<std::string>& args) const {
    // Single quotes keep paths with spaces as one shell argument.
    std::string command = std::string("'") + FWIMAGE_EXECUTABLE + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    // Output and errors go to files in the folder and are read back after the run. Each call
    // overwrites the previous call's files.
    command += " >'" + (folder_ / "out.txt").string() + "' 2>'" + (folder_ / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    ProcessRun run;
    // A process ended by a signal has no exit status, so it is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(folder_ / "out.txt");
    run.err = ReadText(folder_ / "err.txt");
    return run;
  }

  // Writes the description and builds it with the program; returns the image path.
  std::string BuildWithProgram(const Json& description, const std::string& name) const {
    const fs::path json = folder_ / (name + ".json");
    const fs::path image = folder_ / (name + ".bin");
    WriteBytes(json, description.dump(2));
    const ProcessRun run = Fwimage({"build", json.string(), image.string()});
    // EXPECT rather than ASSERT, because this function returns a value. The path is returned even
    // when the build failed.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return image.string();
  }

  fs::path folder_;
};

::testing::AssertionResult HasLines(const std::string& report, const std::vector<std::string>& lines) {
  // Each wanted line must appear followed by a newline somewhere in the report. The order of the
  // lines is not checked.
  for (const std::string& line : lines) {
    if (report.find(line + "\n") == std::string::npos) {
      return ::testing::AssertionFailure() << "no line \"" << line << "\" in:\n" << report;
    }
  }
  return ::testing::AssertionSuccess();
}

// The container gets a two-byte signed block from "00 11", which shows as record 0 with data 0x2.
// The ROM base address is 0x100000000 - 0x100000 = 0xFFF00000, and each entry's address is that
// base plus its offset (for example 0xFFF00000 + 0xA0).
TEST_F(FwimageCliTest, InspectShowsWhatTheReadersSeeInASmallContainer) {
  Json description = SmallBios();
  description["rom"]["misc_table"]["extended_attribute"] = "0x0440";
  description["bios_guard"] = {{"spsb", {{"hex", "00 11"}}}};
  const std::string image = BuildWithProgram(description, "small");
  // The program's output must have the same size as the library's Build result for the same
  // description.
  EXPECT_EQ(fs::file_size(image), Build(description).size()) << "the program writes what the library builds";

  const ProcessRun run = Fwimage({"inspect", image});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(HasLines(run.out, {
                                    "capsule type: 1 (BIOS)",
                                    "  record 0: offset 0x3C, script 0x40, data 0x2 (signed block, not ROM)",
                                    "capsule header length: 0x0",
                                    "ROM base address: 0xFFF00000",
                                    "  BIOS id: KVLU14A1",
                                    "  version: V1.00L11",
                                    "  serial: KVLSN00042",
                                    "  model: KV-1401",
                                    "  extended attribute: 0x0440",
                                    "  password encoding: SHA256",
                                    "  anti-theft: bit 6 (capable) 1, bit 7 0",
                                    "  entry 20: address 0xFFF000A0, offset 0xA0",
                                    "  entry 30: address 0xFFF000C0, offset 0xC0",
                                    "  entry 31: address 0xFFF000F0, offset 0xF0",
                                    "entry 20: revision 4, build 0x0000",
                                    "sVer: 0001",
                                    "capsule I/F version: 1.0",
                                    "updatable BIOS: yes",
                                    "NVRAM hash: a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf",
                                    "SIEv2 support: yes",
                                    "StdDefaults variables:",
                                    "  Setup {EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9} 32 bytes, attributes 0x7",
                                    "  AMITSESetup {C811FA38-42C8-4579-A9BB-60E94EDDFB34} 16 bytes, attributes 0x7",
                                    "Setup and AMITSESetup sizes: 32, 16",
                                }));
  // Checked with find rather than HasLines, so the text may appear anywhere.
  EXPECT_NE(run.out.find("BIOS Guard container: header length 0x3C, \"/SPSB\" yes, 17 records, ROM data 0x100000 bytes"), std::string::npos)
      << run.out;
}

TEST_F(FwimageCliTest, InspectShowsCapsuleLengthsAndBatteryMask) {
  Json capsule = SmallBios();
  capsule["capsule"] = {{"header_length", "0x2000"}};
  const ProcessRun bios = Fwimage({"inspect", BuildWithProgram(capsule, "capsule")});
  EXPECT_EQ(bios.exitCode, 0) << bios.err;
  // A capsule header of 0x2000 bytes moves the misc table header to file offset 0x2000.
  EXPECT_TRUE(HasLines(bios.out, {"capsule header length: 0x2000", "ROM length: 0x100000", "misc table header: offset 0x2000"}));

  const Json battery = Json::parse(R"({"kind": "battery", "records": [
      {"target": 1, "version": "0001.0002.0003.0004"}, {"target": 0, "version": "0005.0006.0007.0008"}]})");
  const ProcessRun run = Fwimage({"inspect", BuildWithProgram(battery, "battery")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The records are written target 1 first, so the target 0 record is record 1, at offset 0x110
  // (272, the first record's length).
  EXPECT_TRUE(HasLines(run.out, {"capsule type: 4 (battery, battery mask 0x3)",
                                 "battery record 1: offset 0x110, target 0, length 272, version 0005.0006.0007.0008"}));
}

TEST_F(FwimageCliTest, BadDescriptionFailsWithTheMemberAtFault) {
  Json description = SmallBios();
  description["rom"]["volumes"][1]["size"] = "0x1000";
  const fs::path json = folder_ / "bad.json";
  WriteBytes(json, description.dump());
  const ProcessRun run = Fwimage({"build", json.string(), (folder_ / "bad.bin").string()});
  // A bad description gives exit code 1. The message names the description file and then the
  // member path, and no output file is left behind.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "fwimage: " + json.string() + ": /rom/volumes/1/size: 0x1000 is too small for the header and files (0x345F bytes)\n");
  EXPECT_FALSE(fs::exists(folder_ / "bad.bin"));
}

TEST_F(FwimageCliTest, DamagedAndUnknownImagesFailClearly) {
  Json description = SmallBios();
  description["bios_guard"] = Json::object();
  const std::string image = BuildWithProgram(description, "container");
  // Cut inside the last record's data: its data length no longer fits.
  fs::resize_file(image, fs::file_size(image) - 0x1000);
  const ProcessRun damaged = Fwimage({"inspect", image});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.err, "fwimage: " + image + ": damaged BIOS Guard container (BiosGuard::DecodeImage - Invalid 2)\n");
  EXPECT_NE(damaged.out.find("a record reaches beyond the file"), std::string::npos) << damaged.out;

  const fs::path noise = folder_ / "noise.bin";
  // 5000 bytes of 0x5A match no capsule type, so inspect prints type 0 and exits with 1.
  WriteBytes(noise, std::string(5000, '\x5A'));
  const ProcessRun unknown = Fwimage({"inspect", noise.string()});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err, "fwimage: " + noise.string() + ": not a firmware image the program recognises (capsule type 0)\n");
  EXPECT_NE(unknown.out.find("capsule type: 0 (unknown)"), std::string::npos);

  const fs::path empty = folder_ / "empty.bin";
  WriteBytes(empty, "");
  // An empty file must also fail with 1.
  EXPECT_EQ(Fwimage({"inspect", empty.string()}).exitCode, 1);
}

// The sample descriptions (also the fuzz seeds) build, and inspect as the kind they describe.
TEST_F(FwimageCliTest, SampleDescriptionsBuildAndInspect) {
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"battery", "capsule type: 4 (battery, battery mask 0x3)"},
      {"capsule_with_me", "capsule type: 3 (BIOS with ME)"},
      {"container", "capsule type: 1 (BIOS)"},
      {"espi_ec", "capsule type: 6 (eSPI EC)"},
      {"lpc_ec", "capsule type: 2 (LPC EC)"},
      {"usbpd", "capsule type: 8 (USB-PD controller 1)"},
  };
  for (const auto& [name, typeLine] : samples) {
    // FWIMAGE_SAMPLE_DESCRIPTIONS is the directory of samples supplied at compile time. Each
    // sample's file name is its key with .json added.
    const fs::path description = fs::path(FWIMAGE_SAMPLE_DESCRIPTIONS) / (name + ".json");
    const fs::path image = folder_ / (name + ".bin");
    const ProcessRun build = Fwimage({"build", description.string(), image.string()});
    // ASSERT ends the test at the first sample that fails to build, since inspecting a missing
    // image would only add noise.
    ASSERT_EQ(build.exitCode, 0) << name << ": " << build.err;
    const ProcessRun inspect = Fwimage({"inspect", image.string()});
    EXPECT_EQ(inspect.exitCode, 0) << name << ": " << inspect.err;
    EXPECT_TRUE(HasLines(inspect.out, {typeLine})) << name;
  }
}

TEST_F(FwimageCliTest, MissingFilesAndWrongArguments) {
  const ProcessRun missing = Fwimage({"inspect", (folder_ / "nothing.bin").string()});
  EXPECT_EQ(missing.exitCode, 1);
  // rfind(..., 0) == 0 tests for a prefix. Only the start of the message is fixed, and the reason
  // after it is not checked.
  EXPECT_EQ(missing.err.rfind("fwimage: cannot read '" + (folder_ / "nothing.bin").string() + "': ", 0), 0u)
      << missing.err;
  const ProcessRun usage = Fwimage({"inspect"});
  // Wrong arguments give 2, which is kept apart from the 1 used for failed builds and inspections.
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err, "usage: fwimage build <description.json> <output>\n       fwimage inspect <image>\n");
  // A missing description file fails the build with 1.
  EXPECT_EQ(Fwimage({"build", (folder_ / "none.json").string(), (folder_ / "x.bin").string()}).exitCode, 1);
}

}  // namespace
}  // namespace fwimage::testing
