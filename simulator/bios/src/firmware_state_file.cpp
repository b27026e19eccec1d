/*
 * Loads and saves the simulated firmware state as a JSON file. Loading checks the top-level
 * members and the misc table through JsonReader and turns any failure into an error text. Saving
 * writes the firmware config, the misc table as hex and the last update. A missing file loads as
 * an empty state. A save writes a ".new" file and renames it over the target, so a failed write
 * leaves the old file untouched.
 */
#include "firmware_state_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "simulator/json_reader/json_reader.h"

namespace simulator::bios {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Uppercase hex, two digits per byte with the high nibble first: {0x0A, 0xFF} gives "0AFF".
std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

// headerHex must decode to exactly the header's size. entries maps decimal id texts to hex texts,
// and an entry is stored only when both its id and its hex parse.
void ReadMiscTable(JsonReader& reader, const json& object, InstalledMiscTable& table) {
  reader.Members(object, "/miscTable", {"headerHex", "entries"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   std::vector<uint8_t> bytes;
                   if (name == "headerHex") {
                     if (!reader.Hex(value, at, bytes)) return;
                     if (bytes.size() != table.header.size()) return reader.Fail(at, "expected 128 bytes");
                     std::copy(bytes.begin(), bytes.end(), table.header.begin());
                     return;
                   }
                   if (!value.is_object()) return reader.Fail(at, "expected hex texts by entry id");
                   for (const auto& [id, hex] : value.items()) {
                     uint16_t entryId = 0;
                     // Object keys are strings, so each key is wrapped as a JSON value before
                     // reader.Number turns it into a uint16 id.
                     if (reader.Number(json(id), at + "/" + id, entryId) && reader.Hex(hex, at + "/" + id, bytes)) {
                       table.entries[entryId] = bytes;
                     }
                   }
                 });
}

json MiscTableToJson(const InstalledMiscTable& table) {
  json entries = json::object();
  for (const auto& [id, bytes] : table.entries) entries[std::to_string(id)] = ToHex(bytes);
  return {{"headerHex", ToHex(table.header)}, {"entries", entries}};
}

}  // namespace

bool LoadFirmwareState(const fs::path& file, FirmwareState& state, std::string& error) {
  // Reset first, so a failed load or a missing file never keeps fields from an earlier call.
  state = FirmwareState{};
  std::error_code ignored;
  // An error while checking existence counts as absence and yields the empty state.
  if (!fs::exists(file, ignored)) return true;
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  // Checked after draining rdbuf, so a file that could not be opened or read fails here.
  if (!stream) {
    error = file.string() + ": cannot be read";
    return false;
  }
  json document;
  try {
    document = json::parse(text.str());
  } catch (const json::exception& e) {
    error = file.string() + ": not valid JSON: " + e.what();
    return false;
  }
  std::string memberError;
  JsonReader reader(memberError);
  reader.Members(document, "", {"bios", "miscTable", "lastUpdate"},
                 [&](const std::string& name, const json& value, const std::string& at) {
                   if (name == "bios") {
                     if (!value.is_object()) return reader.Fail(at, "expected an object");
                     state.bios = value;
                   } else if (name == "miscTable") {
                     // The table is created before its members are read, but any member failure
                     // still makes the whole load return false.
                     state.miscTable.emplace();
                     ReadMiscTable(reader, value, *state.miscTable);
                   }
                 });
  if (!reader.ok()) {
    error = file.string() + ": " + memberError;
    return false;
  }
  return true;
}

bool SaveFirmwareState(const fs::path& file, const BiosConfig& config, const std::optional<InstalledMiscTable>& miscTable,
                       const PendingUpdate& lastUpdate, std::string& error) {
  json document = {{"bios", FirmwareToJson(config)}};
  if (miscTable) document["miscTable"] = MiscTableToJson(*miscTable);
  document["lastUpdate"] = {{"function", lastUpdate.function},
                            {"uploadFlag", lastUpdate.uploadFlag},
                            {"updateFlags", lastUpdate.updateFlags}};
  // migrationFlags appears in the file only when the update carried it.
  if (lastUpdate.migrationFlags) document["lastUpdate"]["migrationFlags"] = *lastUpdate.migrationFlags;

  std::error_code failure;
  // A failure to create the directory is not reported here; it shows up as the write failure
  // below.
  fs::create_directories(file.parent_path(), failure);
  const fs::path temporary = file.string() + ".new";
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    // Texts taken from a capsule need not be UTF-8; they are kept readable rather than refused.
    stream << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    if (!stream) {
      error = temporary.string() + ": cannot be written";
      return false;
    }
  }
  fs::rename(temporary, file, failure);
  // The rename error names the target file, not the temporary one.
  if (failure) {
    error = file.string() + ": " + failure.message();
    return false;
  }
  return true;
}

}  // namespace simulator::bios
