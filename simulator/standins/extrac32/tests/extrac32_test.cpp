#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "extrac32_command.h"

namespace simulator::extrac32 {
namespace {

namespace fs = std::filesystem;

TEST(Extrac32CommandTest, ParsesTheUnpackersLineAndRefusesBadOnes) {
  Extrac32Command command;
  std::string error;
  // Options are lower case here, and /l comes after the cabinet.
  ASSERT_TRUE(ParseExtrac32Command({"/y", "/a", "/e", "C:\\t\\fw1.cab", "/l", "C:\\fw"}, command, error));
  EXPECT_TRUE(command.overwrite && command.allCabinets && command.extractAll && !command.listOnly);
  EXPECT_EQ(command.destination, "C:\\fw");
  EXPECT_EQ(command.cabinet, "C:\\t\\fw1.cab");
  EXPECT_TRUE(command.fileNames.empty());
  ASSERT_TRUE(ParseExtrac32Command({"/L", "D:\\x", "a.cab", "one.txt", "two.txt"}, command, error));
  EXPECT_EQ(command.fileNames, (std::vector<std::string>{"one.txt", "two.txt"}));
  // Each bad line fails for a different reason: no cabinet, an unknown option, or /l with no
  // folder.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"/y"}, {"/q", "x.cab"}, {"x.cab", "/l"}}) {
    EXPECT_FALSE(ParseExtrac32Command(bad, command, error)) << bad.back();
  }
}

// One volume of an uncompressed cabinet set: one folder holding one whole file, linked to its
// neighbours by name (CFHEADER with cfhdrPREV_CABINET / cfhdrNEXT_CABINET, CFFOLDER, CFFILE, CFDATA).
std::vector<uint8_t> CabinetVolume(uint16_t index, const std::string& previous, const std::string& next,
                                   const std::string& fileName, const std::string& contents) {
  // These are flag bits for the header's flags field. A link is written only for a non-empty name,
  // as the cabinet name and then a disk name, each NUL-terminated.
  constexpr uint16_t kPrevious = 1, kNext = 2;
  std::string links;
  if (!previous.empty()) links += previous + '\0' + "disk" + '\0';
  if (!next.empty()) links += next + '\0' + "disk" + '\0';
  // Offsets follow the layout: a 36-byte header plus links, an 8-byte folder entry, a 16-byte file
  // entry plus the NUL-terminated name, then an 8-byte data header before the contents. For
  // example, "a.txt" holding "a" with no links gives the folder at 36, the file at 44, the data at
  // 66 and a total of 75.
  const uint32_t headerSize = 36 + static_cast<uint32_t>(links.size());
  const uint32_t folderAt = headerSize, fileAt = folderAt + 8;
  const uint32_t dataAt = fileAt + 16 + static_cast<uint32_t>(fileName.size()) + 1;
  const uint32_t total = dataAt + 8 + static_cast<uint32_t>(contents.size());
  std::vector<uint8_t> out;
  base::ByteWriter w(out);
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("MSCF"), 4));
  w.U32(0);
  w.U32(total);
  w.U32(0);
  // This header field is the offset of the first CFFILE entry.
  w.U32(fileAt);
  w.U32(0);
  w.U8(3);  // version 1.3
  w.U8(1);
  w.U16(1);  // folders
  w.U16(1);  // files
  w.U16((previous.empty() ? 0 : kPrevious) | (next.empty() ? 0 : kNext));
  w.U16(0x1234);  // set id
  // The volume's position within the set, 0 for the first volume.
  w.U16(index);
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(links.data()), links.size()));
  w.U32(dataAt);  // CFFOLDER: first data block, one block, no compression
  w.U16(1);
  w.U16(0);
  w.U32(static_cast<uint32_t>(contents.size()));  // CFFILE
  w.U32(0);
  w.U16(0);       // folder 0
  w.U16(0x5821);  // 2024-01-01
  w.U16(0);
  w.U16(0x20);  // archive
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fileName.c_str()), fileName.size() + 1));
  w.U32(0);  // CFDATA without checksum
  // The compressed and uncompressed sizes are equal because the data is stored as is. The contents
  // must fit in 16 bits.
  w.U16(static_cast<uint16_t>(contents.size()));
  w.U16(static_cast<uint16_t>(contents.size()));
  w.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(contents.data()), contents.size()));
  return out;
}

