// The program's error codes, the string-table ids of their messages and whether they show a box.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace romwright {

// Codes the core itself names; most other codes come from the checks that raise them.
inline constexpr uint32_t kErrorDriverNotOpened = 100;
inline constexpr uint32_t kErrorAlreadyRunning = 101;
inline constexpr uint32_t kErrorCanceledByUser = 102;
inline constexpr uint32_t kErrorWindowsPeRequired = 103;
inline constexpr uint32_t kErrorRomFileNotGiven = 255;
inline constexpr uint32_t kErrorRomFileUnreadable = 256;
inline constexpr uint32_t kErrorInterfaceVersion = 280;
inline constexpr uint32_t kErrorPasswordCanceled = 313;
inline constexpr uint32_t kErrorNotAdministrator = 330;
inline constexpr uint32_t kErrorSettingsFile = 1000;
inline constexpr uint32_t kErrorImageSize = 1001;
inline constexpr uint32_t kErrorImageLoad = 1002;
inline constexpr uint32_t kErrorOwnerWindow = 1003;
inline constexpr uint32_t kErrorBitLockerSuspend = 1013;
inline constexpr uint32_t kErrorUnexpected = 9999;

// Refusals of the checks on what the BIOS reports and on NVRAM, passwords and the hard disk.
inline constexpr uint32_t kErrorComputraceDiffers = 250;
inline constexpr uint32_t kErrorPasswordEncodingDiffers = 285;
inline constexpr uint32_t kErrorNvramIncompatible = 286;
inline constexpr uint32_t kErrorHardDiskLocked = 314;
inline constexpr uint32_t kErrorBiosReportedCrc = 1005;

inline constexpr uint32_t kStringProgramTitle = 103;
inline constexpr uint32_t kStringUnexpectedError = 133;

// One error code as administrators see it: the message it shows and what it means.
struct ErrorCodeRow {
  uint32_t code;
  uint32_t messageId;
  // False for codes that stand for the user's own decision or another running instance.
  bool showsBox;
  // Short English explanation for administrators (Markdown: setting names in backticks).
  std::string_view meaning;
};

// Every code the program raises, in ascending order of code.
std::span<const ErrorCodeRow> ErrorCodeTable();

// The row of `code`, or nullptr for a code the table does not list.
const ErrorCodeRow* FindErrorCode(uint32_t code);

// The string-table id of the message for `code`; codes without their own message use 133.
uint32_t MessageIdForError(uint32_t code);

// Whether reporting `code` shows a message box (when the run is not silent); unlisted codes do.
bool ErrorShowsBox(uint32_t code);

}  // namespace romwright
