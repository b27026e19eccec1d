#include "simulator/simulated_machine/dialog_script_section.h"

#include "base/text.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator {
namespace {

constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;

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

}  // namespace

bool ReadDialogScriptSection(const nlohmann::json& machine, DialogScriptSection& section, std::string& error) {
  section = {};
  if (!machine.is_object() || !machine.contains("dialogs")) return true;
  JsonReader reader(error);
  reader.Members(machine.at("dialogs"), "/dialogs", {"license", "destination"},
                 [&](const std::string& name, const nlohmann::json& value, const std::string& at) {
                   if (name == "license") return ReadLicense(reader, value, at, section.license);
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
