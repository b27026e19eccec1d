// Result codes of the driver channel. Every operation of CMiscCommon returns one of these as an
// unsigned 32-bit value; the BIOS status of a misc function travels separately in the packet.
#pragma once

#include <cstdint>

namespace MiscCommon {

enum tag_MISC_ERROR : uint32_t {
  MISC_SUCCESS = 0,
  MISC_ERROR_DEVICE_IO = 2,           // a driver request failed, its answer was invalid, or a cipher step failed
  MISC_ERROR_INVALID_PARAMETER = 3,   // an argument was missing or out of range
  MISC_ERROR_NO_MEMORY = 5,           // an allocation failed; also a too-small buffer in GetModelNumber
  MISC_ERROR_UNAVAILABLE = 6,         // no driver interface, or the driver failed authentication
  MISC_ERROR_NOT_OPENED = 8,          // the device handle is not open
  MISC_ERROR_MORE_DATA = 9,           // the returned registry data did not fit
  MISC_ERROR_UNSUPPORTED = 10,        // driver too old for the operation, or a registry root other than HKLM
  MISC_ERROR_OPEN_FAILED = 11,        // the device path could not be opened
};

}  // namespace MiscCommon
