// Payloads carried as RT_RCDATA resources of the program file: raw bytes, or a compressed record
// (u32 CRC-32/BZIP2 of the expanded data, u32 expanded size, LZNT1 stream) that is expanded and
// verified on the way out.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/decompressor.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "romwright/core/log.h"

namespace romwright {

inline constexpr uint16_t kPayloadSettingsFile = 3000;
inline constexpr uint16_t kPayloadFirmwareImage = 3003;
inline constexpr uint16_t kPayloadAntiTheftTool = 3004;
inline constexpr uint16_t kPayloadSystemMediaSettings = 3010;
inline constexpr uint16_t kPayloadSystemMediaSignature = 3011;

struct PayloadPorts {
  platform::Resources& resources;
  platform::Decompressor& decompressor;
  platform::FileSystem& files;
  platform::System& system;
  CLog& log;
};

class CPayloads {
 public:
  static constexpr size_t kHeaderSize = 8;

  explicit CPayloads(const PayloadPorts& ports) : ports_(ports) {}

  // Win32 error code, 0 on success. An empty `moduleFile` means the program's own file.
  // `length` is in and out: with an empty `buffer` or a length of 0 it receives the payload's
  // size; otherwise `buffer` (at least `length` bytes) receives the payload, which for a
  // compressed one must expand to exactly `length` bytes.
  uint32_t LoadPayload(const std::u16string& moduleFile, std::span<uint8_t> buffer, uint32_t& length,
                       uint32_t id, bool compressed);

  // Writes the payload to `path`, replacing any file there.
  uint32_t ExtractPayloadToFile(const std::u16string& moduleFile, const std::u16string& path, uint32_t id,
                                bool compressed);

 private:
  uint32_t CopyRaw(std::span<const uint8_t> resource, std::span<uint8_t> buffer, uint32_t& length);
  uint32_t Expand(std::span<const uint8_t> resource, std::span<uint8_t> buffer, uint32_t& length);
  uint32_t LogFailure(uint32_t error, std::u16string_view operation);
  uint32_t WriteFile(const std::u16string& path, std::span<const uint8_t> data);

  PayloadPorts ports_;
};

}  // namespace romwright
