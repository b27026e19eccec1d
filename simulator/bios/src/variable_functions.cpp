// The UEFI variable store: MF011A reads a variable of the BIOS's state.
#include <algorithm>
#include <optional>
#include <string>

#include "bios_state.h"

namespace simulator::bios {
namespace {

// Request and reply, for a name of L characters: [8] the name in UTF-16 with its terminator; at
// g = 8 + 2L + 2 the vendor GUID, [g + 16] uint32 attributes, [g + 20] uint16 data size (the
// request's buffer size, the reply's variable size), [g + 22] the data.
constexpr size_t kNameOffset = kPacketHeader;
constexpr size_t kGuidBytes = 16;
constexpr size_t kAttributesField = 16;
constexpr size_t kSizeField = 20;
constexpr size_t kDataField = 22;

struct VariableRequest {
  std::u16string name;
  std::array<uint8_t, 16> vendor{};
  uint16_t bufferSize = 0;
  size_t guidOffset = 0;
};

std::optional<VariableRequest> ReadRequest(const MiscPacket& packet) {
  VariableRequest request;
  size_t offset = kNameOffset;
  for (;; offset += 2) {
    if (packet.Bytes(offset, 2).empty()) return std::nullopt;  // no terminator inside the request
    const uint16_t unit = packet.U16(offset);
    if (unit == 0) break;
    request.name.push_back(static_cast<char16_t>(unit));
  }
  request.guidOffset = offset + 2;
  const std::span<const uint8_t> fields = packet.Bytes(request.guidOffset, kDataField);
  if (fields.empty()) return std::nullopt;
  std::copy_n(fields.begin(), kGuidBytes, request.vendor.begin());
  request.bufferSize = packet.U16(request.guidOffset + kSizeField);
  return request;
}

const UefiVariable* FindVariable(const std::vector<UefiVariable>& variables, const VariableRequest& request) {
  const auto found = std::ranges::find_if(variables, [&](const UefiVariable& variable) {
    return variable.name == request.name && variable.vendor == request.vendor;
  });
  return found != variables.end() ? &*found : nullptr;
}

// A buffer smaller than the data is answered with the size and attributes only.
void GetVariable(SimulatedBios::State& state, MiscPacket& packet) {
  const std::optional<VariableRequest> request = ReadRequest(packet);
  if (!request || packet.replyLength() < request->guidOffset + kDataField) return packet.SetStatus(kStatusBadRequest);
  const UefiVariable* variable = FindVariable(state.config.variables, *request);
  if (variable == nullptr) return packet.SetStatus(kStatusVariableNotFound);
  const size_t g = request->guidOffset;
  const size_t size = variable->data.size();
  const bool fits = size <= request->bufferSize;
  if (fits && packet.replyLength() < g + kDataField + size) return packet.SetStatus(kStatusBadRequest);
  packet.Put32(g + kAttributesField, variable->attributes);
  packet.Put16(g + kSizeField, static_cast<uint16_t>(size));
  if (!fits) return packet.SetStatus(kStatusBufferTooSmall);
  packet.PutBytes(g + kDataField, variable->data);
  packet.SetStatus(0);
}

}  // namespace

void RegisterVariableFunctions(const RegisterFunction& add) { add(kMF011A, GetVariable); }

}  // namespace simulator::bios
