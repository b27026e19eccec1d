// mkpackage as a command: manifest in, program with package out, read back through the reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mkpackage/mkpackage_command.h"
#include "package_reading.h"
#include "unpacker/package/package_header.h"

namespace mkpackage {
namespace {

namespace fs = std::filesystem;
using testing::ReadBack;
using testing::ReadPackageBack;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool HaveGcab() { return std::system("gcab --version >/dev/null 2>&1") == 0; }

class MkPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("mkpackage_test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    WriteFile(folder_ / "en.html", "<html>English</html>\r\n");
    WriteFile(folder_ / "ja.html", "\xEF\xBB\xBF<html>\xE6\x97\xA5\xE6\x9C\xAC</html>");
    WriteFile(folder_ / "fr.html", "");
    // A program that holds its own copy of the magic at an aligned offset, and an odd size.
    std::vector<uint8_t> program(0x101, 0x4D);
    std::copy(unpacker::kPackageMagic.begin(), unpacker::kPackageMagic.end(), program.begin() + 0x40);
    program_ = program;
    std::ofstream(folder_ / "unpacker.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(program.size()));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string Manifest(std::string_view archive) const {
    return std::string(R"({
      "volume1_name": "Romwright_1.cab",
      "destination": "C:\\fwpkg",
      "title": "Korvelant BIOS \u30a2\u30c3\u30d7\u30c7\u30fc\u30c8",
      "model_patterns": ["SKU-A", ""],
      "device_patterns": ["PCI\\VEN_8086"],
      "licenses": {"english": "en.html", "japanese": "ja.html", "french": "fr.html"},
      )") + std::string(archive) + "}";
  }

  int Run(std::string_view manifest, std::string& messages) {
    WriteFile(folder_ / "package.json", manifest);
    const std::vector<std::string> args = {(folder_ / "package.json").string(), (folder_ / "unpacker.exe").string(),
                                           (folder_ / "out.exe").string()};
    std::ostringstream err;
    const int code = RunMkPackage(args, err);
    messages = err.str();
    return code;
  }

  void ExpectManifestValues(const PackageContents& c) {
    EXPECT_EQ(c.volume1Name, u"Romwright_1.cab");
    EXPECT_EQ(c.destination, u"C:\\fwpkg");
    EXPECT_EQ(c.title, u"Korvelant BIOS \u30a2\u30c3\u30d7\u30c7\u30fc\u30c8");
    EXPECT_EQ(c.modelPatterns, (std::vector<std::u16string>{u"SKU-A", u""}));
    EXPECT_EQ(c.devicePatterns, (std::vector<std::u16string>{u"PCI\\VEN_8086"}));
    EXPECT_EQ(c.licenses[0], u"<html>English</html>\r\n");
    EXPECT_EQ(c.licenses[1], u"<html>\u65e5\u672c</html>");
    EXPECT_EQ(c.licenses[2], u"");
  }

  fs::path folder_;
  std::vector<uint8_t> program_;
};

TEST_F(MkPackageTest, GivenCabinetsTravelByteForByte) {
  if (!HaveGcab()) GTEST_SKIP() << "gcab is not installed; it makes the test's cabinets";
  WriteFile(folder_ / "Romwright.exe", std::string(5000, 'R'));
  WriteFile(folder_ / "pinstall.bat", "@echo off\r\n");
  ASSERT_EQ(std::system(("cd '" + folder_.string() + "' && gcab -c -n -z a.cab Romwright.exe && gcab -c -n b.cab pinstall.bat").c_str()), 0);
  std::string messages;
  ASSERT_EQ(Run(Manifest(R"("cabinets": ["a.cab", "b.cab"])"), messages), kExitSuccess) << messages;

  const std::vector<uint8_t> out = ReadFile(folder_ / "out.exe");
  ASSERT_GT(out.size(), program_.size());
  EXPECT_TRUE(std::equal(program_.begin(), program_.end(), out.begin()));
  ReadBack back;
  ASSERT_TRUE(ReadPackageBack(out, back));
  EXPECT_EQ(back.offset, 0x110u);
  ExpectManifestValues(back.contents);
  ASSERT_EQ(back.contents.volumes.size(), 2u);
  EXPECT_EQ(back.contents.volumes[0], ReadFile(folder_ / "a.cab"));
  EXPECT_EQ(back.contents.volumes[1], ReadFile(folder_ / "b.cab"));
}

TEST_F(MkPackageTest, FilesArePackedWithGcabIntoTheAskedVolumes) {
  if (!HaveGcab()) GTEST_SKIP() << "gcab is not installed; mkpackage packs files with it";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Romwright.exe", std::string(70000, 'R') + "end"}, {"pinstall.bat", "@echo off\r\n"}, {"readme.txt", "hi"}};
  for (const auto& [name, text] : files) WriteFile(folder_ / name, text);
  std::string messages;
  ASSERT_EQ(Run(Manifest(R"("files": ["Romwright.exe", "pinstall.bat", "readme.txt"], "volumes": 2)"), messages),
            kExitSuccess)
      << messages;

  ReadBack back;
  ASSERT_TRUE(ReadPackageBack(ReadFile(folder_ / "out.exe"), back));
  ExpectManifestValues(back.contents);
  ASSERT_EQ(back.contents.volumes.size(), 2u);
  // Two files in the first volume, one in the second; each volume a cabinet of its own.
  const std::vector<std::vector<std::string>> expected = {{"Romwright.exe", "pinstall.bat"}, {"readme.txt"}};
  for (size_t v = 0; v < 2; ++v) {
    const fs::path cabinet = folder_ / ("volume" + std::to_string(v + 1) + ".cab");
    const std::vector<uint8_t>& bytes = back.contents.volumes[v];
    std::ofstream(cabinet, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const fs::path into = folder_ / ("x" + std::to_string(v + 1));
    fs::create_directories(into);
    ASSERT_EQ(std::system(("gcab -x -C '" + into.string() + "' '" + cabinet.string() + "' >/dev/null").c_str()), 0);
    for (const std::string& name : expected[v]) {
      const std::vector<uint8_t> extracted = ReadFile(into / name);
      const std::string& text = std::find_if(files.begin(), files.end(), [&](auto& f) { return f.first == name; })->second;
      EXPECT_EQ(std::string(extracted.begin(), extracted.end()), text) << name;
    }
  }
}

TEST_F(MkPackageTest, RefusesBadManifestsAndUsage) {
  std::string messages;
  EXPECT_EQ(Run("{", messages), kExitFailure);
  EXPECT_NE(messages.find("manifest"), std::string::npos);
  EXPECT_EQ(Run(Manifest(R"("cabinets": ["missing.cab"])"), messages), kExitFailure);
  EXPECT_EQ(Run(Manifest(R"("files": ["en.html"], "volumes": 2)"), messages), kExitFailure);
  WriteFile(folder_ / "notcab.cab", "MZ");
  EXPECT_EQ(Run(Manifest(R"("cabinets": ["notcab.cab"])"), messages), kExitFailure);
  EXPECT_NE(messages.find("MSCF"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder_ / "out.exe"));
  std::ostringstream err;
  EXPECT_EQ(RunMkPackage(std::vector<std::string>{"one"}, err), kExitUsage);
}

}  // namespace
}  // namespace mkpackage
