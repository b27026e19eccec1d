#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "temp_folder.h"

namespace platform::win32 {
namespace {

using testing::TempFolder;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class Win32FilesTest : public ::testing::Test {
 protected:
  FileSystem& files = *ProcessPlatform().files;
  TempFolder folder;

  Win32Error Open(const std::u16string& path, OpenOptions options, std::unique_ptr<File>& file) {
    return files.Open(path, options, file);
  }

  void WriteFile(const std::u16string& path, const std::string& text) {
    std::unique_ptr<File> file;
    ASSERT_EQ(Open(path, {kAccessWrite, kShareNone, Disposition::CreateAlways}, file), kErrorSuccess);
    uint32_t done = 0;
    ASSERT_EQ(file->Write(Bytes(text), done), kErrorSuccess);
    ASSERT_EQ(done, text.size());
    ASSERT_EQ(file->Close(), kErrorSuccess);
  }

  std::string ReadFile(const std::u16string& path) {
    std::unique_ptr<File> file;
    if (Open(path, {kAccessRead, kShareRead, Disposition::OpenExisting}, file) != kErrorSuccess) return "<none>";
    std::string text;
    uint8_t chunk[4];
    uint32_t done = 0;
    while (file->Read(chunk, done) == kErrorSuccess && done != 0) text.append(chunk, chunk + done);
    return text;
  }
};

struct DispositionCase {
  const char* name;
  Disposition disposition;
  bool exists;
  Win32Error expected;
  const char* contentAfter;  // "<none>": no file
};

TEST_F(Win32FilesTest, DispositionsCreateOpenAndTruncateLikeCreateFile) {
  const DispositionCase cases[] = {
      {"CreateNew/missing", Disposition::CreateNew, false, kErrorSuccess, ""},
      {"CreateNew/existing", Disposition::CreateNew, true, kErrorFileExists, "old"},
      {"CreateAlways/existing", Disposition::CreateAlways, true, kErrorSuccess, ""},
      {"OpenExisting/missing", Disposition::OpenExisting, false, kErrorFileNotFound, "<none>"},
      {"OpenExisting/existing", Disposition::OpenExisting, true, kErrorSuccess, "old"},
      {"OpenAlways/missing", Disposition::OpenAlways, false, kErrorSuccess, ""},
      {"OpenAlways/existing", Disposition::OpenAlways, true, kErrorSuccess, "old"},
      {"TruncateExisting/missing", Disposition::TruncateExisting, false, kErrorFileNotFound, "<none>"},
      {"TruncateExisting/existing", Disposition::TruncateExisting, true, kErrorSuccess, ""},
  };
  for (const DispositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = folder / u"disposition.bin";
    files.Delete(path);
    if (c.exists) WriteFile(path, "old");
    std::unique_ptr<File> file;
    EXPECT_EQ(Open(path, {kAccessRead | kAccessWrite, kShareNone, c.disposition}, file), c.expected);
    file.reset();
    EXPECT_EQ(ReadFile(path), c.contentAfter);
  }
}

struct ShareCase {
  const char* name;
  uint32_t firstAccess, firstShare, secondAccess, secondShare;
  Win32Error expected;
};

TEST_F(Win32FilesTest, SecondOpenFailsWithSharingViolationUnlessBothShare) {
  const ShareCase cases[] = {
      {"exclusive writer", kAccessWrite, kShareNone, kAccessRead, kShareRead | kShareWrite, kErrorSharingViolation},
      {"writer sharing reads, second writer", kAccessWrite, kShareRead, kAccessWrite, kShareRead | kShareWrite,
       kErrorSharingViolation},
      {"writer sharing reads, reader not sharing writes", kAccessWrite, kShareRead, kAccessRead, kShareRead,
       kErrorSharingViolation},
      {"writer sharing reads, reader sharing writes", kAccessWrite, kShareRead, kAccessRead,
       kShareRead | kShareWrite, kErrorSuccess},
      {"two readers", kAccessRead, kShareRead, kAccessRead, kShareRead, kErrorSuccess},
  };
  const std::u16string path = folder / u"shared.log";
  WriteFile(path, "x");
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<File> first, second;
    ASSERT_EQ(Open(path, {c.firstAccess, c.firstShare, Disposition::OpenAlways}, first), kErrorSuccess);
    EXPECT_EQ(Open(path, {c.secondAccess, c.secondShare, Disposition::OpenAlways}, second), c.expected);
  }
}

TEST_F(Win32FilesTest, AppendsAfterSeekToEndWithWriteThroughAndRandomAccessHints) {
  const std::u16string path = folder / u"append.log";
  WriteFile(path, "abc");
  std::unique_ptr<File> file;
  ASSERT_EQ(Open(path, {kAccessWrite, kShareRead, Disposition::OpenAlways, true, true}, file), kErrorSuccess);
  uint64_t size = 0;
  ASSERT_EQ(file->Size(size), kErrorSuccess);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(file->SeekToEnd(), kErrorSuccess);
  uint32_t done = 0;
  ASSERT_EQ(file->Write(Bytes("def"), done), kErrorSuccess);
  ASSERT_EQ(file->Size(size), kErrorSuccess);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(file->Close(), kErrorSuccess);
  EXPECT_EQ(file->Close(), kErrorInvalidHandle);
  EXPECT_EQ(ReadFile(path), "abcdef");
}

TEST_F(Win32FilesTest, SeekToMovesTheReadPosition) {
  const std::u16string path = folder / u"seek.bin";
  WriteFile(path, "0123456789");
  std::unique_ptr<File> file;
  ASSERT_EQ(Open(path, {kAccessRead, kShareRead, Disposition::OpenExisting}, file), kErrorSuccess);
  ASSERT_EQ(file->SeekTo(7), kErrorSuccess);
  uint8_t data[8] = {};
  uint32_t done = 0;
  ASSERT_EQ(file->Read(data, done), kErrorSuccess);
  EXPECT_EQ(std::string(data, data + done), "789");
  ASSERT_EQ(file->Read(data, done), kErrorSuccess);
  EXPECT_EQ(done, 0u);
}

TEST_F(Win32FilesTest, DeleteRemovesAFileOnceAndReportsAMissingOne) {
  const std::u16string path = folder / u"gone.txt";
  WriteFile(path, "x");
  EXPECT_TRUE(files.Exists(path));
  EXPECT_EQ(files.Delete(path), kErrorSuccess);
  EXPECT_FALSE(files.Exists(path));
  EXPECT_EQ(files.Delete(path), kErrorFileNotFound);
}

TEST_F(Win32FilesTest, CreateFolderTwiceReportsAlreadyExists) {
  const std::u16string path = folder / u"Korvelant";
  EXPECT_EQ(files.CreateFolder(path), kErrorSuccess);
  EXPECT_EQ(files.CreateFolder(path), kErrorAlreadyExists);
  EXPECT_TRUE(testing::IsFolder(path));
  EXPECT_EQ(files.CreateFolder(folder / u"missing\\child"), kErrorPathNotFound);

  const std::u16string file = folder / u"plain.txt";
  WriteFile(file, "x");
  EXPECT_TRUE(files.Exists(file));
  EXPECT_FALSE(testing::IsFolder(file));
  EXPECT_FALSE(testing::IsFolder(folder / u"nothing"));
}

TEST_F(Win32FilesTest, GrantEveryoneFullAccessSucceedsOnFoldersAndFiles) {
  const std::u16string sub = folder / u"Romwright";
  ASSERT_EQ(files.CreateFolder(sub), kErrorSuccess);
  const std::u16string file = sub + u"\\Romwright.log";
  WriteFile(file, "");
  EXPECT_EQ(files.GrantEveryoneFullAccess(sub), kErrorSuccess);
  EXPECT_EQ(files.GrantEveryoneFullAccess(file), kErrorSuccess);
  EXPECT_NE(files.GrantEveryoneFullAccess(folder / u"nothing"), kErrorSuccess);
}

}  // namespace
}  // namespace platform::win32
