/*
 * Reads the "dialogs" member of a machine document into a DialogScriptSection, with a JsonReader
 * walking members and arrays and recording faults under their JSON paths. ReadDialogScriptSection
 * empties the section, then hands each allowed member to a helper. The license text becomes the
 * enum, button values become ints, and the destination and password arrays are read item by item
 * into their vectors. A button is either an integer dialog result or "ok"/"cancel", mapped to 1
 * and 2. The result is reader.ok(), so a fault anywhere fails the whole read even though some
 * fields may already be filled.
 */
#include "simulator/simulated_machine/dialog_script_section.h"

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator {
namespace {

constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;

// A non-string value becomes an empty text, which matches no word, so it fails with the same
// message as an unknown word; on failure `license` stays unset.
void ReadLicense(JsonReader& reader, const nlohmann::json& value, const std::string& at,
                 std::optional<DialogScriptSection::License>& license) {
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  if (text == "accept") {
    license = DialogScriptSection::License::Accept;
  } else if (text == "decline") {
    license = DialogScriptSection::License::Decline;
  } else if (text == "hostFailed") {
    license = DialogScriptSection::License::HostFailed;
  } else {
    reader.Fail(at, "expected \"accept\", \"decline\" or \"hostFailed\"");
  }
}

// An integer is kept as given, so 7 stays 7 and the dialog shows again. A string is compared
// through json equality, which is false for any non-string, so booleans and fractions reach the
// failure branch. On failure `button` keeps its previous value.
void ReadButton(JsonReader& reader, const nlohmann::json& value, const std::string& at, int& button) {
  if (value.is_number_integer()) {
    button = value.get<int>();
  } else if (value == "ok") {
    button = kButtonOk;
  } else if (value == "cancel") {
    button = kButtonCancel;
  } else {
    reader.Fail(at, "expected \"ok\", \"cancel\" or a dialog result");
  }
}

// The else branch treats every other name as "button"; this relies on Members passing only the
// listed names, and the tests show an unlisted "folder" failing at its own path. A missing "entry"
// leaves the optional empty, which keeps the preset.
void ReadDestination(JsonReader& reader, const nlohmann::json& answer, const std::string& at,
                     DialogScriptSection::Destination& read) {
  reader.Members(answer, at, {"entry", "button"},
                 [&](const std::string& name, const nlohmann::json& value, const std::string& memberAt) {
                   if (name == "entry") {
                     std::string entry;
                     if (reader.Text(value, memberAt, entry)) read.entry = base::FromUtf8(entry);
                   } else {
                     ReadButton(reader, value, memberAt, read.button);
                   }
                 });
}

// "type" fills `typed`, and the final else is "warning", the last listed name. A missing member
// keeps its default: empty text, button 1, and no showPassword or warning.
void ReadPasswordAttempt(JsonReader& reader, const nlohmann::json& attempt, const std::string& at,
                         DialogScriptSection::PasswordAttempt& read) {
  reader.Members(attempt, at, {"type", "showPassword", "button", "warning"},
                 [&](const std::string& name, const nlohmann::json& value, const std::string& memberAt) {
                   if (name == "type") {
                     reader.Text(value, memberAt, read.typed);
                   } else if (name == "showPassword") {
                     bool checked = false;
                     if (reader.Flag(value, memberAt, checked)) read.showPassword = checked;
                   } else if (name == "button") {
                     ReadButton(reader, value, memberAt, read.button);
                   } else {
                     int answer = 0;
                     ReadButton(reader, value, memberAt, answer);
                     read.warning = answer;
                   }
                 });
}

}  // namespace

// Resetting first matters when a section is read twice: answers from an earlier read do not
// survive into the next one.
bool ReadDialogScriptSection(const nlohmann::json& machine, DialogScriptSection& section, std::string& error) {
  section = {};
  // A non-object machine, or one without "dialogs", is not an error; it yields the empty section,
  // which scripts nothing.
  if (!machine.is_object() || !machine.contains("dialogs")) return true;
  JsonReader reader(error);
  reader.Members(machine.at("dialogs"), "/dialogs", {"license", "destination", "confirmUpdate", "password"},
                 [&](const std::string& name, const nlohmann::json& value, const std::string& at) {
                   if (name == "license") return ReadLicense(reader, value, at, section.license);
                   if (name == "confirmUpdate") {
                     int button = 0;
                     ReadButton(reader, value, at, button);
                     section.confirmUpdate = button;
                     return;
                   }
                   if (name == "password") {
                     // The flag is set before any item is read, so `"password": []` still counts
                     // as scripted and cancels instead of asking on the terminal.
                     section.passwordScripted = true;
                     reader.Items(value, at, [&](size_t, const nlohmann::json& attempt, const std::string& attemptAt) {
                       DialogScriptSection::PasswordAttempt read;
                       ReadPasswordAttempt(reader, attempt, attemptAt, read);
                       section.passwordAttempts.push_back(std::move(read));
                     });
                     return;
                   }
                   // Only "destination" is left of the four listed names; as with passwords, the
                   // flag is set even for an empty array.
                   section.destinationScripted = true;
                   reader.Items(value, at, [&](size_t, const nlohmann::json& answer, const std::string& answerAt) {
                     DialogScriptSection::Destination destination;
                     ReadDestination(reader, answer, answerAt, destination);
                     section.destinations.push_back(std::move(destination));
                   });
                 });
  return reader.ok();
}

}  // namespace simulator
