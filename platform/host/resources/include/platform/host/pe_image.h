// Resources of a PE image (PE32 or PE32+) held in memory, found the way FindResourceW finds them
// in a file loaded as data: resource directory -> type -> id -> language. Every offset and RVA is
// checked against the image; a damaged image gives an error code, never a read outside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/resources.h"
#include "platform/win32_codes.h"

namespace platform::host {

inline constexpr uint16_t kResourceTypeString = 6;   // RT_STRING
inline constexpr uint16_t kResourceTypeRcData = 10;  // RT_RCDATA

class PeImage {
 public:
  // Checks the DOS and PE headers and reads the section table and the resource data directory.
  // ERROR_BAD_EXE_FORMAT when they are not those of a PE image. `image` must outlive the object.
  Win32Error Parse(std::span<const uint8_t> image);

  // Finds resource `type`/`id` in `language`, or in its first language when none is given.
  // Find fails with ERROR_RESOURCE_DATA_NOT_FOUND (no resources), ERROR_RESOURCE_TYPE_NOT_FOUND,
  // ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_LANG_NOT_FOUND, or ERROR_BAD_EXE_FORMAT (a
  // damaged tree); Load fails when the data lies outside the image; Lock when it is empty.
  Win32Error Find(uint16_t type, uint16_t id, std::optional<uint16_t> language, std::span<const uint8_t>& data,
                  ResourceStep& failedStep) const;

 private:
  // The part of a section that has bytes in the file.
  struct Section {
    uint32_t virtualAddress = 0;
    uint32_t size = 0;
    uint32_t fileOffset = 0;
  };

  Win32Error ParseOptionalHeader(std::span<const uint8_t> header);
  Win32Error ParseSections(size_t tableOffset, uint16_t count);
  // The file bytes from `rva` to the end of the section that holds it; empty when unmapped.
  std::span<const uint8_t> MapFrom(uint32_t rva) const;

  std::span<const uint8_t> image_;
  std::vector<Section> sections_;
  uint32_t resourceRva_ = 0;
  uint32_t resourceSize_ = 0;
};

}  // namespace platform::host
