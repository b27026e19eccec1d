// The two questions before the update: dialog 800 with both BIOS versions, and the final message
// box with the safety instructions. Both are skipped (0) when UiMode is nonzero.
#pragma once

#include <cstdint>
#include <string_view>

#include "romwright/dialogs/dialog_context.h"

namespace romwright {

// 0 when the user presses OK, 102 otherwise (also when the dialog cannot be shown).
uint32_t ConfirmUpdate(const DialogContext& context, std::u16string_view currentVersion,
                       std::u16string_view updatedVersion);

// 0 when the user answers Yes, 102 otherwise.
uint32_t ConfirmInstructions(const DialogContext& context);

}  // namespace romwright
