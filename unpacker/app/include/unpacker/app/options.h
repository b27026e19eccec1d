// The unpacker's command line: options found by case-sensitive substring search in the narrow
// (ANSI) argument text that follows the program name, so order and separators do not matter.
#pragma once

#include <string>
#include <string_view>

#include "unpacker/app/unpacker_state.h"

namespace unpacker {

// The text after the program name of a GetCommandLineW line, as WinMain's lpCmdLine has it: a
// quoted program name runs to the next quote, an unquoted one to the first blank or tab; the
// blanks and tabs after it are dropped. Each code unit becomes one byte; units above 0xFF
// become "?" (the ANSI code page is taken as Latin-1).
std::string NarrowArgumentText(std::u16string_view commandLine);

// Applies "-a KVLD_NOCHECK", "-silent", "-batch" and -f:"<folder>" to `state`, in that order.
// The -f: value is the bytes after the opening quote up to the next quote, each byte one
// character, one trailing backslash dropped; without a closing quote among the 260 characters
// that follow the opening one, the option is ignored.
void ApplyOptions(std::string_view argumentText, UnpackerState& state);

// The destination once the override is applied: the override extended by the default's last
// backslash and what follows it (when there is one and the sum stays below 259 characters), or
// the default when there is no override.
std::u16string DestinationWithOverride(const std::u16string& folderOverride, const std::u16string& defaultFolder);

}  // namespace unpacker
