/*
 * Formats as "0x" followed by uppercase hexadecimal digits; for example 4096 gives "0x1000".
 */
#include "build_failure.h"

#include <cstdio>

namespace fwimage::detail {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace fwimage::detail
