#include "unpacker/app/volume_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"

namespace unpacker {
namespace {

constexpr char16_t kPackagePath[] = u"C:\\unpacker.exe";
constexpr char16_t kVolumePath[] = u"C:\\Temp\\fw_1.cab";

class VolumeCopyTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::File> OpenPackage(std::string_view bytes) {
    files.SetFile(kPackagePath, bytes);
    files.AddFolder(u"C:\\Temp");
    std::unique_ptr<platform::File> file;
    EXPECT_EQ(files.Open(kPackagePath, platform::OpenOptions{}, file), platform::kErrorSuccess);
    return file;
  }
  std::string VolumeText() {
    const auto bytes = files.FileBytes(kVolumePath);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
  }

  fakes::MemoryFileSystem files;
};

TEST_F(VolumeCopyTest, CopiesExactlyTheSizeInSmallChunksAndLeavesTheRest) {
  auto package = OpenPackage("MSCF0123456789tail");
  EXPECT_EQ(CopyVolumeFile(files, *package, u" 14", kVolumePath, 3), VolumeCopyResult::Copied);
  EXPECT_EQ(VolumeText(), "MSCF0123456789");
  std::vector<uint8_t> rest(8);
  uint32_t read = 0;
  package->Read(rest, read);
  EXPECT_EQ(std::string(rest.begin(), rest.begin() + read), "tail");
}

TEST_F(VolumeCopyTest, ZeroSizeMakesAnEmptyVolume) {
  auto package = OpenPackage("MSCF");
  EXPECT_EQ(CopyVolumeFile(files, *package, u"0", kVolumePath, 1000), VolumeCopyResult::Copied);
  EXPECT_EQ(VolumeText(), "");
}

TEST_F(VolumeCopyTest, VolumeCutShortIsDamagedAndStaysPartlyWritten) {
  auto package = OpenPackage("MSCF01");
  EXPECT_EQ(CopyVolumeFile(files, *package, u"10", kVolumePath, 4), VolumeCopyResult::Damaged);
  EXPECT_EQ(VolumeText(), "MSCF01");
}

TEST_F(VolumeCopyTest, SizeLineWithoutDigitsIsDamagedAfterTheFileIsCreated) {
  auto package = OpenPackage("MSCF");
  EXPECT_EQ(CopyVolumeFile(files, *package, u"x4", kVolumePath, 1000), VolumeCopyResult::Damaged);
  EXPECT_EQ(VolumeText(), "");
}

TEST_F(VolumeCopyTest, VolumeThatCannotBeCreatedIsReportedAsSuch) {
  auto package = OpenPackage("MSCF");
  files.FailNextOpens(kVolumePath, platform::kErrorAccessDenied);
  EXPECT_EQ(CopyVolumeFile(files, *package, u"4", kVolumePath, 1000), VolumeCopyResult::CannotCreate);
  EXPECT_FALSE(files.Exists(kVolumePath));
}

TEST(FolderChainTest, CreatesEveryFolderFromTheFirstBelowTheRoot) {
  fakes::MemoryFileSystem files;
  CreateFolderChain(files, u"D:\\fw\\pkg\\v1");
  EXPECT_TRUE(files.IsFolder(u"D:\\fw"));
  EXPECT_TRUE(files.IsFolder(u"D:\\fw\\pkg"));
  EXPECT_TRUE(files.IsFolder(u"D:\\fw\\pkg\\v1"));
}

}  // namespace
}  // namespace unpacker
