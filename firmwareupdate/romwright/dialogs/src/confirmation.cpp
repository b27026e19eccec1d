/*
 * Builds the two prompts before the update from string-table entries and policy settings. Each
 * returns 0 at once when UiMode is nonzero. Otherwise each returns 0 only for OK or Yes, and
 * kErrorCanceledByUser for any other answer. The update question starts with a line chosen by
 * UiDisplayEcMessage, and the instructions join an opening, an optional power line chosen by
 * RequiresACAndBattery and a closing line.
 */
#include "romwright/dialogs/confirmation.h"

#include <string>

#include "platform/win32_codes.h"
#include "romwright/core/error_codes.h"
#include "romwright/core/settings_table.h"

namespace romwright {
namespace {

constexpr uint32_t kStringUpdatesBiosAndEc = 112;
constexpr uint32_t kStringUpdatesBios = 121;
constexpr uint32_t kStringStartNow = 113;
constexpr uint32_t kStringBeforeYouProceed = 122;
constexpr uint32_t kStringAcAndBattery = 110;
constexpr uint32_t kStringBatteryCharged = 135;
constexpr uint32_t kStringAcAdaptor = 140;
constexpr uint32_t kStringShutDownAndUpdate = 111;

// MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST
constexpr uint32_t kInstructionsBoxType = 0x40044;

// The power line by RequiresACAndBattery; 0 for none.
uint32_t PowerLineString(uint32_t requirement) {
  // Requirements 1 and 4 share one line. For example, 3 gives string 140, while 0 or 5 gives no
  // power line.
  switch (requirement) {
    case 1:
    case 4:
      return kStringAcAndBattery;
    case 2:
      return kStringBatteryCharged;
    case 3:
      return kStringAcAdaptor;
    default:
      return 0;
  }
}

}  // namespace

uint32_t ConfirmUpdate(const DialogContext& context, std::u16string_view currentVersion,
                       std::u16string_view updatedVersion) {
  // A nonzero UiMode counts as confirmed without showing anything.
  if (context.settings.GetInt(PolicyKey::UiMode) != 0) return 0;
  platform::ConfirmationContent content;
  content.caption = context.title;
  content.currentVersion = currentVersion;
  content.updatedVersion = updatedVersion;
  const bool withEc = context.settings.GetInt(PolicyKey::UiDisplayEcMessage) != 0;
  // The question is one of two openings followed by the "start now" string.
  content.question = context.resources.LoadString(withEc ? kStringUpdatesBiosAndEc : kStringUpdatesBios) +
                     context.resources.LoadString(kStringStartNow);
  // Any other value, including a dialog that failed to show, counts as a cancel.
  return context.dialogs.ShowConfirmation(context.owner, content) == platform::kIdOk ? 0 : kErrorCanceledByUser;
}

uint32_t ConfirmInstructions(const DialogContext& context) {
  if (context.settings.GetInt(PolicyKey::UiMode) != 0) return 0;
  std::u16string text = context.resources.LoadString(kStringBeforeYouProceed);
  const uint32_t powerLine = PowerLineString(context.settings.GetInt(PolicyKey::RequiresACAndBattery));
  // A requirement with no power line leaves the text as the opening plus the closing line.
  if (powerLine != 0) text += context.resources.LoadString(powerLine);
  text += context.resources.LoadString(kStringShutDownAndUpdate);
  // The program title is the caption, and only Yes proceeds.
  const int answer = context.ui.MessageBox(context.owner, text, context.title, kInstructionsBoxType);
  return answer == platform::kIdYes ? 0 : kErrorCanceledByUser;
}

}  // namespace romwright
