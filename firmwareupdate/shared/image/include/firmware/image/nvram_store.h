// The NVRAM variable store of a firmware image: the body of the firmware file
// {CEF5B9A3-476D-497F-9FDC-E98143E0422C}. The last 16 bytes of a store are GUID slot 0; slot i
// lies 16 x i bytes before it.
// Record at R (little-endian):
//   [0] "NVAR"; [4] uint16 size (11..0xFFFE, inside the store); [6] 24-bit offset of the next
//   version relative to R (0xFFFFFF: none; else >= size and inside the store); [9] attributes
//   (0xFF: free space); then, unless data only: [10] GUID slot index, or the GUID itself (16 bytes)
//   with attribute 0x04; the NUL-terminated name (ASCII with 0x02, else UTF-16); then the data.
//   Attribute 0x10: an extended header ends the record; its size n is the uint16 in the record's
//   last two bytes, its first byte holds flags (bit 0: checksum present).
// Attributes: 0x80 valid, 0x40 and 0x20 access bits, 0x10 extended header, 0x08 data only
// (10-byte header, then data), 0x04 GUID in record, 0x02 ASCII name, 0x01 runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/image/bios_image.h"
#include "firmware/image/guid.h"
#include "firmware/image/image_log.h"

namespace firmware {

inline constexpr uint32_t kEfiVariableNonVolatile = 0x1;
inline constexpr uint32_t kEfiVariableBootServiceAccess = 0x2;
inline constexpr uint32_t kEfiVariableRuntimeAccess = 0x4;

struct NvramVariable {
  std::u16string name;
  base::Guid vendor{};
  std::span<const uint8_t> data;  // current data (of the last version), inside the store
  size_t dataSize = 0;            // == data.size()
  uint32_t attributes = 0;        // UEFI attributes: NV|BS (3), |RT (7), |0x08, |ext bits 0x30
  size_t recordOffset = 0;        // the variable's first record, from the store start
  uint8_t recordAttributes = 0;   // attribute byte of the first record
};

// A view of a store's bytes; the bytes must outlive it.
class NvramStore {
 public:
  explicit NvramStore(std::span<const uint8_t> store);

  // False when the store's first record is not sound.
  bool IsOpen() const { return first_.has_value(); }

  // The variable `name` of `vendor` with its current data. nullopt when missing, or when its
  // chain of versions leads to an unsound record.
  std::optional<NvramVariable> Find(std::u16string_view name, const base::Guid& vendor) const;

  // Every variable whose current data can be read, in store order.
  std::vector<NvramVariable> List() const;

 private:
  std::span<const uint8_t> store_;
  std::optional<size_t> first_;
};

// The body of the NVRAM store file inside ROM bytes, or nullopt.
std::optional<std::span<const uint8_t>> FindNvramStore(std::span<const uint8_t> rom);

struct SetupVariableSizes {
  uint32_t setup = 0;        // data size of "Setup"
  uint32_t amiTseSetup = 0;  // data size of "AMITSESetup"
};

// Store file -> "StdDefaults" (its data is an inner store) -> "Setup" and "AMITSESetup", each with
// UEFI attributes exactly 7. nullopt when any step is missing.
std::optional<SetupVariableSizes> LookUpSetupVariableSizes(const ParsedBiosImage& image);
// Decodes the image first (BIOS Guard, trimmed); a plain image is searched as it is.
std::optional<SetupVariableSizes> LookUpSetupVariableSizes(std::span<const uint8_t> image, ImageLog* log);

}  // namespace firmware
