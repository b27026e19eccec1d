// The simulated machine's profile parser on any text, then the whole machine built from a profile it
// accepts (the driver's and the BIOS's sections): both report bad profiles through their error
// text (no exception escapes them), and a profile the parser accepts carries the merged document.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "simulator/machine/machine_profile.h"
#include "simulator/simulated_machine/simulated_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  simulator::machine::MachineProfile profile;
  std::string error;
  // A relative profile folder: nothing is looked up on this machine.
  const bool parsed = simulator::machine::ParseMachineProfile(text, "profiles", profile, error);
  if (!parsed && error.empty()) std::abort();
  if (!parsed) return 0;
  if (!profile.document.is_object()) std::abort();
  // The sandbox is relative and absent: the BIOS finds no firmware state and nothing is written.
  std::unique_ptr<simulator::SimulatedMachine> machine;
  if (!simulator::SimulatedMachine::Build(std::move(profile), machine, error) && error.empty()) std::abort();
  return 0;
}
