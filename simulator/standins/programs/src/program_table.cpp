/*
 * Maps Windows program names to host executables. Key normalizes a name by dropping a trailing
 * ".exe" in any case and lowering ASCII letters. Both table building and Find go through Key, so
 * "EXTRAC32.EXE", "extrac32" and "Extrac32" share one entry. ReadProgramTable starts from the
 * build's defaults and lays the profile's entries over them, so a profile entry replaces a default
 * with the same key.
 */
#include "simulator/standins/program_table.h"

#include "base/text.h"

namespace simulator::standins {
namespace {

std::u16string Key(std::u16string_view name) {
  std::u16string key(name);
  // Only a final ".exe" is dropped, so "a.exe.exe" gives "a.exe". The size check keeps substr in
  // range for names shorter than four characters.
  if (key.size() >= 4 && base::EqualsIgnoreCase(std::u16string_view(key).substr(key.size() - 4), u".exe")) {
    key.resize(key.size() - 4);
  }
  for (char16_t& c : key) {
    // Only A to Z are folded; all other characters are kept as they are.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return key;
}

}  // namespace

std::filesystem::path ProgramTable::Find(std::u16string_view name) const {
  auto found = programs.find(Key(name));
  return found == programs.end() ? std::filesystem::path() : found->second;
}

ProgramTable DefaultProgramTable() {
  ProgramTable table;
  table.programs[u"extrac32"] = ROMWRIGHT_HOST_EXTRAC32;
  table.programs[u"cmd"] = ROMWRIGHT_HOST_CMD;
  return table;
}

bool ReadProgramTable(const nlohmann::json& document, const std::filesystem::path& profileFolder, ProgramTable& table,
                      std::string& error) {
  table = DefaultProgramTable();
  auto programs = document.find("programs");
  if (programs == document.end()) return true;
  if (!programs->is_object()) {
    error = "/programs: expected an object";
    return false;
  }
  for (const auto& [name, value] : programs->items()) {
    if (!value.is_string() || value.get<std::string>().empty()) {
      error = "/programs/" + name + ": expected a host path";
      return false;
    }
    std::filesystem::path path = value.get<std::string>();
    // With an empty profile folder, as for a profile given as text, a relative path stays
    // relative.
    if (path.is_relative() && !profileFolder.empty()) path = profileFolder / path;
    // Two spellings of one name, such as "CMD" and "cmd.exe", land on one key, and the later one
    // in the object's iteration order wins.
    table.programs[Key(base::FromUtf8(name))] = path;
  }
  return true;
}

}  // namespace simulator::standins
