/*
 * Turns the machine's dialog script into answers once, at construction: the license answer becomes
 * an optional and the destination answers a queue taken front first. Each showing writes its line
 * to the transcript, then answers from the script, then from the terminal, and without either
 * declines or cancels. Finish is the one point where a destination answer reaches the caller's
 * folder, and it applies the edit field's limits.
 */
#include "platform/host/host_dialogs.h"

#include <unistd.h>

#include <iostream>
#include <string_view>

#include "base/text.h"
#include "platform/win32_codes.h"

namespace platform::host {
namespace {

// The edit field takes at most 128 typed characters (EM_LIMITTEXT); OK copies at most 259 units
// of the field into the caller's buffer of 260.
constexpr size_t kTypedUnits = 128;
constexpr size_t kFolderUnits = 259;

LicenseAnswer ScriptedLicense(simulator::DialogScriptSection::License license) {
  switch (license) {
    case simulator::DialogScriptSection::License::Accept:
      return LicenseAnswer::Accepted;
    case simulator::DialogScriptSection::License::Decline:
      return LicenseAnswer::Declined;
    case simulator::DialogScriptSection::License::HostFailed:
      return LicenseAnswer::HostFailed;
  }
  // Reached only for a value outside the three enumerators, which is then read as a refusal.
  return LicenseAnswer::Declined;
}

std::u16string Typed(std::u16string entry) {
  if (entry.size() > kTypedUnits) entry.resize(kTypedUnits);
  return entry;
}

}  // namespace

// Without a terminal the dialogs take their unattended answers instead of waiting on input.
std::istream* HostDialogs::InteractiveStdin() { return isatty(STDIN_FILENO) != 0 ? &std::cin : nullptr; }

HostDialogs::HostDialogs(const simulator::DialogScriptSection& script, std::istream* terminal)
    : HostDialogs(script, terminal, std::cerr) {}

HostDialogs::HostDialogs(const simulator::DialogScriptSection& script, std::istream* terminal,
                         std::ostream& transcript)
    : terminal_(terminal), transcript_(transcript), destinationScripted_(script.destinationScripted) {
  // A profile without a license answer leaves license_ empty, so the dialog is asked on the
  // terminal.
  if (script.license) license_ = ScriptedLicense(*script.license);
  for (const simulator::DialogScriptSection::Destination& answer : script.destinations) {
    destinations_.push_back({answer.entry, answer.button});
  }
}

bool HostDialogs::RegisterBrowserHost() { return true; }

LicenseAnswer HostDialogs::ShowLicenseDialog(const std::u16string& title, const std::u16string& licenseHtml) {
  transcript_ << "[Dialog 102] " << base::ToUtf8(title) << '\n' << std::flush;
  if (license_) return *license_;
  if (terminal_ == nullptr) return LicenseAnswer::Declined;  // No is the default button
  transcript_ << base::ToUtf8(licenseHtml) << '\n';
  return AskLicense();
}

LicenseAnswer HostDialogs::AskLicense() {
  for (;;) {
    transcript_ << "[Dialog 102] accept the license? (yes/no): " << std::flush;
    std::string line;
    // End of input declines; any line other than the four accepted words asks again.
    if (!std::getline(*terminal_, line)) return LicenseAnswer::Declined;
    if (line == "yes" || line == "y") return LicenseAnswer::Accepted;
    if (line == "no" || line == "n") return LicenseAnswer::Declined;
  }
}

int HostDialogs::ShowDestinationDialog(const std::u16string& title, std::u16string& folder) {
  transcript_ << "[Dialog 103] " << base::ToUtf8(title) << ": " << base::ToUtf8(folder) << '\n' << std::flush;
  // Once the profile scripts destinations, the terminal is never asked for them, even after the
  // queue runs out.
  if (destinationScripted_) {
    // A script that is used up cancels, so that a rejected entry cannot loop for ever.
    if (destinations_.empty()) return kIdCancel;
    DestinationAnswer answer = std::move(destinations_.front());
    destinations_.pop_front();
    return Finish(answer, folder);
  }
  if (terminal_ == nullptr) return kIdCancel;
  return AskDestination(folder);
}

int HostDialogs::AskDestination(std::u16string& folder) {
  transcript_ << "[Dialog 103] folder (empty keeps it, \"cancel\" cancels): " << std::flush;
  std::string line;
  // An empty line leaves entry unset, so Finish keeps the preset.
  if (!std::getline(*terminal_, line) || line == "cancel") return kIdCancel;
  DestinationAnswer answer;
  if (!line.empty()) answer.entry = base::FromUtf8(line);
  return Finish(answer, folder);
}

int HostDialogs::Finish(const DestinationAnswer& answer, std::u16string& folder) {
  // Only OK writes the field back; a preset keeps its whole length in the field.
  if (answer.result != kIdOk) return answer.result;
  folder = answer.entry ? Typed(*answer.entry) : folder;
  if (folder.size() > kFolderUnits) folder.resize(kFolderUnits);
  return kIdOk;
}

}  // namespace platform::host
