// The narrow argument text of this process (what WinMain's lpCmdLine holds), one source file per
// build: Windows has the typed command line; the host only has its arguments, rendered into
// GetCommandLineW with Windows quoting.
#pragma once

#include <string>

#include "platform/platform.h"

namespace unpacker {

std::string ProgramArgumentText(platform::Platform& platform);

}  // namespace unpacker
