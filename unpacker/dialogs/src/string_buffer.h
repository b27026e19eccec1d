// Strings loaded as the unpacker loads them: into fixed buffers, so a longer text is cut to
// the buffer less its terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/resources.h"

namespace unpacker {

inline constexpr size_t kMessageBufferUnits = 200;
inline constexpr size_t kLongMessageBufferUnits = 256;  // messages 13 and 15
inline constexpr size_t kLanguageLetterBufferUnits = 260;

inline std::u16string LoadIntoBuffer(platform::Resources& resources, uint32_t id, size_t bufferUnits) {
  std::u16string text = resources.LoadString(id);
  if (text.size() >= bufferUnits) text.resize(bufferUnits - 1);
  return text;
}

}  // namespace unpacker
