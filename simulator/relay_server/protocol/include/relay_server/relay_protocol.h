// The relay server's wire protocol over TCP: length-prefixed frames carrying one request or one
// reply each, strictly alternating on a connection. Spoken by the stand-in driver's relay (a
// client's DeviceIoControl) and by the Windows test programs (faults, scripted misc functions and
// the trace of the simulated driver). Portable: built for the host and for Windows.
//
// Frame: uint32 body length (at most kMaxFrameBytes), then the body; all little-endian.
// Request body: uint32 MessageType, then the message's fields.
// Reply body: uint32 result, then the reply's fields. For Control the result is the Win32 error
// the DeviceIoControl ends with (0 for success); for the others it is 0, or
// ERROR_INVALID_PARAMETER for a request the server could not read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace simulator::relay {

inline constexpr uint32_t kFrameHeaderBytes = 4;
inline constexpr uint32_t kMaxFrameBytes = 16u << 20;
// The result of a request the server could not read (ERROR_INVALID_PARAMETER).
inline constexpr uint32_t kResultMalformedRequest = 87;

enum class MessageType : uint32_t {
  Control = 1,          // DeviceIoControl on the driver; reply: error, output bytes
  AddControlFault = 2,  // a fault of the "faults"."controls" kind, added at run time
  AddMiscFault = 3,     // a fault of the "faults"."misc" kind, added at run time
  ScriptMisc = 4,       // answer a misc function with a fixed status and reply data
  ReadTrace = 5,        // reply: the driver's trace
  ClearTrace = 6,
};

// One DeviceIoControl of a client. `openNumber` tells the client's opens of the device apart
// (the simulated driver keeps per-open state, e.g. sequence numbers of plain traffic).
struct ControlRequest {
  uint32_t openNumber = 0;
  uint32_t code = 0;
  uint32_t outputCapacity = 0;
  std::vector<uint8_t> input;
};

struct ControlReply {
  uint32_t error = 0;
  std::vector<uint8_t> output;  // at most the output capacity
};

struct ControlFaultRequest {
  uint32_t code = 0;
  uint32_t error = 0;
  std::optional<uint32_t> replyLength;
  uint32_t count = 1;
  uint32_t after = 0;
};

struct MiscFaultRequest {
  uint16_t function = 0;
  std::optional<uint8_t> status;
  uint32_t error = 0;
  uint32_t count = 1;
  uint32_t after = 0;
};

// The BIOS answers `function` with `status` and `replyData` from packet offset 8 (cut to the
// packet), leaving the rest of the request in place.
struct MiscScript {
  uint16_t function = 0;
  uint8_t status = 0;
  std::vector<uint8_t> replyData;
};

// The simulated driver's trace entry kinds, in its order.
enum class TraceKind : uint32_t { Probe, SessionPhase, Close, Direct, Inner, MiscFunction, Fault };

struct TraceRecord {
  TraceKind kind = TraceKind::Direct;
  uint32_t code = 0;
  uint32_t handle = 0;
  uint32_t innerCode = 0;
  uint32_t phase = 0;
  uint32_t sessionId = 0;
  uint32_t sequence = 0;
  bool sequenceMismatch = false;
  uint16_t function = 0;
  uint8_t status = 0;
  bool scrambled = false;
  uint32_t error = 0;
  std::vector<uint8_t> input;
};

// Frames.
std::vector<uint8_t> Frame(std::span<const uint8_t> body);
// The body length of a frame header; nullopt when it exceeds kMaxFrameBytes.
std::optional<uint32_t> FrameBodyLength(std::span<const uint8_t, kFrameHeaderBytes> header);

// Requests. Each Decode checks the type and that the body holds exactly the message.
std::optional<MessageType> RequestType(std::span<const uint8_t> body);
std::vector<uint8_t> EncodeRequest(const ControlRequest& request);
std::vector<uint8_t> EncodeRequest(const ControlFaultRequest& request);
std::vector<uint8_t> EncodeRequest(const MiscFaultRequest& request);
std::vector<uint8_t> EncodeRequest(const MiscScript& request);
std::vector<uint8_t> EncodeRequest(MessageType bare);  // ReadTrace, ClearTrace
bool DecodeRequest(std::span<const uint8_t> body, ControlRequest& request);
bool DecodeRequest(std::span<const uint8_t> body, ControlFaultRequest& request);
bool DecodeRequest(std::span<const uint8_t> body, MiscFaultRequest& request);
bool DecodeRequest(std::span<const uint8_t> body, MiscScript& request);

// Replies.
std::vector<uint8_t> EncodeReply(const ControlReply& reply);
std::vector<uint8_t> EncodeReply(const std::vector<TraceRecord>& trace);
std::vector<uint8_t> EncodeResult(uint32_t result);
bool DecodeReply(std::span<const uint8_t> body, ControlReply& reply);
bool DecodeReply(std::span<const uint8_t> body, std::vector<TraceRecord>& trace);
std::optional<uint32_t> DecodeResult(std::span<const uint8_t> body);

}  // namespace simulator::relay
