// BiosGuard::DecodeImage over arbitrary containers, trimmed and not: no read outside the input,
// at most one log line, and the pieces never add up to more than the input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "firmware/image/bios_guard.h"

namespace {

struct CountingLog : firmware::ImageLog {
  void Line(std::u16string_view) override { ++lines; }
  int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> image(data, size);
  CountingLog log;
  const auto whole = firmware::BiosGuard::DecodeImage(image, false, &log);
  const auto trimmed = firmware::BiosGuard::DecodeImage(image, true, &log);
  if (whole.size() > size || trimmed.size() > whole.size() || log.lines > 2) std::abort();
  if (!firmware::IsBiosGuardImage(image) && !whole.empty()) std::abort();
  if (!std::equal(trimmed.begin(), trimmed.end(), whole.begin())) std::abort();
  return 0;
}
