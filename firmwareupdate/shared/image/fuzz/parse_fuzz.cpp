// ParseBiosImage and every misc table lookup over arbitrary images: no read outside the input
// (or the decoded container), and each entry found lies inside the ROM bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/byte_reader.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/misc_table.h"

namespace {

bool Inside(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = firmware::ParseBiosImage(std::span<const uint8_t>(data, size), nullptr);
  (void)firmware::CapsuleInterfaceVersion(parsed);
  (void)firmware::ImageSver(parsed);
  (void)firmware::NvramHash(parsed);
  (void)firmware::SupportsSiev2(parsed);
  (void)firmware::IsUpdatableBios(parsed);
  (void)firmware::ExtendedAttribute(parsed);
  for (const auto& entry : firmware::ReadMiscDirectory(parsed)) {
    if (entry.offset && *entry.offset >= parsed.rom.size()) std::abort();
    const uint16_t length = entry.offset ? base::ReadU16At(parsed.rom, *entry.offset).value_or(0) : 32;
    if (const auto bytes = firmware::FindMiscEntry(parsed, entry.id, length)) {
      if (!Inside(*bytes, parsed.rom)) std::abort();
    }
  }
  return 0;
}
