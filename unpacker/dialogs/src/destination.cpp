#include "unpacker/dialogs/destination.h"

#include <array>

#include "base/format.h"
#include "platform/win32_codes.h"
#include "string_buffer.h"

namespace unpacker {
namespace {

constexpr int kDialogFailed = -1;  // DialogBoxParamW's failure result
// The double quote would split extrac32's command line, where the destination stands in quotes.
constexpr std::u16string_view kForbiddenCharacters = u"|><?*/\"";

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool StartsWithDriveRoot(std::u16string_view entry) {
  return entry.size() >= 3 && IsDriveLetter(entry[0]) && entry[1] == u':' && entry[2] == u'\\';
}

bool DestinationExists(platform::FileSystem& files, std::u16string_view entry) {
  if (entry.ends_with(u'\\')) entry.remove_suffix(1);
  return files.Exists(std::u16string(entry));
}

void ShowInvalidFolder(platform::Resources& resources, platform::UserInterface& ui, const std::u16string& title) {
  ui.MessageBox(0, LoadIntoBuffer(resources, kInvalidFolderMessage, kLongMessageBufferUnits), title,
                platform::kMbOk);
}

bool ConfirmReplace(platform::Resources& resources, platform::UserInterface& ui, const std::u16string& title,
                    const std::u16string& entry) {
  const std::u16string question = LoadIntoBuffer(resources, kAlreadyExistsMessage, kLongMessageBufferUnits);
  // The message is not cut to 259 units: only a long preset from the command line can pass that,
  // and a cut message would lose the question the user has to answer.
  const std::u16string text = base::FormatV(question, std::array<base::FormatArg, 1>{entry});
  return ui.MessageBox(0, text, title, platform::kMbYesNo | platform::kMbIconWarning | platform::kMbDefButton2) ==
         platform::kIdYes;
}

}  // namespace

bool IsValidDestination(std::u16string_view entry) {
  // A drive root at the start also rules out bare names (no colon, no backslash), entries whose
  // root cannot be taken ("D:fw", "D:") and network paths.
  if (!StartsWithDriveRoot(entry)) return false;
  return entry.find_first_of(kForbiddenCharacters) == std::u16string_view::npos;
}

bool RunDestinationLoop(platform::Dialogs& dialogs, platform::FileSystem& files, platform::Resources& resources,
                        platform::UserInterface& ui, const std::u16string& title, std::u16string& folder) {
  std::u16string text = folder;
  for (;;) {
    std::u16string entry = text;
    const int result = dialogs.ShowDestinationDialog(title, entry);
    // -1: the dialog could not be shown at all; asking again would never end.
    if (result == platform::kIdCancel || result == kDialogFailed) return false;
    if (result != platform::kIdOk) continue;
    text = entry;
    if (!IsValidDestination(entry)) {
      ShowInvalidFolder(resources, ui, title);
      continue;
    }
    if (DestinationExists(files, entry) && !ConfirmReplace(resources, ui, title, entry)) continue;
    folder = entry;
    return true;
  }
}

}  // namespace unpacker
