// The user-mode half of the stand-in firmware-service driver: takes each client request the
// driver holds (STANDIN_IOCTL_RELAY_WAIT), forwards it to the relay server over TCP and hands the
// server's answer back (STANDIN_IOCTL_RELAY_COMPLETE) with the Win32 error turned into the
// NTSTATUS that gives the client the same error.
//
//   standin_relay.exe --port <n> [--verbose]
//
// Prints "standin_relay: attached" once the driver forwards requests to it; runs until the
// server or the driver goes away (then ends with 1) — the harness stops it with the Wine server.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "ntstatus_for_win32.h"
#include "relay_connection.h"
#include "relay_server/relay_protocol.h"
#include "standin/relay_link.h"

namespace {

// A port of 0 means --port was not given.
struct Options {
  uint16_t port = 0;
  bool verbose = false;
};

// The port must be decimal in 1..65535 with nothing after it: "--port 0", "--port 65536" and
// "--port 80x" all fail, and so does a trailing "--port" with no value, which falls through to the
// final else. Without --port the result is false.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--verbose") {
      options.verbose = true;
    } else if (option == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long port = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || port == 0 || port > 0xFFFF) return false;
      options.port = static_cast<uint16_t>(port);
    } else {
      return false;
    }
  }
  return options.port != 0;
}

// The driver's id for the request, which the reply record must carry back so that the driver can
// find the waiting client.
struct PendingRequest {
  uint32_t id = 0;
  simulator::relay::ControlRequest control;
};

// Reads the request header laid out in relay_link.h. The record must end exactly after the n input
// bytes: with n = 4 it must be 24 bytes. A short record fails the reader's ok() check, and
// trailing bytes fail the remaining() check.
bool ReadRequestRecord(std::span<const uint8_t> record, PendingRequest& request) {
  base::ByteReader reader(record);
  request.id = reader.U32();
  request.control.openNumber = reader.U32();
  request.control.code = reader.U32();
  const uint32_t inputLength = reader.U32();
  request.control.outputCapacity = reader.U32();
  const std::span<const uint8_t> input = reader.Bytes(inputLength);
  request.control.input.assign(input.begin(), input.end());
  return reader.ok() && reader.remaining() == 0;
}

// Output is cut to the client's capacity, keeping the rule that m never exceeds it. For example,
// 100 server bytes with capacity 64 give a 76-byte record (12-byte header plus 64).
std::vector<uint8_t> ReplyRecord(uint32_t id, const simulator::relay::ControlReply& reply, uint32_t capacity) {
  const size_t length = std::min<size_t>(reply.output.size(), capacity);
  std::vector<uint8_t> record;
  base::ByteWriter writer(record);
  writer.U32(id);
  writer.U32(standin::NtStatusForWin32Error(reply.error));
  writer.U32(static_cast<uint32_t>(length));
  writer.Bytes(std::span<const uint8_t>(reply.output).first(length));
  return record;
}

// Handles one request at a time: wait, forward, complete, then wait again. The buffer is sized to
// STANDIN_RELAY_BUFFER_BYTES, the largest record the driver hands over. The loop never returns 0;
// every exit is a failure that returns 1.
int Relay(HANDLE device, standin::RelayConnection& server, bool verbose) {
  std::vector<uint8_t> buffer(STANDIN_RELAY_BUFFER_BYTES);
  for (;;) {
    DWORD bytes = 0;
    if (!DeviceIoControl(device, STANDIN_IOCTL_RELAY_WAIT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &bytes, nullptr)) {
      std::fprintf(stderr, "standin_relay: waiting for a request failed (error %lu)\n", GetLastError());
      return 1;
    }
    PendingRequest request;
    // Only the bytes the driver wrote are parsed, not the whole buffer.
    if (!ReadRequestRecord(std::span<const uint8_t>(buffer).first(bytes), request)) {
      std::fprintf(stderr, "standin_relay: the driver handed over a malformed request record\n");
      return 1;
    }
    std::vector<uint8_t> answer;
    simulator::relay::ControlReply reply;
    if (!server.Exchange(simulator::relay::EncodeRequest(request.control), answer) ||
        !simulator::relay::DecodeReply(answer, reply)) {
      std::fprintf(stderr, "standin_relay: the relay server did not answer\n");
      return 1;
    }
    if (verbose) {
      std::fprintf(stderr, "standin_relay: open %u code 0x%06X in %zu out %zu/%u error %u\n",
                   request.control.openNumber, request.control.code, request.control.input.size(),
                   reply.output.size(), request.control.outputCapacity, reply.error);
    }
    std::vector<uint8_t> record = ReplyRecord(request.id, reply, request.control.outputCapacity);
    // ERROR_NOT_FOUND means the id is no longer pending, so the loop goes on instead of ending.
    if (!DeviceIoControl(device, STANDIN_IOCTL_RELAY_COMPLETE, record.data(), static_cast<DWORD>(record.size()),
                         nullptr, 0, &bytes, nullptr) &&
        GetLastError() != ERROR_NOT_FOUND) {  // the client gave up meanwhile
      std::fprintf(stderr, "standin_relay: completing a request failed (error %lu)\n", GetLastError());
      return 1;
    }
  }
}

}  // namespace

// The server connection comes before the device open. Then the CHECK request must succeed before
// "attached" is printed, because on Wine a successful open does not yet prove that the driver
// forwards to this handle.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: standin_relay --port <n> [--verbose]\n");
    return 2;
  }
  standin::RelayConnection server;
  std::string error;
  if (!server.Connect(options.port, error)) {
    std::fprintf(stderr, "standin_relay: %s\n", error.c_str());
    return 1;
  }
  const HANDLE device = CreateFileW(STANDIN_RELAY_USER_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "standin_relay: cannot open the stand-in driver (error %lu)\n", GetLastError());
    return 1;
  }
  DWORD bytes = 0;
  if (!DeviceIoControl(device, STANDIN_IOCTL_RELAY_CHECK, nullptr, 0, nullptr, 0, &bytes, nullptr)) {
    std::fprintf(stderr, "standin_relay: the stand-in driver does not forward to this relay (error %lu)\n",
                 GetLastError());
    CloseHandle(device);
    return 1;
  }
  std::printf("standin_relay: attached\n");
  // stdout is usually buffered when piped, and flushing lets a reader see "attached" right away.
  std::fflush(stdout);
  const int result = Relay(device, server, options.verbose);
  CloseHandle(device);
  return result;
}
