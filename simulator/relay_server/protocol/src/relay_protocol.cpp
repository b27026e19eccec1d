/*
 * Builds and parses the relay protocol's messages. A frame is a U32 body length followed by the
 * body. A request body opens with a U32 MessageType word and then that message's fields. Reply
 * bodies carry no type word, so the caller must know which reply it is waiting for. Optional
 * fields travel as a presence word followed by a value word. A decoder accepts a body only if
 * every read succeeds and it consumes exactly the whole body, so both short bodies and bodies with
 * trailing bytes are refused.
 */
#include "relay_server/relay_protocol.h"

#include "base/byte_reader.h"

namespace simulator::relay {
namespace {

// Every request body starts with this type word; RequestType and Expect read it back at offset 0.
std::vector<uint8_t> Begin(MessageType type) {
  std::vector<uint8_t> body;
  base::ByteWriter(body).U32(static_cast<uint32_t>(type));
  return body;
}

// A byte string goes out as a U32 count followed by the bytes, so ReadBytes can know where the
// string ends without a terminator.
void WriteBytes(base::ByteWriter& writer, std::span<const uint8_t> bytes) {
  writer.U32(static_cast<uint32_t>(bytes.size()));
  writer.Bytes(bytes);
}

// The read is not checked here: each decoder's closing Finished call judges the whole read,
// including a length that points past the body.
std::vector<uint8_t> ReadBytes(base::ByteReader& reader) {
  const uint32_t length = reader.U32();
  const std::span<const uint8_t> bytes = reader.Bytes(length);
  return {bytes.begin(), bytes.end()};
}

// Reads the type word of a request; false for another type.
bool Expect(base::ByteReader& reader, MessageType type) { return reader.U32() == static_cast<uint32_t>(type); }

// This is the single acceptance test for every decoder. Any failed read, or any byte left over
// after the last field, turns the decode into false.
bool Finished(const base::ByteReader& reader) { return reader.ok() && reader.remaining() == 0; }

}  // namespace

// The reserve covers the header plus the body, so the writer appends both without reallocating.
std::vector<uint8_t> Frame(std::span<const uint8_t> body) {
  std::vector<uint8_t> frame;
  frame.reserve(kFrameHeaderBytes + body.size());
  base::ByteWriter writer(frame);
  writer.U32(static_cast<uint32_t>(body.size()));
  writer.Bytes(body);
  return frame;
}

// The length is refused before the caller sizes a buffer from it. ServeConnection resizes its body
// vector to this value, so the cap bounds what one header can make it allocate.
std::optional<uint32_t> FrameBodyLength(std::span<const uint8_t, kFrameHeaderBytes> header) {
  const std::optional<uint32_t> length = base::ReadU32At(header, 0);
  if (!length || *length > kMaxFrameBytes) return std::nullopt;
  return length;
}

// Any word from Control to ClearTrace inclusive is taken as a type. The check rests on those two
// being the enum's lowest and highest request values. A body shorter than one word also yields
// nullopt.
std::optional<MessageType> RequestType(std::span<const uint8_t> body) {
  const std::optional<uint32_t> type = base::ReadU32At(body, 0);
  if (!type || *type < static_cast<uint32_t>(MessageType::Control) ||
      *type > static_cast<uint32_t>(MessageType::ClearTrace)) {
    return std::nullopt;
  }
  return static_cast<MessageType>(*type);
}

std::vector<uint8_t> EncodeRequest(const ControlRequest& request) {
  std::vector<uint8_t> body = Begin(MessageType::Control);
  base::ByteWriter writer(body);
  writer.U32(request.openNumber);
  writer.U32(request.code);
  writer.U32(request.outputCapacity);
  WriteBytes(writer, request.input);
  return body;
}

// A missing replyLength is sent as flag 0 with value 0. A present replyLength of 0 is sent as flag
// 1 with value 0, so the two cases stay distinct.
std::vector<uint8_t> EncodeRequest(const ControlFaultRequest& request) {
  std::vector<uint8_t> body = Begin(MessageType::AddControlFault);
  base::ByteWriter writer(body);
  writer.U32(request.code);
  writer.U32(request.error);
  writer.U32(request.replyLength ? 1 : 0);
  writer.U32(request.replyLength.value_or(0));
  writer.U32(request.count);
  writer.U32(request.after);
  return body;
}

std::vector<uint8_t> EncodeRequest(const MiscFaultRequest& request) {
  std::vector<uint8_t> body = Begin(MessageType::AddMiscFault);
  base::ByteWriter writer(body);
  writer.U32(request.function);
  writer.U32(request.status ? 1 : 0);
  writer.U32(request.status.value_or(0));
  writer.U32(request.error);
  writer.U32(request.count);
  writer.U32(request.after);
  return body;
}

std::vector<uint8_t> EncodeRequest(const MiscScript& request) {
  std::vector<uint8_t> body = Begin(MessageType::ScriptMisc);
  base::ByteWriter writer(body);
  writer.U32(request.function);
  writer.U32(request.status);
  WriteBytes(writer, request.replyData);
  return body;
}

// Gives a body that holds only the type word. The service requires ReadTrace and ClearTrace
// requests to be exactly this.
std::vector<uint8_t> EncodeRequest(MessageType bare) { return Begin(bare); }

bool DecodeRequest(std::span<const uint8_t> body, ControlRequest& request) {
  base::ByteReader reader(body);
  if (!Expect(reader, MessageType::Control)) return false;
  request.openNumber = reader.U32();
  request.code = reader.U32();
  request.outputCapacity = reader.U32();
  request.input = ReadBytes(reader);
  return Finished(reader);
}

bool DecodeRequest(std::span<const uint8_t> body, ControlFaultRequest& request) {
  base::ByteReader reader(body);
  if (!Expect(reader, MessageType::AddControlFault)) return false;
  request.code = reader.U32();
  request.error = reader.U32();
  const uint32_t hasReplyLength = reader.U32();
  const uint32_t replyLength = reader.U32();
  request.replyLength = hasReplyLength != 0 ? std::optional<uint32_t>(replyLength) : std::nullopt;
  request.count = reader.U32();
  request.after = reader.U32();
  return Finished(reader);
}

// The narrow fields are read as full words and range-checked only after all reads. On a false
// result, `request` may already hold truncated values.
bool DecodeRequest(std::span<const uint8_t> body, MiscFaultRequest& request) {
  base::ByteReader reader(body);
  if (!Expect(reader, MessageType::AddMiscFault)) return false;
  const uint32_t function = reader.U32();
  const uint32_t hasStatus = reader.U32();
  const uint32_t status = reader.U32();
  request.function = static_cast<uint16_t>(function);
  request.status = hasStatus != 0 ? std::optional<uint8_t>(static_cast<uint8_t>(status)) : std::nullopt;
  request.error = reader.U32();
  request.count = reader.U32();
  request.after = reader.U32();
  return Finished(reader) && function <= 0xFFFF && status <= 0xFF;
}

bool DecodeRequest(std::span<const uint8_t> body, MiscScript& request) {
  base::ByteReader reader(body);
  if (!Expect(reader, MessageType::ScriptMisc)) return false;
  const uint32_t function = reader.U32();
  const uint32_t status = reader.U32();
  request.function = static_cast<uint16_t>(function);
  request.status = static_cast<uint8_t>(status);
  request.replyData = ReadBytes(reader);
  return Finished(reader) && function <= 0xFFFF && status <= 0xFF;
}

// Holds the driver's error word followed by the output bytes. There is no type word, unlike
// requests.
std::vector<uint8_t> EncodeReply(const ControlReply& reply) {
  std::vector<uint8_t> body;
  base::ByteWriter writer(body);
  writer.U32(reply.error);
  WriteBytes(writer, reply.output);
  return body;
}

// The leading 0 takes the slot that EncodeResult uses for a result. DecodeReply insists on it, so
// a nonzero error result can never pass as a trace. Per record, sequenceMismatch and scrambled
// take one byte each, and function takes two.
std::vector<uint8_t> EncodeReply(const std::vector<TraceRecord>& trace) {
  std::vector<uint8_t> body;
  base::ByteWriter writer(body);
  writer.U32(0);
  writer.U32(static_cast<uint32_t>(trace.size()));
  for (const TraceRecord& record : trace) {
    writer.U32(static_cast<uint32_t>(record.kind));
    writer.U32(record.code);
    writer.U32(record.handle);
    writer.U32(record.innerCode);
    writer.U32(record.phase);
    writer.U32(record.sessionId);
    writer.U32(record.sequence);
    writer.U8(record.sequenceMismatch ? 1 : 0);
    writer.U16(record.function);
    writer.U8(record.status);
    writer.U8(record.scrambled ? 1 : 0);
    writer.U32(record.error);
    WriteBytes(writer, record.input);
  }
  return body;
}

std::vector<uint8_t> EncodeResult(uint32_t result) {
  std::vector<uint8_t> body;
  base::ByteWriter(body).U32(result);
  return body;
}

bool DecodeReply(std::span<const uint8_t> body, ControlReply& reply) {
  base::ByteReader reader(body);
  reply.error = reader.U32();
  reply.output = ReadBytes(reader);
  return Finished(reader);
}

// `trace` is cleared before reading, so on success it holds only this reply's records. On false it
// may hold some of them.
bool DecodeReply(std::span<const uint8_t> body, std::vector<TraceRecord>& trace) {
  base::ByteReader reader(body);
  if (reader.U32() != 0) return false;
  const uint32_t count = reader.U32();
  trace.clear();
  // The loop stops at the first failed read, so a huge count in a short body cannot run on.
  // Finished then refuses the result.
  for (uint32_t i = 0; i < count && reader.ok(); ++i) {
    TraceRecord record;
    const uint32_t kind = reader.U32();
    // This rejects kinds above Fault, relying on Fault being the highest TraceKind.
    if (kind > static_cast<uint32_t>(TraceKind::Fault)) return false;
    record.kind = static_cast<TraceKind>(kind);
    record.code = reader.U32();
    record.handle = reader.U32();
    record.innerCode = reader.U32();
    record.phase = reader.U32();
    record.sessionId = reader.U32();
    record.sequence = reader.U32();
    record.sequenceMismatch = reader.U8() != 0;
    record.function = reader.U16();
    record.status = reader.U8();
    record.scrambled = reader.U8() != 0;
    record.error = reader.U32();
    record.input = ReadBytes(reader);
    trace.push_back(std::move(record));
  }
  return Finished(reader);
}

// A result body must be exactly one word; any other size yields nullopt.
std::optional<uint32_t> DecodeResult(std::span<const uint8_t> body) {
  if (body.size() != 4) return std::nullopt;
  return base::ReadU32At(body, 0);
}

}  // namespace simulator::relay
