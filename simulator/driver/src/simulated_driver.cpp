#include "simulator/driver/simulated_driver.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "base/byte_reader.h"
#include "capsule_cipher.h"
#include "driver_config.h"
#include "fault_table.h"
#include "inner_requests.h"
#include "platform/win32_codes.h"
#include "session_table.h"

namespace simulator::driver {

namespace {
constexpr size_t kCapsuleHeader = 12;     // payload length, capsule size, session id
constexpr size_t kMessageHeader = 20;     // sequence, length, inner code, input length, output length
}  // namespace

struct SimulatedDriver::State {
  std::mutex mutex;
  DriverDescription description;
  MiscTable table;
  MiscDispatcher misc;
  RegistryStore registry;
  FaultTable faults;
  SessionTable sessions;
  std::map<uint32_t, uint32_t> plainSequences;  // expected sequence by handle, without encryption
  std::vector<TraceEntry> trace;
  bool tracing = true;
  uint32_t nextHandle = 1;

  ControlResult Dispatch(uint32_t code, std::span<const uint8_t> input, uint32_t capacity, uint32_t handle);
  ControlResult SessionRequest(std::span<const uint8_t> input, uint32_t capacity, uint32_t handle);
  ControlResult CloseRequest(std::span<const uint8_t> input, uint32_t handle);
  ControlResult CapsuleRequest(std::span<const uint8_t> input, uint32_t capacity, uint32_t handle);
  ControlResult Exchange(const CapsuleCipher& cipher, uint32_t sessionId, std::span<const uint8_t> payload,
                         uint32_t capacity, TraceEntry& entry, uint32_t& expectedSequence, uint32_t handle);
  ControlResult Seal(const CapsuleCipher& cipher, uint32_t sessionId, const ControlResult& inner, uint32_t capacity);
};

SimulatedDriver::SimulatedDriver(std::unique_ptr<State> state) : state_(std::move(state)) {}
SimulatedDriver::~SimulatedDriver() = default;

bool SimulatedDriver::FromProfile(const nlohmann::json& machine, std::unique_ptr<SimulatedDriver>& driver,
                                  std::string& error) {
  DriverConfig config;
  if (!ParseDriverConfig(machine, config, error)) return false;
  auto state = std::make_unique<State>();
  state->description = config.description;
  state->table = std::move(config.miscTable);
  for (RegistrySeed& seed : config.registry) state->registry.Set(seed.path, seed.name, std::move(seed.value));
  for (const ControlFault& fault : config.controlFaults) state->faults.Add(fault);
  for (const MiscFault& fault : config.miscFaults) state->faults.Add(fault);
  for (const DiscoveryFault& fault : config.discoveryFaults) state->faults.Add(fault);
  if (state->description.kind == DriverKind::Capsule) {
    const MiscTable* table = &state->table;
    state->misc.Register(kMiscTableReadFunction,
                         [table](std::span<uint8_t> packet) { AnswerMiscTableRead(*table, packet); });
  }
  driver.reset(new SimulatedDriver(std::move(state)));
  return true;
}

const DriverDescription& SimulatedDriver::description() const { return state_->description; }
MiscDispatcher& SimulatedDriver::misc() { return state_->misc; }

void SimulatedDriver::SetMiscTable(std::span<const uint8_t, 128> header,
                                   std::map<uint16_t, std::vector<uint8_t>> entries) {
  std::lock_guard lock(state_->mutex);
  std::copy(header.begin(), header.end(), state_->table.header.begin());
  state_->table.entries = std::move(entries);
}

RegistryStore& SimulatedDriver::registry() { return state_->registry; }
const std::vector<TraceEntry>& SimulatedDriver::trace() const { return state_->trace; }

void SimulatedDriver::ClearTrace() {
  std::lock_guard lock(state_->mutex);
  state_->trace.clear();
}

void SimulatedDriver::SetTracing(bool on) {
  std::lock_guard lock(state_->mutex);
  state_->tracing = on;
  if (!on) state_->trace.clear();
}

void SimulatedDriver::AddFault(ControlFault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults.Add(fault);
}

void SimulatedDriver::AddFault(MiscFault fault) {
  std::lock_guard lock(state_->mutex);
  fault.function &= 0x7FFF;
  state_->faults.Add(fault);
}

void SimulatedDriver::AddFault(DiscoveryFault fault) {
  std::lock_guard lock(state_->mutex);
  state_->faults.Add(fault);
}

std::vector<uint32_t> SimulatedDriver::sessionIds() const {
  std::lock_guard lock(state_->mutex);
  return state_->sessions.Ids();
}

uint32_t SimulatedDriver::OpenHandle() {
  std::lock_guard lock(state_->mutex);
  return state_->nextHandle++;
}

uint32_t SimulatedDriver::DiscoveryFaultFor(DiscoveryStep step, const base::Guid& interfaceClass) {
  std::lock_guard lock(state_->mutex);
  return state_->faults.NextDiscovery(step, interfaceClass);
}

ControlResult SimulatedDriver::Control(uint32_t code, std::span<const uint8_t> input, uint32_t outputCapacity,
                                       uint32_t handle) {
  std::lock_guard lock(state_->mutex);
  State& state = *state_;
  const std::optional<ControlFault> fault = state.faults.NextControl(code);
  if (fault) {
    TraceEntry entry;
    entry.kind = TraceEntry::Kind::Fault;
    entry.code = code;
    entry.handle = handle;
    entry.error = fault->error;
    state.trace.push_back(entry);
    if (fault->error != 0 && !fault->replyLength) return {fault->error, {}};
  }
  ControlResult result = state.Dispatch(code, input, outputCapacity, handle);
  if (fault) {
    // A malformed reply: the driver's answer cut or zero-padded to the chosen length.
    if (fault->replyLength) result.output.resize(std::min(*fault->replyLength, outputCapacity));
    result.error = fault->error;
  }
  if (!state.tracing) state.trace.clear();
  return result;
}

ControlResult SimulatedDriver::State::Dispatch(uint32_t code, std::span<const uint8_t> input, uint32_t capacity,
                                               uint32_t handle) {
  switch (code) {
    case kIoctlSession:
      return SessionRequest(input, capacity, handle);
    case kIoctlClose:
      return CloseRequest(input, handle);
    case kIoctlCapsule:
      return CapsuleRequest(input, capacity, handle);
    case kIoctlMiscTableHeader: {
      TraceEntry entry;
      entry.kind = TraceEntry::Kind::Direct;
      entry.code = code;
      entry.handle = handle;
      ControlResult result{0, std::vector<uint8_t>(table.header.begin(), table.header.end())};
      FitOutput(result, capacity);
      entry.error = result.error;
      trace.push_back(entry);
      return result;
    }
    default: {
      TraceEntry entry;
      entry.kind = TraceEntry::Kind::Direct;
      entry.code = code;
      entry.handle = handle;
      entry.error = platform::kErrorInvalidFunction;
      trace.push_back(entry);
      return {platform::kErrorInvalidFunction, {}};
    }
  }
}

ControlResult SimulatedDriver::State::SessionRequest(std::span<const uint8_t> input, uint32_t capacity,
                                                     uint32_t handle) {
  TraceEntry entry;
  entry.code = kIoctlSession;
  entry.handle = handle;
  ControlResult result;
  if (input.empty()) {
    entry.kind = TraceEntry::Kind::Probe;
    result.error = description.encryption ? 0 : platform::kErrorNotSupported;
  } else if (!description.encryption) {
    entry.kind = TraceEntry::Kind::SessionPhase;
    result.error = platform::kErrorNotSupported;
  } else {
    entry.kind = TraceEntry::Kind::SessionPhase;
    result = sessions.Phase(description.kind, input, capacity, entry.phase, entry.sessionId);
  }
  entry.error = result.error;
  trace.push_back(entry);
  return result;
}

ControlResult SimulatedDriver::State::CloseRequest(std::span<const uint8_t> input, uint32_t handle) {
  TraceEntry entry;
  entry.kind = TraceEntry::Kind::Close;
  entry.code = kIoctlClose;
  entry.handle = handle;
  const std::optional<uint32_t> id = base::ReadU32At(input, 0);
  entry.sessionId = id.value_or(0);
  entry.error = id && input.size() == 4 && sessions.Close(*id) ? 0 : platform::kErrorInvalidParameter;
  trace.push_back(entry);
  return {entry.error, {}};
}

ControlResult SimulatedDriver::State::CapsuleRequest(std::span<const uint8_t> input, uint32_t capacity,
                                                     uint32_t handle) {
  trace.push_back(TraceEntry{});
  const size_t index = trace.size() - 1;
  TraceEntry entry;
  entry.kind = TraceEntry::Kind::Inner;
  entry.code = kIoctlCapsule;
  entry.handle = handle;

  ControlResult result{platform::kErrorInvalidParameter, {}};
  base::ByteReader reader(input);
  const uint32_t payloadLength = reader.U32();
  const uint32_t capsuleSize = reader.U32();
  entry.sessionId = reader.U32();

  std::unique_ptr<CapsuleCipher> plain;
  const CapsuleCipher* cipher = nullptr;
  uint32_t* expected = nullptr;
  if (description.encryption) {
    if (Session* session = sessions.Established(entry.sessionId)) {
      cipher = session->cipher.get();
      expected = &session->expectedSequence;
    }
  } else if (entry.sessionId == 0) {
    plain = MakePlainCipher(description.kind);
    cipher = plain.get();
    expected = &plainSequences[handle];
  }

  if (!reader.ok()) {
    result.error = platform::kErrorInvalidParameter;
  } else if (cipher == nullptr) {
    result.error = platform::kErrorAccessDenied;
  } else if (capsuleSize == cipher->CapsuleSize(payloadLength) && capsuleSize <= input.size()) {
    std::vector<uint8_t> payload;
    if (cipher->Open(input.subspan(kCapsuleHeader, capsuleSize - 16), payloadLength, payload)) {
      result = Exchange(*cipher, entry.sessionId, payload, capacity, entry, *expected, handle);
    }
  }
  entry.error = result.error;
  trace[index] = std::move(entry);
  return result;
}

// One request message inside an opened capsule, answered with a sealed reply capsule.
ControlResult SimulatedDriver::State::Exchange(const CapsuleCipher& cipher, uint32_t sessionId,
                                               std::span<const uint8_t> payload, uint32_t capacity,
                                               TraceEntry& entry, uint32_t& expectedSequence, uint32_t handle) {
  base::ByteReader reader(payload);
  entry.sequence = reader.U32();
  const uint32_t messageLength = reader.U32();
  entry.innerCode = reader.U32();
  const uint32_t inputLength = reader.U32();
  const uint32_t acceptedOutput = reader.U32();
  std::span<const uint8_t> innerInput = reader.Bytes(inputLength);
  if (!reader.ok() || messageLength != payload.size() || static_cast<uint64_t>(inputLength) + 24 != messageLength) {
    return {platform::kErrorInvalidParameter, {}};
  }
  if (tracing) entry.input.assign(innerInput.begin(), innerInput.end());
  entry.sequenceMismatch = entry.sequence != expectedSequence;

  ControlResult inner;
  const std::optional<ControlFault> fault = faults.NextControl(entry.innerCode);
  if (fault && fault->error != 0 && !fault->replyLength) {
    inner = {fault->error, {}};
  } else {
    InnerContext context{description.kind, misc, registry, table, faults, trace, handle, tracing};
    inner = HandleInner(context, entry.innerCode, innerInput, acceptedOutput);
    if (fault) {
      if (fault->replyLength) inner.output.resize(*fault->replyLength);
      inner.error = fault->error;
    }
  }
  ControlResult outer = inner.error == 0 || inner.error == platform::kErrorMoreData
                            ? Seal(cipher, sessionId, inner, capacity)
                            : ControlResult{inner.error, {}};
  // The program counts an exchange when the call succeeded or returned bytes.
  expectedSequence = outer.error == 0 || !outer.output.empty() ? entry.sequence + 1 : entry.sequence;
  return outer;
}

// The reply capsule; when it does not fit the caller's buffer, as much of the payload as fits
// travels and the call reports ERROR_MORE_DATA, as buffered I/O does.
ControlResult SimulatedDriver::State::Seal(const CapsuleCipher& cipher, uint32_t sessionId, const ControlResult& inner,
                                           uint32_t capacity) {
  if (capacity < cipher.CapsuleSize(0)) return {platform::kErrorInsufficientBuffer, {}};
  uint32_t carried = static_cast<uint32_t>(inner.output.size());
  while (cipher.CapsuleSize(carried) > capacity) --carried;
  const uint32_t size = cipher.CapsuleSize(carried);
  const std::vector<uint8_t> area = cipher.Seal(std::span<const uint8_t>(inner.output).first(carried));
  ControlResult result;
  result.error = carried < inner.output.size() ? platform::kErrorMoreData : inner.error;
  base::ByteWriter writer(result.output);
  writer.U32(carried);
  writer.U32(size);
  writer.U32(sessionId);
  writer.Bytes(area);
  writer.Fill(0, size - writer.size());
  return result;
}

}  // namespace simulator::driver
