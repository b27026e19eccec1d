// The record layout of a BIOS Guard container, for display: the readers only hand out the joined
// ROM, so the inspector walks the records itself (bounds-checked; a walk that leaves the file
// stops with `complete` false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fwimage {

struct ContainerRecord {
  size_t offset;
  uint32_t scriptLength;
  uint32_t dataLength;
};

struct ContainerLayout {
  uint32_t headerLength = 0;
  bool spsb = false;  // "/SPSB" in the header text: the first record's data is not ROM
  std::vector<ContainerRecord> records;
  std::optional<size_t> endRecord;  // offset of the 0xFFFFFFFF record
  size_t bytesAfterRecords = 0;     // from the end record to the file end
  bool complete = true;
};

// nullopt when the image is no BIOS Guard container.
std::optional<ContainerLayout> ReadContainerLayout(std::span<const uint8_t> image);

}  // namespace fwimage
