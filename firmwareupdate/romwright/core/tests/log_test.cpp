/*
 * Exercises CLog against an in-memory file system and a fake system clock, checking the bytes it
 * writes: a UTF-16LE byte order mark on new files, a timestamp on each line, filtering by level,
 * and cuts to long text. Lines logged before an open succeeds are queued with their own time. Once
 * OpenAt or OpenDefault succeeds, the queue is written, filtered by the level that was opened.
 * Each write opens the file again, so tests inject open failures to check the single 10 ms retry
 * after a sharing violation.
 */
#include "romwright/core/log.h"

#include <gtest/gtest.h>

#include "core_test_support.h"

namespace romwright {
namespace {

using testing_support::LogFileLines;
using testing_support::LogTexts;
using testing_support::ReadFileBytes;

constexpr char16_t kPath[] = u"C:\\Logs\\Test.log";

class LogTest : public ::testing::Test {
 protected:
  // Both folders exist up front: OpenAt needs C:\Logs, and OpenDefault builds its path under
  // C:\ProgramData.
  LogTest() {
    files.CreateFolder(u"C:\\Logs");
    files.CreateFolder(u"C:\\ProgramData");
  }
  std::vector<uint8_t> FileBytes() { return ReadFileBytes(files, kPath); }
  std::vector<std::u16string> Texts() { return LogTexts(FileBytes()); }

  fakes::MemoryFileSystem files;
  fakes::FakeSystem system;
  std::vector<uint32_t> sleeps;
  // Optional hook run inside each recorded wait, so a test can change the file's state between an
  // attempt and its retry.
  std::function<void()> onSleep;
  // The third argument replaces real sleeping, and sleeps records every wait that CLog asks for.
  CLog log{files, system, [this](uint32_t ms) {
             sleeps.push_back(ms);
             if (onSleep) onSleep();
           }};
};

TEST_F(LogTest, NewFileStartsWithByteOrderMarkAndTimestampedLines) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  // A new file starts with FF FE, the UTF-16LE byte order mark, ahead of the first line.
  log.LogInfo(u"Value %u of %s", 5u, u"five");
  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(LogFileLines(bytes), std::vector<std::u16string>{u"2026/12/12 14:30:05 Value 5 of five"});
}

TEST_F(LogTest, ExistingFileIsAppendedWithoutSecondMark) {
  // The file already holds a mark and the line "a" in UTF-16LE, with each unit written low byte
  // first.
  ASSERT_TRUE(testing_support::WriteFileBytes(files, kPath, {0xFF, 0xFE, u'a', 0, u'\r', 0, u'\n', 0}));
  ASSERT_TRUE(log.OpenAt(1, kPath));
  log.LogInfo(u"b");
  const std::vector<uint8_t> bytes = FileBytes();
  EXPECT_EQ(LogFileLines(bytes), (std::vector<std::u16string>{u"a", u"2026/12/12 14:30:05 b"}));
}

TEST_F(LogTest, EveryLineFeedStartsATimestampedLine) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  log.LogInfo(u"one\ntwo\nthree");
  // A trailing line feed still starts a timestamped line, which stays empty.
  log.LogInfo(u"ends with line feed\n");
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"one", u"two", u"three", u"ends with line feed", u""}));
}

TEST_F(LogTest, LevelFiltersLines) {
  struct {
    uint32_t level;
    std::vector<std::u16string> expected;
  } cases[] = {{1, {u"main"}}, {2, {u"main", u"detail", u"three"}}, {3, {u"main", u"detail", u"three"}}};
  for (const auto& c : cases) {
    // Each case gets a fresh file system, so it reads only its own lines.
    fakes::MemoryFileSystem caseFiles;
    caseFiles.CreateFolder(u"C:\\Logs");
    CLog caseLog(caseFiles, system, [](uint32_t) {});
    ASSERT_TRUE(caseLog.OpenAt(c.level, kPath));
    caseLog.LogInfo(u"main");
    caseLog.LogDetail(u"detail");
    caseLog.LogAt(3, u"three");
    EXPECT_EQ(LogTexts(ReadFileBytes(caseFiles, kPath)), c.expected) << "level " << c.level;
  }
}

TEST_F(LogTest, LevelZeroCreatesNothingAndDropsTheQueue) {
  // Logged before any open, so this line is queued.
  log.LogInfo(u"queued");
  // Level 0 reports success and ready() without creating any folder or file.
  EXPECT_TRUE(log.OpenDefault(0, u"Korvelant", u"Romwright", u"Romwright.log"));
  log.LogInfo(u"after");
  EXPECT_TRUE(log.ready());
  EXPECT_FALSE(files.Exists(u"C:\\ProgramData\\Korvelant"));
  // A later open writes whatever is still queued: nothing, once level 0 dropped the queue.
  ASSERT_TRUE(log.OpenAt(2, kPath));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(LogTest, QueuedLinesKeepTheirTimeAndFollowTheFilter) {
  log.LogInfo(u"Romwright started");
  log.LogDetail(u"Failed to initialize Logging");
  // Moving the clock after queuing shows that queued lines keep the time they were logged, not the
  // time of the open.
  system.now.second = 59;
  // Level 1 drops the queued detail line when the queue is written.
  ASSERT_TRUE(log.OpenAt(1, kPath));
  log.LogInfo(u"after open");
  EXPECT_EQ(LogFileLines(FileBytes()), (std::vector<std::u16string>{u"2026/12/12 14:30:05 Romwright started",
                                                                    u"2026/12/12 14:30:59 after open"}));
}

TEST_F(LogTest, FailedOpenKeepsQueueingUntilAnOpenSucceeds) {
  log.LogInfo(u"first");
  // The folder does not exist, so the open fails, ready() stays false and the queue is kept.
  EXPECT_FALSE(log.OpenAt(2, u"C:\\Missing\\Romwright.log"));
  EXPECT_FALSE(log.ready());
  log.LogInfo(u"second");
  EXPECT_FALSE(files.Exists(u"C:\\Missing\\Romwright.log"));
  ASSERT_TRUE(log.OpenAt(2, kPath));
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"first", u"second"}));
}

