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

bool ParseLicense(const nlohmann::json& value, std::optional<LicenseAnswer>& answer, std::string& error) {
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  if (text == "accept") {
    answer = LicenseAnswer::Accepted;
  } else if (text == "decline") {
    answer = LicenseAnswer::Declined;
  } else if (text == "hostFailed") {
    answer = LicenseAnswer::HostFailed;
  } else {
    error = "/dialogs/license: expected \"accept\", \"decline\" or \"hostFailed\"";
    return false;
  }
  return true;
}

bool ParseButton(const nlohmann::json& value, int& result) {
  if (value.is_number_integer()) {
    result = value.get<int>();
    return true;
  }
  if (value == "ok") {
    result = kIdOk;
    return true;
  }
  if (value == "cancel") {
    result = kIdCancel;
    return true;
  }
  return false;
}

std::u16string Typed(std::u16string entry) {
  if (entry.size() > kTypedUnits) entry.resize(kTypedUnits);
  return entry;
}

}  // namespace

std::istream* HostDialogs::InteractiveStdin() { return isatty(STDIN_FILENO) != 0 ? &std::cin : nullptr; }

HostDialogs::HostDialogs(std::istream* terminal, std::ostream& transcript)
    : terminal_(terminal), transcript_(transcript) {}

bool HostDialogs::FromProfile(const nlohmann::json& machine, std::unique_ptr<HostDialogs>& dialogs, std::string& error,
                              std::istream* terminal) {
  return FromProfile(machine, dialogs, error, terminal, std::cerr);
}

bool HostDialogs::FromProfile(const nlohmann::json& machine, std::unique_ptr<HostDialogs>& dialogs, std::string& error,
                              std::istream* terminal, std::ostream& transcript) {
  std::unique_ptr<HostDialogs> made(new HostDialogs(terminal, transcript));
  if (machine.is_object() && machine.contains("dialogs") && !Parse(machine.at("dialogs"), *made, error)) return false;
  dialogs = std::move(made);
  return true;
}

bool HostDialogs::Parse(const nlohmann::json& member, HostDialogs& dialogs, std::string& error) {
  if (!member.is_object()) {
    error = "/dialogs: expected an object";
    return false;
  }
  for (const auto& [name, value] : member.items()) {
    if (name == "license") {
      if (!ParseLicense(value, dialogs.license_, error)) return false;
    } else if (name == "destination") {
      if (!value.is_array()) {
        error = "/dialogs/destination: expected an array of answers";
        return false;
      }
      dialogs.destinationScripted_ = true;
      for (size_t i = 0; i < value.size(); ++i) {
        DestinationAnswer answer;
        if (!ParseDestinationAnswer(value[i], "/dialogs/destination/" + std::to_string(i), answer, error)) return false;
        dialogs.destinations_.push_back(std::move(answer));
      }
    } else {
      error = "/dialogs/" + name + ": unknown member (known: license, destination)";
      return false;
    }
  }
  return true;
}

bool HostDialogs::ParseDestinationAnswer(const nlohmann::json& answer, const std::string& path,
                                         DestinationAnswer& parsed, std::string& error) {
  if (!answer.is_object()) {
    error = path + ": expected an object with \"entry\" and \"button\"";
    return false;
  }
  for (const auto& [name, value] : answer.items()) {
    if (name == "entry") {
      if (!value.is_string()) {
        error = path + "/entry: expected a string";
        return false;
      }
      parsed.entry = base::FromUtf8(value.get<std::string>());
    } else if (name == "button") {
      if (!ParseButton(value, parsed.result)) {
        error = path + "/button: expected \"ok\", \"cancel\" or a dialog result";
        return false;
      }
    } else {
      error = path + "/" + name + ": unknown member (known: entry, button)";
      return false;
    }
  }
  return true;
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
    if (!std::getline(*terminal_, line)) return LicenseAnswer::Declined;
    if (line == "yes" || line == "y") return LicenseAnswer::Accepted;
    if (line == "no" || line == "n") return LicenseAnswer::Declined;
  }
}

int HostDialogs::ShowDestinationDialog(const std::u16string& title, std::u16string& folder) {
  transcript_ << "[Dialog 103] " << base::ToUtf8(title) << ": " << base::ToUtf8(folder) << '\n' << std::flush;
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
