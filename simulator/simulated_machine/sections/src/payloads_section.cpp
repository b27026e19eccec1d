/*
 * Turns the "payloads" member, an object of resource-id strings mapped to file names, into packed
 * payload records keyed by id. Each id is checked against the fixed list of five. The named file
 * is read whole from beside the profile and packed with codec::BuildPayloadRecord. The first fault
 * returns false with the error at "/payloads/<id>"; records stored before that point remain in the
 * section.
 */
#include "simulator/simulated_machine/payloads_section.h"

#include <fstream>
#include <iterator>

#include "codec/payload_record.h"
#include "simulator/json_reader/json_reader.h"

namespace simulator {
namespace {

// These are the only ids accepted; the failure message at the id check spells the same list and
// must change along with it.
constexpr uint16_t kPayloadIds[] = {3000, 3003, 3004, 3010, 3011};

bool IsPayloadId(uint16_t id) {
  for (uint16_t known : kPayloadIds) {
    if (known == id) return true;
  }
  return false;
}

// Returns false only when the file cannot be opened or a read goes bad; an empty file gives empty
// bytes and true.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

}  // namespace

bool ReadPayloadsSection(const nlohmann::json& machine, const std::filesystem::path& profileFolder,
                         PayloadsSection& section, std::string& error) {
  section = {};
  if (!machine.is_object() || !machine.contains("payloads")) return true;
  const nlohmann::json& payloads = machine.at("payloads");
  JsonReader reader(error);
  if (!payloads.is_object()) {
    reader.Fail("/payloads", "expected file names by resource id");
    return false;
  }
  for (const auto& [key, value] : payloads.items()) {
    const std::string at = "/payloads/" + key;
    uint16_t id = 0;
    std::string name;
    // The object key is a string, so it is wrapped as a JSON string for Number; the tests read
    // "3000" this way. A value that is not text fails at the same path.
    if (!reader.Number(nlohmann::json(key), at, id) || !reader.Text(value, at, name)) return false;
    if (!IsPayloadId(id)) {
      reader.Fail(at, "not a payload of the program (3000, 3003, 3004, 3010, 3011)");
      return false;
    }
    const std::filesystem::path file = profileFolder / name;  // an absolute name replaces the folder
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes)) {
      reader.Fail(at, file.string() + ": cannot be read");
      return false;
    }
    std::vector<uint8_t> record = codec::BuildPayloadRecord(bytes);
    // An empty record is how BuildPayloadRecord is treated as refusing input that is too large.
    if (record.empty()) {
      reader.Fail(at, file.string() + ": too large for a payload");
      return false;
    }
    section.records[id] = std::move(record);
  }
  return true;
}

}  // namespace simulator
