/*
 * Writes timestamped UTF-16 lines to a log file under one mutex, filtered by the level chosen at
 * open. Until a file opens, text is queued in pending_ and replayed afterwards, so early messages
 * are kept; level 0 drops the queue and turns logging off. Each piece of text reopens the file,
 * appends at its end and closes it, so other processes can read it between writes. Formatted
 * messages and line text are cut to fixed unit counts.
 */
#include "romwright/core/log.h"

#include <chrono>
#include <thread>

namespace romwright {
namespace {

constexpr std::u16string_view kTimestampFormat = u"%04u/%02u/%02u %02u:%02u:%02u ";
constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr uint8_t kByteOrderMark[] = {0xFF, 0xFE};

// Each unit is written low byte first, matching the byte order mark written to an empty file.
std::vector<uint8_t> ToUtf16LeBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

void SleepForReal(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

CLog::CLog(platform::FileSystem& files, platform::System& system, SleepFunction sleep)
    : files_(files), system_(system), sleep_(sleep ? std::move(sleep) : SleepFunction(SleepForReal)) {}

bool CLog::ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

bool CLog::OpenDefault(uint32_t level, std::u16string_view company, std::u16string_view product,
                       std::u16string_view fileName) {
  std::lock_guard lock(mutex_);
  // Level 0 needs no file, so no folders are made.
  if (level == 0) return OpenFileLocked(level, {});
  level_ = level;

  std::u16string path;
  if (system_.CommonAppDataFolder(path) != platform::kErrorSuccess) return false;
  // The company and product folders are created and opened to everyone before the file itself.
  if (!AppendSharedFolder(files_, path, company) || !AppendSharedFolder(files_, path, product) ||
      !AppendPathComponent(path, fileName)) {
    return false;
  }
  ApplyAccessRule(files_, path);
  return OpenFileLocked(level, path);
}

bool CLog::OpenAt(uint32_t level, std::u16string_view path) {
  std::lock_guard lock(mutex_);
  return OpenFileLocked(level, path);
}

bool CLog::OpenFileLocked(uint32_t level, std::u16string_view path) {
  level_ = level;
  if (level == 0) {
    ready_ = true;
    pending_.clear();
    return true;
  }
  path_ = std::u16string(path.substr(0, kMaxPathUnits - 1));
  // A failed open leaves ready_ and the queue as they were, so later text keeps queueing.
  if (!WriteByteOrderMarkIfEmpty()) return false;

  ready_ = true;
  // Swapped out so that pending_ ends up empty; each queued piece meets the level filter only now,
  // because the filter needs the level set at open.
  std::vector<PendingWrite> queued;
  queued.swap(pending_);
  for (const PendingWrite& write : queued) WriteTextLocked(write.level, write.text);
  return true;
}

// The file is opened exclusively once so that a log that cannot be written is known at open.
bool CLog::WriteByteOrderMarkIfEmpty() {
  platform::OpenOptions options;
  options.access = platform::kAccessWrite;
  options.share = platform::kShareNone;
  options.disposition = platform::Disposition::OpenAlways;
  std::unique_ptr<platform::File> file;
  if (files_.Open(path_, options, file) != platform::kErrorSuccess || !file) return false;

  uint64_t size = 0;
  bool ok = true;
  // A size that cannot be read is not 0 (GetFileSize answers INVALID_FILE_SIZE), so no mark.
  if (file->Size(size) == platform::kErrorSuccess && size == 0) {
    uint32_t done = 0;
    ok = file->Write(kByteOrderMark, done) == platform::kErrorSuccess && done == sizeof(kByteOrderMark);
  }
  return file->Close() == platform::kErrorSuccess && ok;
}

void CLog::LogAtV(uint32_t level, std::u16string_view format, std::span<const base::FormatArg> args) {
  std::lock_guard lock(mutex_);
  const std::u16string message = base::FormatV(format, args, kMessageBufferUnits - 1);
  std::u16string_view rest = message;
  // Each line feed starts a new timestamped line: "a\nb" writes two lines, and a trailing line
  // feed writes a last line that holds only the timestamp.
  while (true) {
    const size_t lineFeed = rest.find(u'\n');
    WriteLineLocked(level, rest.substr(0, lineFeed));
    if (lineFeed == std::u16string_view::npos) break;
    rest.remove_prefix(lineFeed + 1);
  }
}

void CLog::LogDetailV(std::u16string_view format, std::span<const base::FormatArg> args) {
  // Formatted before the lock, as a detail line is one argument of an ordinary write.
  const std::u16string detail = base::FormatV(format, args, kLineBufferUnits - 1);
  // Passed through "%s" so that a percent sign in the detail is written as it is, not read as
  // another format.
  LogAt(kDetailLevel, u"%s", detail);
}

void CLog::LogApiFailure(std::u16string_view operationName) {
  // Read first, before any other call can change the thread's last error.
  const platform::Win32Error error = system_.LastError();
  LogAt(kDetailLevel, u"%s: %s", operationName, system_.MessageText(error));
}

void CLog::WriteLineLocked(uint32_t level, std::u16string_view segment) {
  const platform::LocalTime now = system_.Now();
  const base::FormatArg stamp[] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  // The stamp, the text and the line end go out as three separate appends.
  WriteTextLocked(level, base::FormatV(kTimestampFormat, stamp, kLineBufferUnits - 1));
  WriteTextLocked(level, segment.substr(0, kLineBufferUnits - 1));
  WriteTextLocked(level, kLineEnd);
}

bool CLog::PassesFilter(uint32_t lineLevel) const {
  if (level_ == 0) return false;
  // Level 1 keeps only main-level lines; any level above 1 keeps every line.
  if (level_ == 1) return lineLevel == kMainLevel;
  return true;
}

void CLog::WriteTextLocked(uint32_t level, std::u16string_view text) {
  if (!ready_) {
    pending_.push_back({level, std::u16string(text)});
    return;
  }
  if (PassesFilter(level)) AppendToFile(text);
}

void CLog::AppendToFile(std::u16string_view text) {
  platform::OpenOptions options;
  options.access = platform::kAccessWrite;
  options.share = platform::kShareRead;
  options.disposition = platform::Disposition::OpenAlways;
  options.writeThrough = true;
  options.randomAccess = true;
  std::unique_ptr<platform::File> file;
  platform::Win32Error error = files_.Open(path_, options, file);
  // One retry after kSharingRetryDelayMs; a second failure drops the text without any report.
  if (error == platform::kErrorSharingViolation) {
    sleep_(kSharingRetryDelayMs);
    error = files_.Open(path_, options, file);
  }
  if (error != platform::kErrorSuccess || !file) return;

  if (file->SeekToEnd() == platform::kErrorSuccess) {
    const std::vector<uint8_t> bytes = ToUtf16LeBytes(text);
    uint32_t done = 0;
    file->Write(bytes, done);
  }
  file->Close();
}

}  // namespace romwright
