// `fwimage inspect` over arbitrary images: the report is written, or an error given, and nothing
// reads outside the image (the container walk is the inspector's own).
#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "image_inspection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ostringstream out;
  std::string error;
  (void)fwimage::InspectImage(std::span<const uint8_t>(data, size), out, error);
  return 0;
}