TEST_F(LogTest, OpenDefaultCreatesFoldersUnderCommonAppData) {
  ASSERT_TRUE(log.OpenDefault(2, u"Korvelant", u"Romwright", u"Romwright.log"));
  log.LogInfo(u"hello");
  EXPECT_TRUE(files.IsFolder(u"C:\\ProgramData\\Korvelant\\Romwright"));
  EXPECT_EQ(LogTexts(ReadFileBytes(files, u"C:\\ProgramData\\Korvelant\\Romwright\\Romwright.log")),
            std::vector<std::u16string>{u"hello"});
}

TEST_F(LogTest, OpenDefaultFailsWithoutCommonAppData) {
  // Makes the common-app-data lookup fail, so OpenDefault has no base folder.
  system.folderError = platform::kErrorPathNotFound;
  EXPECT_FALSE(log.OpenDefault(2, u"Korvelant", u"Romwright", u"Romwright.log"));
  EXPECT_FALSE(log.ready());
}

TEST_F(LogTest, SharingViolationIsRetriedOnceAfterTenMilliseconds) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  std::unique_ptr<platform::File> holder;
  platform::OpenOptions exclusive;
  exclusive.access = platform::kAccessWrite;
  exclusive.share = platform::kShareNone;
  // Holding the file open with no sharing makes the log's next open fail with a sharing violation.
  ASSERT_EQ(files.Open(kPath, exclusive, holder), platform::kErrorSuccess);

  onSleep = [&] { holder.reset(); };  // the other writer finishes while we wait
  log.LogInfo(u"x");
  // One 10 ms wait, and then the retry finds the file free.
  EXPECT_EQ(sleeps, std::vector<uint32_t>{10});
  EXPECT_EQ(Texts(), std::vector<std::u16string>{u"x"});
}

TEST_F(LogTest, SecondSharingViolationDropsTheText) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  files.FailNextOpens(kPath, platform::kErrorSharingViolation, 2);  // the timestamp's open and retry
  log.LogInfo(u"x");
  EXPECT_EQ(sleeps, std::vector<uint32_t>{10});
  // Both failures fall on the timestamp's write, so after one 10 ms wait the timestamp is lost and
  // only the text reaches the file.
  EXPECT_EQ(LogFileLines(FileBytes()), std::vector<std::u16string>{u"x"});
}

TEST_F(LogTest, OtherOpenFailuresAreNotRetried) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  files.FailNextOpens(kPath, platform::kErrorAccessDenied, 1);
  log.LogInfo(u"x");
  // Access denied fails the timestamp's open once with no wait, and the text is still written by
  // its own open.
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(LogFileLines(FileBytes()), std::vector<std::u16string>{u"x"});
}

TEST_F(LogTest, LongMessagesAndLinesAreCut) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  log.LogInfo(u"%s", std::u16string(7000, u'a'));
  std::u16string many;
  for (int i = 0; i < 70; ++i) many += std::u16string(5000, u'b') + u'\n';  // 350,070 units
  log.LogInfo(u"%s", many);

  // The 7000-unit line is cut to kLineBufferUnits - 1 units, while each 5000-unit line of the
  // second message survives whole.
  const std::vector<std::u16string> texts = Texts();
  ASSERT_EQ(texts.size(), 1u + 60u);
  EXPECT_EQ(texts[0], std::u16string(CLog::kLineBufferUnits - 1, u'a'));
  EXPECT_EQ(texts[1], std::u16string(5000, u'b'));
  // 299,999 units hold 59 lines of 5,001 and 4,940 units of the 60th.
  EXPECT_EQ(texts.back(), std::u16string(4940, u'b'));
}

TEST_F(LogTest, ApiFailureNamesTheOperationAndTheSystemText) {
  ASSERT_TRUE(log.OpenAt(2, kPath));
  // The fake system text ends in CR LF, and the log splits only at the LF, so the CR stays on the
  // first line.
  system.messages[5] = u"Access is denied.\r\n";
  system.SetLastError(5);
  log.LogApiFailure(u"CreateFile");
  // The system text's own line break gives one more, empty, line.
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"CreateFile: Access is denied.\r", u""}));
}

}  // namespace
}  // namespace romwright
