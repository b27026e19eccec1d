#include "memory_file_system.h"

#include <gtest/gtest.h>

namespace fakes {
namespace {

using namespace platform;

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  Win32Error Open(const std::u16string& path, uint32_t access, uint32_t share, Disposition disposition,
                  std::unique_ptr<File>& file) {
    return files.Open(path, OpenOptions{access, share, disposition}, file);
  }
  std::string Contents(const std::u16string& path) {
    const auto bytes = files.FileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  MemoryFileSystem files;
};

TEST_F(MemoryFileSystemTest, DispositionsLikeCreateFile) {
  files.SetFile(u"C:\\d\\old.txt", "old");
  struct Case {
    Disposition disposition;
    const char16_t* path;
    Win32Error error;
    const char* contents;  // afterwards
  } cases[] = {
      {Disposition::CreateNew, u"C:\\d\\old.txt", kErrorFileExists, "old"},
      {Disposition::CreateNew, u"C:\\d\\new1", kErrorSuccess, ""},
      {Disposition::OpenExisting, u"C:\\d\\none", kErrorFileNotFound, "<none>"},
      {Disposition::OpenExisting, u"C:\\nodir\\x", kErrorPathNotFound, "<none>"},
      {Disposition::OpenAlways, u"C:\\d\\old.txt", kErrorSuccess, "old"},
      {Disposition::OpenAlways, u"C:\\d\\new2", kErrorSuccess, ""},
      {Disposition::TruncateExisting, u"C:\\d\\none", kErrorFileNotFound, "<none>"},
      {Disposition::CreateAlways, u"C:\\D\\OLD.TXT", kErrorSuccess, ""},
      {Disposition::CreateAlways, u"C:\\d", kErrorAccessDenied, "<none>"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> file;
    EXPECT_EQ(Open(c.path, kAccessRead | kAccessWrite, kShareNone, c.disposition, file), c.error)
        << static_cast<int>(c.disposition);
    EXPECT_EQ(file != nullptr, c.error == kErrorSuccess);
    file.reset();
    EXPECT_EQ(Contents(c.path), c.contents);
  }
}

TEST_F(MemoryFileSystemTest, ShareModesBetweenHandles) {
  files.SetFile(u"C:\\f", "data");
  struct Case {
    uint32_t heldAccess, heldShare, access, share;
    bool allowed;
  } cases[] = {
      {kAccessRead, kShareRead, kAccessRead, kShareRead, true},
      {kAccessRead, kShareRead, kAccessWrite, kShareRead, false},
      {kAccessRead, kShareRead | kShareWrite, kAccessWrite, kShareRead, true},
      {kAccessWrite, kShareRead | kShareWrite, kAccessRead, kShareRead, false},  // must share the held write
      {kAccessWrite, kShareRead, kAccessRead, kShareRead | kShareWrite, true},
      {kAccessRead, kShareNone, kAccessRead, kShareRead | kShareWrite, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> held, second;
    ASSERT_EQ(Open(u"C:\\f", c.heldAccess, c.heldShare, Disposition::OpenExisting, held), kErrorSuccess);
    EXPECT_EQ(Open(u"c:/F", c.access, c.share, Disposition::OpenExisting, second),
              c.allowed ? kErrorSuccess : kErrorSharingViolation);
  }
  EXPECT_EQ(files.OpenHandles(u"C:\\f"), 0u);
}

TEST_F(MemoryFileSystemTest, ReadWriteAndDelete) {
  std::unique_ptr<File> file;
  ASSERT_EQ(Open(u"C:\\log", kAccessWrite, kShareRead | kShareDelete, Disposition::OpenAlways, file), kErrorSuccess);
  uint32_t done = 0;
  const uint8_t text[] = {'a', 'b'};
  EXPECT_EQ(file->Write(text, done), kErrorSuccess);
  EXPECT_EQ(file->SeekToEnd(), kErrorSuccess);
  EXPECT_EQ(file->Write(text, done), kErrorSuccess);
  uint8_t buffer[4];
  EXPECT_EQ(file->Read(buffer, done), kErrorAccessDenied);
  EXPECT_EQ(Contents(u"C:\\log"), "abab");
  EXPECT_EQ(files.Delete(u"C:\\log"), kErrorSuccess);  // shared for deleting
  EXPECT_FALSE(files.Exists(u"C:\\log"));
  EXPECT_EQ(file->Close(), kErrorSuccess);
  EXPECT_EQ(file->Close(), kErrorInvalidHandle);

  files.SetFile(u"C:\\held", "x");
  ASSERT_EQ(Open(u"C:\\held", kAccessRead, kShareRead, Disposition::OpenExisting, file), kErrorSuccess);
  EXPECT_EQ(files.Delete(u"C:\\held"), kErrorSharingViolation);
  file.reset();
  EXPECT_EQ(files.Delete(u"C:\\held"), kErrorSuccess);
  EXPECT_EQ(files.Delete(u"C:\\held"), kErrorFileNotFound);
}

TEST_F(MemoryFileSystemTest, FoldersAndInjectedErrors) {
  EXPECT_EQ(files.CreateFolder(u"C:\\a\\b"), kErrorPathNotFound);
  EXPECT_EQ(files.CreateFolder(u"C:\\a"), kErrorSuccess);
  EXPECT_EQ(files.CreateFolder(u"C:\\A\\"), kErrorAlreadyExists);
  EXPECT_TRUE(files.IsFolder(u"c:\\a"));
  EXPECT_EQ(files.GrantEveryoneFullAccess(u"C:\\a"), kErrorSuccess);
  EXPECT_EQ(files.GrantEveryoneFullAccess(u"C:\\zz"), kErrorFileNotFound);

  files.SetFile(u"C:\\a\\f", "x");
  files.FailNextOpens(u"C:\\A\\F", kErrorSharingViolation, 2);
  std::unique_ptr<File> file;
  EXPECT_EQ(Open(u"C:\\a\\f", kAccessRead, kShareRead, Disposition::OpenExisting, file), kErrorSharingViolation);
  EXPECT_EQ(Open(u"C:\\a\\f", kAccessRead, kShareRead, Disposition::OpenExisting, file), kErrorSharingViolation);
  EXPECT_EQ(Open(u"C:\\a\\f", kAccessRead, kShareRead, Disposition::OpenExisting, file), kErrorSuccess);
}

}  // namespace
}  // namespace fakes
