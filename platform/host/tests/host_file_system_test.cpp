#include "platform/host/host_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/text.h"
#include "scoped_folder.h"

namespace platform::host {
namespace {

namespace fs = std::filesystem;
using simulator::machine::FileFault;
using simulator::machine::FileFaults;
using simulator::machine::FileOperation;

simulator::machine::WindowsPath CurrentFolder() {
  simulator::machine::WindowsPath current;
  current.components = {u"Work"};
  return current;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class HostFileSystemTest : public ::testing::Test {
 protected:
  explicit HostFileSystemTest(std::vector<FileFault> faults = {})
      : files_(simulator::machine::Sandbox(folder_.path(), CurrentFolder()),
               std::make_shared<FileFaults>(std::move(faults))) {
    fs::create_directories(Host("C/Work"));
  }

  fs::path Host(const char* relative) const { return folder_.path() / relative; }

  void PutFile(const char* relative, const std::string& text) const { std::ofstream(Host(relative)) << text; }

  std::string HostText(const char* relative) const {
    std::ifstream stream(Host(relative));
    return std::string(std::istreambuf_iterator<char>(stream), {});
  }

  Win32Error Open(const std::u16string& path, uint32_t access, uint32_t share, Disposition disposition,
                  std::unique_ptr<File>& file) {
    OpenOptions options;
    options.access = access;
    options.share = share;
    options.disposition = disposition;
    return files_.Open(path, options, file);
  }

  Win32Error OpenShared(const std::u16string& path, uint32_t access, Disposition disposition,
                        std::unique_ptr<File>& file) {
    return Open(path, access, kShareRead | kShareWrite | kShareDelete, disposition, file);
  }

  static std::string ReadRest(File& file) {
    std::string text;
    uint8_t buffer[4];
    uint32_t done = 0;
    while (file.Read(buffer, done) == kErrorSuccess && done > 0) text.append(buffer, buffer + done);
    return text;
  }

  simulator::machine::testing::ScopedFolder folder_;
  HostFileSystem files_;
};

enum class Before { Missing, File, Folder, NoParent };

TEST_F(HostFileSystemTest, DispositionsBehaveLikeCreateFile) {
  const struct {
    Before before;
    Disposition disposition;
    Win32Error error;
    const char* contents;  // of the file after a successful open
  } cases[] = {
      {Before::Missing, Disposition::CreateNew, kErrorSuccess, ""},
      {Before::Missing, Disposition::CreateAlways, kErrorSuccess, ""},
      {Before::Missing, Disposition::OpenExisting, kErrorFileNotFound, nullptr},
      {Before::Missing, Disposition::OpenAlways, kErrorSuccess, ""},
      {Before::Missing, Disposition::TruncateExisting, kErrorFileNotFound, nullptr},
      {Before::File, Disposition::CreateNew, kErrorFileExists, nullptr},
      {Before::File, Disposition::CreateAlways, kErrorSuccess, ""},
      {Before::File, Disposition::OpenExisting, kErrorSuccess, "old"},
      {Before::File, Disposition::OpenAlways, kErrorSuccess, "old"},
      {Before::File, Disposition::TruncateExisting, kErrorSuccess, ""},
      {Before::Folder, Disposition::CreateNew, kErrorFileExists, nullptr},
      {Before::Folder, Disposition::CreateAlways, kErrorAccessDenied, nullptr},
      {Before::Folder, Disposition::OpenExisting, kErrorAccessDenied, nullptr},
      {Before::Folder, Disposition::OpenAlways, kErrorAccessDenied, nullptr},
      {Before::NoParent, Disposition::CreateNew, kErrorPathNotFound, nullptr},
      {Before::NoParent, Disposition::CreateAlways, kErrorPathNotFound, nullptr},
      {Before::NoParent, Disposition::OpenExisting, kErrorPathNotFound, nullptr},
      {Before::NoParent, Disposition::OpenAlways, kErrorPathNotFound, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "before " << static_cast<int>(c.before) << " disposition "
                                    << static_cast<int>(c.disposition));
    fs::remove_all(Host("C/Work/target"));
    if (c.before == Before::File) PutFile("C/Work/target", "old");
    if (c.before == Before::Folder) fs::create_directory(Host("C/Work/target"));
    const std::u16string path = c.before == Before::NoParent ? u"C:\\Work\\missing\\target" : u"target";
    std::unique_ptr<File> file;
    ASSERT_EQ(Open(path, kAccessRead | kAccessWrite, kShareRead, c.disposition, file), c.error);
    if (c.error != kErrorSuccess) {
      EXPECT_EQ(file, nullptr);
      continue;
    }
    EXPECT_EQ(ReadRest(*file), c.contents);
    EXPECT_EQ(HostText("C/Work/target"), c.contents);
  }
}

TEST_F(HostFileSystemTest, ShareModesDecideWhetherASecondHandleOpens) {
  const struct {
    uint32_t firstAccess, firstShare, secondAccess, secondShare;
    Win32Error error;
  } cases[] = {
      {kAccessRead, kShareRead, kAccessRead, kShareRead, kErrorSuccess},
      {kAccessRead, kShareRead, kAccessWrite, kShareRead, kErrorSharingViolation},  // first does not share writes
      {kAccessWrite, kShareRead, kAccessRead, kShareRead, kErrorSharingViolation},  // second does not share writes
      {kAccessWrite, kShareRead, kAccessRead, kShareRead | kShareWrite, kErrorSuccess},
      {kAccessWrite, kShareNone, kAccessRead, kShareRead | kShareWrite, kErrorSharingViolation},
      {kAccessRead | kAccessWrite, kShareRead | kShareWrite, kAccessWrite, kShareRead | kShareWrite, kErrorSuccess},
      {kAccessRead, kShareWrite, kAccessWrite, kShareWrite, kErrorSharingViolation},  // second does not share reads
  };
  PutFile("C/Work/shared.log", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                    << c.secondShare);
    std::unique_ptr<File> first;
    std::unique_ptr<File> second;
    ASSERT_EQ(Open(u"shared.log", c.firstAccess, c.firstShare, Disposition::OpenExisting, first), kErrorSuccess);
    EXPECT_EQ(Open(u"SHARED.LOG", c.secondAccess, c.secondShare, Disposition::OpenAlways, second), c.error);
  }
}

TEST_F(HostFileSystemTest, ClosingAHandleLiftsItsSharingRestriction) {
  std::unique_ptr<File> writer;
  std::unique_ptr<File> logger;
  ASSERT_EQ(Open(u"log.txt", kAccessWrite, kShareNone, Disposition::OpenAlways, writer), kErrorSuccess);
  EXPECT_EQ(Open(u"log.txt", kAccessWrite, kShareRead, Disposition::OpenAlways, logger), kErrorSharingViolation);
  ASSERT_EQ(writer->Close(), kErrorSuccess);
  EXPECT_EQ(writer->Close(), kErrorInvalidHandle);
  EXPECT_EQ(Open(u"log.txt", kAccessWrite, kShareRead, Disposition::OpenAlways, logger), kErrorSuccess);
  logger.reset();  // the destructor closes too
  EXPECT_EQ(Open(u"log.txt", kAccessWrite, kShareNone, Disposition::OpenAlways, writer), kErrorSuccess);
}

TEST_F(HostFileSystemTest, AppendsAndReportsSizes) {
  std::unique_ptr<File> file;
  uint32_t done = 0;
  ASSERT_EQ(OpenShared(u"C:\\Work\\data.bin", kAccessWrite, Disposition::CreateNew, file), kErrorSuccess);
  ASSERT_EQ(file->Write(Bytes("abc"), done), kErrorSuccess);
  EXPECT_EQ(done, 3u);
  ASSERT_EQ(file->Close(), kErrorSuccess);

  ASSERT_EQ(OpenShared(u"data.bin", kAccessRead | kAccessWrite, Disposition::OpenAlways, file), kErrorSuccess);
  uint64_t size = 0;
  ASSERT_EQ(file->Size(size), kErrorSuccess);
  EXPECT_EQ(size, 3u);
  ASSERT_EQ(file->SeekToEnd(), kErrorSuccess);
  ASSERT_EQ(file->Write(Bytes("defg"), done), kErrorSuccess);
  ASSERT_EQ(file->Size(size), kErrorSuccess);
  EXPECT_EQ(size, 7u);
  ASSERT_EQ(file->SeekTo(2), kErrorSuccess);
  EXPECT_EQ(ReadRest(*file), "cdefg");
  uint8_t byte = 0;
  EXPECT_EQ(file->Read({&byte, 1}, done), kErrorSuccess);  // at the end: success with nothing read
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(HostText("C/Work/data.bin"), "abcdefg");
}

TEST_F(HostFileSystemTest, HandlesKeepTheirAccess) {
  PutFile("C/Work/f", "data");
  std::unique_ptr<File> reader;
  std::unique_ptr<File> writer;
  uint32_t done = 7;
  uint8_t buffer[4];
  ASSERT_EQ(OpenShared(u"f", kAccessRead, Disposition::OpenExisting, reader), kErrorSuccess);
  ASSERT_EQ(OpenShared(u"f", kAccessWrite, Disposition::OpenExisting, writer), kErrorSuccess);
  EXPECT_EQ(reader->Write(Bytes("x"), done), kErrorAccessDenied);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(writer->Read(buffer, done), kErrorAccessDenied);
}

TEST_F(HostFileSystemTest, FindsNamesWhateverTheirCase) {
  std::unique_ptr<File> file;
  ASSERT_EQ(files_.CreateFolder(u"C:\\Data"), kErrorSuccess);
  ASSERT_EQ(OpenShared(u"C:\\Data\\Report.TXT", kAccessWrite, Disposition::CreateNew, file), kErrorSuccess);
  uint32_t done = 0;
  ASSERT_EQ(file->Write(Bytes("42"), done), kErrorSuccess);
  file.reset();

  ASSERT_EQ(OpenShared(u"c:/data/REPORT.txt", kAccessRead, Disposition::OpenExisting, file), kErrorSuccess);
  EXPECT_EQ(ReadRest(*file), "42");
  EXPECT_EQ(OpenShared(u"C:\\DATA\\report.txt", kAccessRead, Disposition::CreateNew, file), kErrorFileExists);
  EXPECT_EQ(files_.CreateFolder(u"c:\\DATA"), kErrorAlreadyExists);
  EXPECT_TRUE(files_.Exists(u"C:\\data\\report.TXT"));
  EXPECT_TRUE(fs::is_directory(Host("C/Data")));
  EXPECT_FALSE(files_.Exists(u"C:\\data\\other.txt"));
  EXPECT_TRUE(fs::exists(Host("C/Data/Report.TXT")));  // created with the case given
}

TEST_F(HostFileSystemTest, DeleteFollowsDeleteFile) {
  PutFile("C/Work/victim", "x");
  EXPECT_EQ(files_.Delete(u"C:\\Work\\absent"), kErrorFileNotFound);
  EXPECT_EQ(files_.Delete(u"C:\\Nowhere\\absent"), kErrorPathNotFound);
  EXPECT_EQ(files_.Delete(u"C:\\Work"), kErrorAccessDenied);

  std::unique_ptr<File> holder;
  ASSERT_EQ(Open(u"victim", kAccessRead, kShareRead | kShareWrite, Disposition::OpenExisting, holder), kErrorSuccess);
  EXPECT_EQ(files_.Delete(u"VICTIM"), kErrorSharingViolation);
  holder.reset();
  ASSERT_EQ(Open(u"victim", kAccessRead, kShareRead | kShareDelete, Disposition::OpenExisting, holder), kErrorSuccess);
  EXPECT_EQ(files_.Delete(u"victim"), kErrorSuccess);
  EXPECT_FALSE(fs::exists(Host("C/Work/victim")));
}

TEST_F(HostFileSystemTest, CreateFolderAndPathErrors) {
  EXPECT_EQ(files_.CreateFolder(u"C:\\Missing\\Child"), kErrorPathNotFound);
  EXPECT_EQ(files_.CreateFolder(u"C:\\Work"), kErrorAlreadyExists);
  EXPECT_EQ(files_.CreateFolder(u"C:\\Work\\bad|name"), kErrorInvalidName);
  EXPECT_EQ(files_.CreateFolder(u"\\\\server\\share\\x"), kErrorBadPathName);
  EXPECT_EQ(files_.CreateFolder(u"C:\\" + std::u16string(200, u'a') + u"\\" + std::u16string(60, u'b')),
            kErrorFilenameExcedRange);
  EXPECT_EQ(files_.CreateFolder(u"Sub"), kErrorSuccess);
  EXPECT_TRUE(fs::is_directory(Host("C/Work/Sub")));

  PutFile("C/Work/plain", "x");
  std::unique_ptr<File> file;
  EXPECT_EQ(OpenShared(u"plain\\", kAccessRead, Disposition::OpenExisting, file), kErrorInvalidName);
  EXPECT_EQ(OpenShared(u"plain\\below", kAccessRead, Disposition::OpenAlways, file), kErrorPathNotFound);
  EXPECT_EQ(files_.GrantEveryoneFullAccess(u"C:\\Work\\plain"), kErrorSuccess);
}

class HostFileSystemFaultTest : public HostFileSystemTest {
 protected:
  HostFileSystemFaultTest()
      : HostFileSystemTest({FileFault{u"C:\\Work\\app.log", FileOperation::Open, kErrorSharingViolation, 1, 0},
                            FileFault{u"C:\\Work\\app.log", FileOperation::Read, kErrorReadFault, 1, 1},
                            FileFault{u"C:\\Work\\app.log", FileOperation::Write, kErrorDiskFull, 1, 0},
                            FileFault{u"C:\\Work\\app.log", FileOperation::Delete, kErrorAccessDenied, 1, 0},
                            FileFault{u"C:\\Work\\New", FileOperation::CreateFolder, kErrorAccessDenied, 1, 0}}) {}
};

TEST_F(HostFileSystemFaultTest, InjectedFaultsFailTheChosenCallsOnly) {
  PutFile("C/Work/app.log", "content");
  std::unique_ptr<File> file;
  EXPECT_EQ(OpenShared(u"App.Log", kAccessRead | kAccessWrite, Disposition::OpenExisting, file),
            kErrorSharingViolation);
  ASSERT_EQ(OpenShared(u"App.Log", kAccessRead | kAccessWrite, Disposition::OpenExisting, file), kErrorSuccess);

  uint8_t buffer[3];
  uint32_t done = 0;
  EXPECT_EQ(file->Read(buffer, done), kErrorSuccess);
  EXPECT_EQ(file->Read(buffer, done), kErrorReadFault);
  EXPECT_EQ(file->Read(buffer, done), kErrorSuccess);
  EXPECT_EQ(file->Write(Bytes("x"), done), kErrorDiskFull);
  EXPECT_EQ(HostText("C/Work/app.log"), "content");  // the failed write wrote nothing
  file.reset();

  EXPECT_EQ(files_.Delete(u"app.log"), kErrorAccessDenied);
  EXPECT_EQ(files_.Delete(u"app.log"), kErrorSuccess);
  EXPECT_EQ(files_.CreateFolder(u"C:\\Work\\New"), kErrorAccessDenied);
  EXPECT_EQ(files_.CreateFolder(u"C:\\Work\\New"), kErrorSuccess);
}

}  // namespace
}  // namespace platform::host
