#include "inner_requests.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "keystream.h"
#include "platform/win32_codes.h"

namespace simulator::driver {
namespace {

constexpr size_t kTransferHeader = 12;  // kind 2: seed, request length, reply length

// Hands one plain request packet to the BIOS and gives back reply-length bytes.
ControlResult RunMiscPacket(InnerContext& context, std::span<const uint8_t> request, uint32_t replyLength,
                            bool scrambled) {
  if (request.size() < kMiscHeaderSize || replyLength < kMiscHeaderSize) {
    return {platform::kErrorInvalidParameter, {}};
  }
  TraceEntry entry;
  entry.kind = TraceEntry::Kind::MiscFunction;
  entry.handle = context.handle;
  entry.function = MiscDispatcher::FunctionOf(request);
  entry.scrambled = scrambled;
  if (context.tracing) entry.input.assign(request.begin(), request.end());

  const std::optional<MiscFault> fault = context.faults.NextMisc(entry.function);
  if (fault && fault->error != 0) {
    entry.error = fault->error;
    context.trace.push_back(std::move(entry));
    return {fault->error, {}};
  }
  std::vector<uint8_t> packet(std::max<size_t>(request.size(), replyLength));
  std::copy(request.begin(), request.end(), packet.begin());
  if (fault && fault->status) {
    packet[0] = *fault->status;
  } else {
    context.misc.Dispatch(packet);
  }
  entry.status = packet[0];
  context.trace.push_back(std::move(entry));
  packet.resize(replyLength);
  return {0, std::move(packet)};
}

// Kind 1: the packet itself, its header giving both lengths.
ControlResult MiscCallKind1(InnerContext& context, std::span<const uint8_t> input) {
  const uint16_t requestLength = base::ReadU16At(input, 2).value_or(0);
  const uint16_t replyLength = base::ReadU16At(input, 4).value_or(0);
  if (requestLength > input.size()) return {platform::kErrorInvalidParameter, {}};
  return RunMiscPacket(context, input.first(requestLength), replyLength, false);
}

// Kind 2: seed, request length, reply length, the (scrambled) request, 4 zero bytes.
ControlResult MiscCallKind2(InnerContext& context, std::span<const uint8_t> input, bool scrambled) {
  base::ByteReader reader(input);
  const uint32_t seed = reader.U32();
  const uint32_t requestLength = reader.U32();
  const uint32_t replyLength = reader.U32();
  if (!reader.ok() || static_cast<uint64_t>(requestLength) + 16 != input.size() || (!scrambled && seed != 0)) {
    return {platform::kErrorInvalidParameter, {}};
  }
  std::vector<uint8_t> request(input.begin() + kTransferHeader, input.begin() + kTransferHeader + requestLength);
  Keystream keystream(seed);
  if (scrambled) keystream.Apply(request);
  ControlResult result = RunMiscPacket(context, request, replyLength, scrambled);
  if (scrambled && result.error == 0) keystream.Apply(result.output);
  return result;
}

ControlResult ReadMiscTableEntry(const MiscTable& table, std::span<const uint8_t> input) {
  const std::optional<uint16_t> id = base::ReadU16At(input, 0);
  if (!id || input.size() != 2) return {platform::kErrorInvalidParameter, {}};
  const auto entry = table.entries.find(*id);
  if (entry == table.entries.end()) return {platform::kErrorFileNotFound, {}};
  return {0, entry->second};
}

}  // namespace

void FitOutput(ControlResult& result, uint32_t capacity) {
  if (result.error != 0 && result.error != platform::kErrorMoreData) {
    result.output.clear();
    return;
  }
  if (result.output.size() > capacity) {
    result.output.resize(capacity);
    result.error = platform::kErrorMoreData;
  }
}

ControlResult HandleInner(InnerContext& context, uint32_t code, std::span<const uint8_t> input,
                          uint32_t acceptedOutput) {
  const bool kind2 = context.kind == DriverKind::Capsule;
  ControlResult result{platform::kErrorInvalidFunction, {}};
  switch (code) {
    case kIoctlMiscFunction:
      result = kind2 ? MiscCallKind2(context, input, true) : MiscCallKind1(context, input);
      break;
    case kIoctlMiscFunctionPlain:
      if (kind2) result = MiscCallKind2(context, input, false);
      break;
    case kIoctlRegistryWrite:
      result = WriteRegistryRecord(context.registry, input);
      break;
    case kIoctlRegistryQuery:
      result = QueryRegistryRecord(context.registry, input);
      break;
    case kIoctlMiscTableEntry:
      if (!kind2) result = ReadMiscTableEntry(context.table, input);
      break;
    default:
      break;
  }
  FitOutput(result, acceptedOutput);
  return result;
}

}  // namespace simulator::driver
