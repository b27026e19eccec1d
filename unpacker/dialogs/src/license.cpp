#include "unpacker/dialogs/license.h"

#include "platform/win32_codes.h"
#include "string_buffer.h"

namespace unpacker {

size_t PickLicenseText(std::u16string_view languageLetter) {
  if (languageLetter.empty()) return 0;
  switch (languageLetter.front()) {
    case u'j':
    case u'J':
      return 1;
    case u'f':
    case u'F':
      return 2;
    default:
      return 0;
  }
}

bool HoldsScript(std::u16string_view licenseText) { return licenseText.find(u"<script") != std::u16string_view::npos; }

bool RunLicenseDialog(platform::Dialogs& dialogs, platform::Resources& resources, platform::UserInterface& ui,
                      const std::u16string& title, const std::array<std::u16string, 3>& licenseTexts) {
  const std::u16string letter = LoadIntoBuffer(resources, kLanguageLetterString, kLanguageLetterBufferUnits);
  const std::u16string& text = licenseTexts[PickLicenseText(letter)];
  // A license that would run script in the browser control is taken as a damaged package.
  if (HoldsScript(text)) {
    ui.MessageBox(0, LoadIntoBuffer(resources, kDamagedFilesMessage, kMessageBufferUnits), title,
                  platform::kMbOk | platform::kMbIconInformation);
    return false;
  }
  return dialogs.ShowLicenseDialog(title, text) == platform::LicenseAnswer::Accepted;
}

}  // namespace unpacker
