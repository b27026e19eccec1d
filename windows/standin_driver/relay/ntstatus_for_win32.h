// The NTSTATUS a driver completes a request with so that DeviceIoControl in user mode ends with
// a given Win32 error (RtlNtStatusToDosError is the way back). ERROR_MORE_DATA maps to the
// warning STATUS_BUFFER_OVERFLOW, for which the I/O manager still copies the returned bytes; an
// error status copies nothing. Errors without an NTSTATUS of their own travel as
// 0xC0070000 | error, which Windows and Wine both map back to the error.
#pragma once

#include <cstdint>
#include <span>

namespace standin {

struct StatusPair {
  uint32_t win32Error;
  uint32_t ntStatus;
};

// The pairs used besides the 0xC007xxxx rule (exposed for the test that checks them against the
// system's RtlNtStatusToDosError).
std::span<const StatusPair> KnownStatusPairs();

uint32_t NtStatusForWin32Error(uint32_t error);

}  // namespace standin
