#include "fault_table.h"

namespace simulator::driver {

std::optional<ControlFault> FaultTable::NextControl(uint32_t code) {
  std::optional<ControlFault> hit;
  for (auto& armed : controls_) {
    if (armed.fault.code == code && armed.Fires() && !hit) hit = armed.fault;
  }
  return hit;
}

std::optional<MiscFault> FaultTable::NextMisc(uint16_t function) {
  std::optional<MiscFault> hit;
  for (auto& armed : misc_) {
    if (armed.fault.function == function && armed.Fires() && !hit) hit = armed.fault;
  }
  return hit;
}

uint32_t FaultTable::NextDiscovery(DiscoveryStep step, const base::Guid& interfaceClass) {
  uint32_t error = 0;
  for (auto& armed : discovery_) {
    const bool matches = armed.fault.step == step &&
                         (!armed.fault.interfaceClass || *armed.fault.interfaceClass == interfaceClass);
    if (matches && armed.Fires() && error == 0) error = armed.fault.error;
  }
  return error;
}

}  // namespace simulator::driver
