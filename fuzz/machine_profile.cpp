// The simulated machine's profile parser on any text: it reports bad profiles through its error
// text (no exception escapes it), and a profile it accepts carries the merged document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "simulator/machine/machine_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  simulator::machine::MachineProfile profile;
  std::string error;
  // A relative profile folder: nothing is looked up on this machine.
  const bool parsed = simulator::machine::ParseMachineProfile(text, "profiles", profile, error);
  if (!parsed && error.empty()) std::abort();
  if (parsed && !profile.document.is_object()) std::abort();
  return 0;
}
