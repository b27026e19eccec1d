/*
 * Turns relay protocol requests into calls on the shared simulated driver. Answer reads the type
 * word, hands the body to a per-type handler that decodes it fully, and encodes either the reply
 * or a result word. Every unreadable request gets kResultMalformedRequest. Clients name their
 * opens with numbers that HandleFor maps to driver handles, and scripted misc functions become
 * handlers registered with the driver's misc dispatcher.
 */
#include "relay_service.h"

#include <algorithm>

#include "relay_server/relay_protocol.h"

namespace simulator::relay {
namespace {

// A scripted reply's data is placed from this byte of the misc packet on; byte 0 holds the status.
constexpr size_t kMiscDataOffset = 8;

// The kind is converted by casting its value. The static_asserts below pin only Probe and Fault to
// the same numbers in both enums.
TraceRecord ToRecord(const driver::TraceEntry& entry) {
  TraceRecord record;
  record.kind = static_cast<TraceKind>(entry.kind);
  record.code = entry.code;
  record.handle = entry.handle;
  record.innerCode = entry.innerCode;
  record.phase = entry.phase;
  record.sessionId = entry.sessionId;
  record.sequence = entry.sequence;
  record.sequenceMismatch = entry.sequenceMismatch;
  record.function = entry.function;
  record.status = entry.status;
  record.scrambled = entry.scrambled;
  record.error = entry.error;
  record.input = entry.input;
  return record;
}

static_assert(static_cast<uint32_t>(driver::TraceEntry::Kind::Probe) == static_cast<uint32_t>(TraceKind::Probe));
static_assert(static_cast<uint32_t>(driver::TraceEntry::Kind::Fault) == static_cast<uint32_t>(TraceKind::Fault));

}  // namespace

std::vector<uint8_t> RelayService::Answer(std::span<const uint8_t> request) {
  // One lock covers every connection's request, including the driver calls and any misc handler
  // they run, so driver state and `handles_` are never touched concurrently.
  std::lock_guard lock(mutex_);
  const std::optional<MessageType> type = RequestType(request);
  if (!type) return EncodeResult(kResultMalformedRequest);
  switch (*type) {
    case MessageType::Control:
      return Control(request);
    case MessageType::AddControlFault:
      return AddControlFault(request);
    case MessageType::AddMiscFault:
      return AddMiscFault(request);
    case MessageType::ScriptMisc:
      return ScriptMisc(request);
    case MessageType::ReadTrace:
      // These two requests carry no fields, so a body longer than the bare type word is refused.
      return request.size() == 4 ? ReadTrace() : EncodeResult(kResultMalformedRequest);
    case MessageType::ClearTrace:
      if (request.size() != 4) return EncodeResult(kResultMalformedRequest);
      driver_.ClearTrace();
      return EncodeResult(0);
  }
  // Reached only by a type the switch does not name.
  return EncodeResult(kResultMalformedRequest);
}

std::vector<uint8_t> RelayService::Control(std::span<const uint8_t> request) {
  ControlRequest control;
  if (!DecodeRequest(request, control)) return EncodeResult(kResultMalformedRequest);
  driver::ControlResult result =
      driver_.Control(control.code, control.input, control.outputCapacity, HandleFor(control.openNumber));
  // The driver's output is cut down to what the client will accept. For example, with capacity 16
  // and a 128-byte answer, 16 bytes go back. Shorter output is left as it is.
  if (result.output.size() > control.outputCapacity) result.output.resize(control.outputCapacity);
  return EncodeReply(ControlReply{result.error, std::move(result.output)});
}

std::vector<uint8_t> RelayService::AddControlFault(std::span<const uint8_t> request) {
  ControlFaultRequest fault;
  if (!DecodeRequest(request, fault)) return EncodeResult(kResultMalformedRequest);
  driver_.AddFault(driver::ControlFault{fault.code, fault.error, fault.replyLength, fault.count, fault.after});
  return EncodeResult(0);
}

std::vector<uint8_t> RelayService::AddMiscFault(std::span<const uint8_t> request) {
  MiscFaultRequest fault;
  if (!DecodeRequest(request, fault)) return EncodeResult(kResultMalformedRequest);
  driver_.AddFault(driver::MiscFault{fault.function, fault.status, fault.error, fault.count, fault.after});
  return EncodeResult(0);
}

std::vector<uint8_t> RelayService::ScriptMisc(std::span<const uint8_t> request) {
  MiscScript script;
  if (!DecodeRequest(request, script)) return EncodeResult(kResultMalformedRequest);
  // Only the low 15 bits pick the handler, so 0x82E3 and 0x02E3 register under the same function
  // number.
  const uint16_t function = static_cast<uint16_t>(script.function & 0x7FFF);
  // The lambda keeps its own copies of status and data, so it outlives this request. Data is
  // copied only as far as the packet has room past byte 8. For example, a 16-byte packet with 10
  // data bytes takes only 8 of them.
  driver_.misc().Register(function, [status = script.status, data = script.replyData](std::span<uint8_t> packet) {
    packet[0] = status;
    if (packet.size() <= kMiscDataOffset) return;
    const size_t count = std::min(data.size(), packet.size() - kMiscDataOffset);
    std::copy_n(data.begin(), count, packet.begin() + kMiscDataOffset);
  });
  return EncodeResult(0);
}

std::vector<uint8_t> RelayService::ReadTrace() const {
  std::vector<TraceRecord> records;
  for (const driver::TraceEntry& entry : driver_.trace()) records.push_back(ToRecord(entry));
  return EncodeReply(records);
}

// Each distinct open number gets one driver handle, opened on its first Control call and reused
// afterwards. Entries are never erased here.
uint32_t RelayService::HandleFor(uint32_t openNumber) {
  const auto found = handles_.find(openNumber);
  if (found != handles_.end()) return found->second;
  const uint32_t handle = driver_.OpenHandle();
  handles_.emplace(openNumber, handle);
  return handle;
}

}  // namespace simulator::relay
