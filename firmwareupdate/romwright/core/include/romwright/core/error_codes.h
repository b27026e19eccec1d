// The program's error codes and the string-table ids of their messages.
#pragma once

#include <cstdint>

namespace romwright {

// Codes the core itself names; the other codes come from the checks that raise them.
inline constexpr uint32_t kErrorAlreadyRunning = 101;
inline constexpr uint32_t kErrorCanceledByUser = 102;
inline constexpr uint32_t kErrorPasswordCanceled = 313;
inline constexpr uint32_t kErrorSettingsFile = 1000;
inline constexpr uint32_t kErrorImageSize = 1001;
inline constexpr uint32_t kErrorImageLoad = 1002;
inline constexpr uint32_t kErrorUnexpected = 9999;

inline constexpr uint32_t kStringProgramTitle = 103;
inline constexpr uint32_t kStringUnexpectedError = 133;

// The string-table id of the message for `code`; codes without their own message use 133.
uint32_t MessageIdForError(uint32_t code);

}  // namespace romwright
