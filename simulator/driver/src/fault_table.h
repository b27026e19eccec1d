// Faults of the profile, each armed for `count` matching calls after the first `after` ones.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "simulator/driver/simulated_driver.h"

namespace simulator::driver {

class FaultTable {
 public:
  void Add(const ControlFault& fault) { controls_.push_back({fault}); }
  void Add(const MiscFault& fault) { misc_.push_back({fault}); }
  void Add(const DiscoveryFault& fault) { discovery_.push_back({fault}); }

  // The fault this call meets, if any. Every armed fault counts the calls it matches.
  std::optional<ControlFault> NextControl(uint32_t code);
  std::optional<MiscFault> NextMisc(uint16_t function);
  uint32_t NextDiscovery(DiscoveryStep step, const base::Guid& interfaceClass);

 private:
  template <typename Fault>
  struct Armed {
    Fault fault;
    uint64_t calls = 0;
    bool Fires() {
      ++calls;
      return calls > fault.after && calls - fault.after <= fault.count;
    }
  };
  std::vector<Armed<ControlFault>> controls_;
  std::vector<Armed<MiscFault>> misc_;
  std::vector<Armed<DiscoveryFault>> discovery_;
};

}  // namespace simulator::driver
