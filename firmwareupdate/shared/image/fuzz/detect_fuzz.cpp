// DetectCapsuleType over arbitrary images: no read outside the input, and a battery mask only
// with a battery image.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "firmware/image/capsule_detection.h"

namespace {

struct CountingLog : firmware::ImageLog {
  void Line(std::u16string_view) override { ++lines; }
  int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t mask = 0xFFFFFFFF;
  CountingLog log;
  const auto type = firmware::DetectCapsuleType(std::span<const uint8_t>(data, size), mask, &log);
  if (static_cast<uint32_t>(type) > 8 || mask > 3) std::abort();
  if ((mask != 0) != (type == firmware::CapsuleType::Battery)) std::abort();
  return 0;
}
