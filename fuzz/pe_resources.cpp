// The host's PE resource reader on any bytes: parsing and every lookup either fail with a code or
// give data that lies inside the image.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/host/pe_image.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  platform::host::PeImage pe;
  if (pe.Parse(image) != platform::kErrorSuccess) return 0;

  const std::optional<uint16_t> languages[] = {std::nullopt, uint16_t{0}, uint16_t{1033}, uint16_t{1041}};
  for (const uint16_t type : {platform::host::kResourceTypeRcData, platform::host::kResourceTypeString}) {
    for (const uint16_t id : {uint16_t{1}, uint16_t{7}, uint16_t{9}, uint16_t{63}, uint16_t{3003}}) {
      for (const std::optional<uint16_t>& language : languages) {
        std::span<const uint8_t> found;
        platform::ResourceStep step = platform::ResourceStep::Find;
        if (pe.Find(type, id, language, found, step) != platform::kErrorSuccess) continue;
        Require(!found.empty() && found.data() >= image.data() &&
                found.size() <= size_t(image.data() + image.size() - found.data()));
        // Touch every byte, so that a span that lies about its extent is caught by the sanitizers.
        volatile uint8_t sum = 0;
        for (const uint8_t b : found) sum = static_cast<uint8_t>(sum + b);
      }
    }
  }
  return 0;
}
