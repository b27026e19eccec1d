// The license step of the unpacker: which of the package's three license texts the user sees,
// and whether the user accepts it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/user_interface.h"

namespace unpacker {

// String 11 of each language's table: "m" (English), "f" (French), "j" (Japanese).
inline constexpr uint32_t kLanguageLetterString = 11;
// "Some files are damaged."
inline constexpr uint32_t kDamagedFilesMessage = 12;

// Index into the package's license texts (0: English, 1: Japanese, 2: French) for the language
// letter: "j"/"J" picks 1, "f"/"F" picks 2, anything else (an empty letter too) picks 0.
size_t PickLicenseText(std::u16string_view languageLetter);

// True when the text holds "<script" exactly (case-sensitive) anywhere, comments included.
bool HoldsScript(std::u16string_view licenseText);

// Shows the license dialog with the text that the user-interface language picks. A text that
// holds "<script" is refused with message 12 (the title as caption, an information icon) and
// never shown. True only when the user pressed Yes; No, Escape, the close box and a browser
// host that could not be created all decline.
bool RunLicenseDialog(platform::Dialogs& dialogs, platform::Resources& resources, platform::UserInterface& ui,
                      const std::u16string& title, const std::array<std::u16string, 3>& licenseTexts);

}  // namespace unpacker
