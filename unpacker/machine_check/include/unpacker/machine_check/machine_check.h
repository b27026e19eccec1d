// The machine check of the run sequence: is this a machine the package is meant for?
#pragma once

#include <span>
#include <string>

#include "platform/present_devices.h"
#include "unpacker/machine_check/model_check.h"

namespace unpacker {

// An empty model pattern list (first line beginning with "#") skips the manufacturer and model
// steps; otherwise both run, the model step even when the manufacturer step failed, and both
// must pass. An empty device pattern list (first line "##") skips the device step. With both
// lists empty the check passes without any query. The lists are given as stored, closing lines
// included; a list without any line counts as empty.
bool CheckMachine(CModelCheck& modelCheck, platform::PresentDevices& devices,
                  std::span<const std::u16string> modelPatterns, std::span<const std::u16string> devicePatterns);

}  // namespace unpacker
