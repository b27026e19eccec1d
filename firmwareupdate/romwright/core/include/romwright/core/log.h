// The program's one text log: UTF-16LE with a byte-order mark, appended across runs, opened and
// closed for every write so that other programs can read it and an abrupt end loses nothing.
// Lines written before the log is opened wait in a queue with the time they were logged.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/format.h"
#include "platform/files.h"
#include "platform/system.h"
#include "romwright/core/folders.h"

namespace romwright {

class CLog {
 public:
  // Waits the given number of milliseconds (Sleep); tests pass one that does not wait.
  using SleepFunction = std::function<void(uint32_t milliseconds)>;

  static constexpr uint32_t kMainLevel = 1;
  static constexpr uint32_t kDetailLevel = 2;
  // Buffer sizes in code units, terminator included: text beyond them is cut.
  static constexpr size_t kMessageBufferUnits = 300000;
  static constexpr size_t kLineBufferUnits = 6000;
  static constexpr uint32_t kSharingRetryDelayMs = 10;

  CLog(platform::FileSystem& files, platform::System& system, SleepFunction sleep = {});
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Opens common-application-data\company\product\fileName, creating the folders and granting
  // Everyone full access to them and to the file. Level 0 opens nothing and discards the queue.
  bool OpenDefault(uint32_t level, std::u16string_view company, std::u16string_view product,
                   std::u16string_view fileName);
  bool OpenAt(uint32_t level, std::u16string_view path);

  // Format strings are checked against their arguments at compile time (base::FormatString).
  template <typename... Args>
  void LogInfo(base::FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    LogAt(kMainLevel, format, args...);
  }
  template <typename... Args>
  void LogAt(uint32_t level, base::FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      LogAtV(level, format.get(), {});
    } else {
      const base::FormatArg list[] = {base::FormatArg(args)...};
      LogAtV(level, format.get(), list);
    }
  }
  template <typename... Args>
  void LogDetail(base::FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      LogDetailV(format.get(), {});
    } else {
      const base::FormatArg list[] = {base::FormatArg(args)...};
      LogDetailV(format.get(), list);
    }
  }
  // "%s: %s" at level 2 with the operation and the system's text for the thread's last error.
  void LogApiFailure(std::u16string_view operationName);

  void LogAtV(uint32_t level, std::u16string_view format, std::span<const base::FormatArg> args);
  void LogDetailV(std::u16string_view format, std::span<const base::FormatArg> args);

  bool ready() const;
  const std::u16string& path() const { return path_; }

 private:
  struct PendingWrite {
    uint32_t level;
    std::u16string text;
  };

  bool OpenFileLocked(uint32_t level, std::u16string_view path);
  bool WriteByteOrderMarkIfEmpty();
  void WriteLineLocked(uint32_t level, std::u16string_view segment);
  void WriteTextLocked(uint32_t level, std::u16string_view text);
  bool PassesFilter(uint32_t lineLevel) const;
  void AppendToFile(std::u16string_view text);

  platform::FileSystem& files_;
  platform::System& system_;
  SleepFunction sleep_;

  mutable std::mutex mutex_;
  std::u16string path_;
  bool ready_ = false;
  uint32_t level_ = 0;
  std::vector<PendingWrite> pending_;
};

}  // namespace romwright
