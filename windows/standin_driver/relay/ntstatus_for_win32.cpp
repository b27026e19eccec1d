#include "ntstatus_for_win32.h"

#include <array>

namespace standin {
namespace {

// The statuses a real driver would use for the errors the simulated driver chooses.
constexpr std::array<StatusPair, 13> kPairs = {{
    {0, 0x00000000},     // STATUS_SUCCESS
    {1, 0xC0000010},     // ERROR_INVALID_FUNCTION <- STATUS_INVALID_DEVICE_REQUEST
    {2, 0xC0000034},     // ERROR_FILE_NOT_FOUND <- STATUS_OBJECT_NAME_NOT_FOUND
    {5, 0xC0000022},     // ERROR_ACCESS_DENIED <- STATUS_ACCESS_DENIED
    {8, 0xC0000017},     // ERROR_NOT_ENOUGH_MEMORY <- STATUS_NO_MEMORY
    {21, 0xC00000A3},    // ERROR_NOT_READY <- STATUS_DEVICE_NOT_READY
    {31, 0xC0000001},    // ERROR_GEN_FAILURE <- STATUS_UNSUCCESSFUL
    {50, 0xC00000BB},    // ERROR_NOT_SUPPORTED <- STATUS_NOT_SUPPORTED
    {87, 0xC000000D},    // ERROR_INVALID_PARAMETER <- STATUS_INVALID_PARAMETER
    {122, 0xC0000023},   // ERROR_INSUFFICIENT_BUFFER <- STATUS_BUFFER_TOO_SMALL
    {234, 0x80000005},   // ERROR_MORE_DATA <- STATUS_BUFFER_OVERFLOW (a warning: data is copied)
    {1117, 0xC0000185},  // ERROR_IO_DEVICE <- STATUS_IO_DEVICE_ERROR
    {1359, 0xC00000E5},  // ERROR_INTERNAL_ERROR <- STATUS_INTERNAL_ERROR
}};

constexpr uint32_t kWin32ErrorStatus = 0xC0070000;  // FACILITY_NTWIN32 with the error severity

}  // namespace

std::span<const StatusPair> KnownStatusPairs() { return kPairs; }

uint32_t NtStatusForWin32Error(uint32_t error) {
  for (const StatusPair& pair : kPairs) {
    if (pair.win32Error == error) return pair.ntStatus;
  }
  return kWin32ErrorStatus | (error & 0xFFFF);
}

}  // namespace standin
