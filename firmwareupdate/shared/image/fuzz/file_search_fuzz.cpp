// FindFirmwareFile over arbitrary volumes. Input: [0] uint32 start, [4] uint32 length,
// [8] 16-byte GUID looked for, then the data searched.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/byte_reader.h"
#include "firmware/image/firmware_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  base::ByteReader reader(input);
  const size_t start = reader.U32();
  const size_t length = reader.U32();
  const auto guid = reader.Bytes(16);
  // Inputs shorter than the 24-byte prefix are dropped before any search.
  if (!reader.ok()) return 0;
  base::Guid file;
  std::copy(guid.begin(), guid.end(), file.begin());
  const auto searched = input.subspan(reader.offset());
  // The raw start may lie past the data; the folded one lands in 0..searched.size(), e.g. start
  // 100 over 40 bytes gives 18.
  for (const size_t from : {start, start % (searched.size() + 1)}) {
    const auto found = firmware::FindFirmwareFile(searched, from, length, file);
    // Subtracting instead of adding keeps the bounds test from wrapping.
    if (found && (found->dataOffset > searched.size() || found->dataSize > searched.size() - found->dataOffset ||
                  found->dataOffset < from)) {
      std::abort();
    }
  }
  return 0;
}
