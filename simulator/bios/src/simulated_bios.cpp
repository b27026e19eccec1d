/*
 * Builds a simulated BIOS from a machine profile and the firmware state saved in the sandbox, and
 * serves misc functions from one shared State guarded by its mutex. FromProfile parses the
 * profile, merges the saved "bios" member over it, and reloads any pending update. Register wraps
 * each handler so that the profile's status override is applied last. A power cycle consumes the
 * pending update, applies it and saves the new firmware state, then hands the resulting misc table
 * to the attached driver after the lock is released.
 */
#include "simulator/bios/simulated_bios.h"

#include <nlohmann/json.hpp>

#include "bios_state.h"
#include "firmware_state_file.h"
#include "firmware_update.h"
#include "pending_update_file.h"

namespace simulator::bios {

// A status listed in the profile for this function wins over own, whether own is zero or a
// refusal.
uint8_t SimulatedBios::State::Answer(uint16_t function, uint8_t own) const {
  const auto status = config.statuses.find(function);
  return status != config.statuses.end() ? status->second : own;
}

SimulatedBios::SimulatedBios(std::shared_ptr<State> state) : state_(std::move(state)) {}
SimulatedBios::~SimulatedBios() = default;

std::filesystem::path SimulatedBios::StateFile(const std::filesystem::path& sandbox) {
  return sandbox / ".firmware" / "state.json";
}

bool SimulatedBios::FromProfile(const nlohmann::json& machine, const std::filesystem::path& sandbox,
                                std::unique_ptr<SimulatedBios>& bios, std::string& error) {
  auto state = std::make_shared<State>();
  state->sandbox = sandbox;
  // The profile alone first, so that its errors name its own members.
  if (!ParseBiosConfig(machine, state->config, error)) return false;
  FirmwareState saved;
  if (!LoadFirmwareState(StateFile(sandbox), saved, error)) return false;
  // The saved member is applied as a JSON merge patch over the profile's "bios": saved members
  // replace the profile's, and null ones remove them. A parse error then names the state file.
  if (!saved.bios.empty()) {
    // A non-object machine becomes an empty object so that "bios" can be indexed.
    nlohmann::json merged = machine.is_object() ? machine : nlohmann::json::object();
    merged["bios"].merge_patch(saved.bios);
    if (!ParseBiosConfig(merged, state->config, error)) {
      error = StateFile(sandbox).string() + ": " + error;
      return false;
    }
  }
  state->miscTable = std::move(saved.miscTable);
  // With an empty sandbox there is no pending update file, so none is loaded.
  if (!sandbox.empty() && !LoadPendingUpdate(sandbox, state->pending, error)) return false;
  bios.reset(new SimulatedBios(std::move(state)));
  return true;
}

void SimulatedBios::Register(driver::MiscDispatcher& misc) {
  const std::shared_ptr<State> state = state_;
  // Each wrapped handler holds its own reference to the State.
  const RegisterFunction add = [&misc, state](uint16_t function, BiosFunction handler) {
    misc.Register(function, [state, function, handler = std::move(handler)](std::span<uint8_t> bytes) {
      std::lock_guard lock(state->mutex);
      MiscPacket packet(bytes);
      handler(*state, packet);
      // Applied after the handler, so the override replaces even a status set by an early
      // validation return.
      packet.SetStatus(state->Answer(function, packet.status()));
    });
  };
  RegisterIdentityFunctions(add);
  RegisterUploadFunctions(add);
  RegisterCheckFunctions(add);
  RegisterRequestFunctions(add);
  RegisterVariableFunctions(add);
  RegisterSettingFunctions(add);
  RegisterPasswordFunctions(add);
}

void SimulatedBios::Attach(driver::SimulatedDriver& driver) {
  Register(driver.misc());
  // The table is copied under the lock and installed after it is released, for the lock-order
  // reason given at PowerCycle.
  std::optional<InstalledMiscTable> table;
  {
    std::lock_guard lock(state_->mutex);
    state_->driver = &driver;
    table = state_->miscTable;
  }
  if (table) driver.SetMiscTable(table->header, table->entries);
}

BiosConfig SimulatedBios::config() const {
  std::lock_guard lock(state_->mutex);
  return state_->config;
}

std::vector<uint8_t> SimulatedBios::uploaded(uint16_t uploadFlag) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->uploads.find(uploadFlag);
  return found != state_->uploads.end() ? found->second.bytes : std::vector<uint8_t>();
}

std::vector<RecordedRequest> SimulatedBios::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::vector<PasswordCall> SimulatedBios::passwordCalls() const {
  std::lock_guard lock(state_->mutex);
  return state_->passwordCalls;
}

std::optional<PendingUpdate> SimulatedBios::pendingUpdate() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

SimulatedBios::PowerCycleResult SimulatedBios::Restart() { return PowerCycle(); }
SimulatedBios::PowerCycleResult SimulatedBios::Shutdown() { return PowerCycle(); }

// The driver is told about a new misc table only after the BIOS's lock is released: its handlers
// run under the driver's lock and take the BIOS's.
SimulatedBios::PowerCycleResult SimulatedBios::PowerCycle() {
  PowerCycleResult result;
  driver::SimulatedDriver* driver = nullptr;
  std::optional<InstalledMiscTable> table;
  {
    std::lock_guard lock(state_->mutex);
    State& state = *state_;
    // The pending update is taken out and every session field is cleared even when nothing is
    // pending. In that case the early return reports updated as false.
    std::optional<PendingUpdate> pending = std::move(state.pending);
    state.pending.reset();
    state.uploads.clear();
    state.lastUploadFlag.reset();
    state.configuration.clear();
    state.legacyMigrationFlags.reset();
    if (!state.sandbox.empty()) ForgetPendingUpdate(state.sandbox);
    if (!pending) return result;
    std::optional<InstalledMiscTable> newTable;
    ApplyUpdate(*pending, state.config, newTable);
    if (newTable) state.miscTable = std::move(newTable);
    result.updated = true;
    // A save failure lands in result.error while updated stays true, because the update has
    // already been applied in memory.
    SaveFirmwareState(StateFile(state.sandbox), state.config, state.miscTable, *pending, result.error);
    driver = state.driver;
    table = state.miscTable;
  }
  if (driver != nullptr && table) driver->SetMiscTable(table->header, table->entries);
  return result;
}

}  // namespace simulator::bios
