// What a firmware image is, as the BIOS's upload flags distinguish it.
#pragma once

#include <cstdint>

namespace firmware {

enum class CapsuleType : uint32_t {
  Unknown = 0,
  Bios = 1,
  LpcEc = 2,
  BiosWithMe = 3,
  Battery = 4,
  BaseEc = 5,
  EspiEc = 6,
  UsbPd0 = 7,
  UsbPd1 = 8,
};

}  // namespace firmware