class Extrac32StandInTest : public ::testing::Test {
 protected:
  Extrac32StandInTest() {
    std::string pattern = (fs::temp_directory_path() / "extrac32-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so each test gets a new root.
    root_ = ::mkdtemp(pattern.data());
    // Drive C: maps to the C folder under the root; the extraction test shows this when C:\FW\pkg
    // lands in C/fw/pkg, with case ignored.
    fs::create_directories(root_ / "C" / "Temp");
    fs::create_directories(root_ / "C" / "fw" / "pkg");
  }
  ~Extrac32StandInTest() override { fs::remove_all(root_); }

  void WriteVolume(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root_ / "C" / "Temp" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the stand-in as the host process backend would: the machine in the environment.
  int Run(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("ROMWRIGHT_SANDBOX", root_.c_str(), 1);
      ::setenv("ROMWRIGHT_CURRENT_FOLDER", "C:\\Temp", 1);
      std::vector<std::string> argv{EXTRAC32_STAND_IN};
      argv.insert(argv.end(), arguments.begin(), arguments.end());
      std::vector<char*> pointers;
      for (std::string& a : argv) pointers.push_back(a.data());
      pointers.push_back(nullptr);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches no expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(Extrac32StandInTest, ExtractsEveryVolumeOfTheSetIntoTheSandboxDestination) {
  WriteVolume("fwpkg1.cab", CabinetVolume(0, "", "fwpkg2.cab", "Romwright.exe", "program bytes"));
  WriteVolume("fwpkg2.cab", CabinetVolume(1, "fwpkg1.cab", "", "pinstall.bat", "@echo off\r\n"));
  // Only the first volume is named, so pinstall.bat can come out only if extraction follows the
  // set on to fwpkg2.cab.
  EXPECT_EQ(Run({"/y", "/a", "/e", "C:\\Temp\\fwpkg1.cab", "/l", "C:\\FW\\pkg"}), 0);
  EXPECT_EQ(Read(root_ / "C" / "fw" / "pkg" / "Romwright.exe"), "program bytes");
  EXPECT_EQ(Read(root_ / "C" / "fw" / "pkg" / "pinstall.bat"), "@echo off\r\n");
}

TEST_F(Extrac32StandInTest, FailuresEndWithExitCodeOne) {
  // A signature with nothing after it stands for a damaged cabinet.
  WriteVolume("bad1.cab", {'M', 'S', 'C', 'F', 0, 0});
  WriteVolume("ok1.cab", CabinetVolume(0, "", "", "a.txt", "a"));
  const std::vector<std::vector<std::string>> cases{
      {"/y", "/a", "/e", "C:\\Temp\\missing1.cab", "/l", "C:\\fw\\pkg"},
      {"/y", "/a", "/e", "C:\\Temp\\bad1.cab", "/l", "C:\\fw\\pkg"},
      {"/y", "/a", "C:\\Temp\\ok1.cab", "/l", "C:\\fw\\pkg"},  // nothing to extract
      {"/y", "/z", "/e", "C:\\Temp\\ok1.cab"},
      {"/y", "/e", "C:\\Temp\\ok1.cab", "/l", "C:\\no\\such\\folder"},
  };
  // Each case fails for its own reason: a missing cabinet, a damaged cabinet, nothing to extract,
  // an unknown option, or an unreachable destination. arguments[3] identifies the case in a
  // failure message.
  for (const std::vector<std::string>& arguments : cases) EXPECT_EQ(Run(arguments), 1) << arguments[3];
  // No case that names ok1.cab gets as far as extracting into C:\fw\pkg, so its file must not
  // appear there.
  EXPECT_FALSE(fs::exists(root_ / "C" / "fw" / "pkg" / "a.txt"));
}

}  // namespace
}  // namespace simulator::extrac32
