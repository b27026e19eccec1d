/*
 * Builds BIOS images for the checks through the image builder. BuildNewBios assembles a JSON
 * description of a 0x40000-byte ROM whose misc table extended attribute, NVRAM hash entry and
 * optional NVRAM store come from a NewBios. BuildEmbeddedImage instead reads a ready description
 * from the file named by ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION. Both go through Build, which
 * records a non-fatal test failure rather than stopping when the builder reports an error.
 */
#include "new_bios_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "fwimage/builder/image_builder.h"

namespace romwright {
namespace {

using nlohmann::json;

// EXPECT rather than ASSERT, because the helper returns a value. On failure the caller still gets
// whatever image the outcome holds.
std::vector<uint8_t> Build(const std::string& description) {
  fwimage::BuildOutcome built = fwimage::BuildImage(description);
  EXPECT_TRUE(built.ok()) << built.error;
  return std::move(built.image);
}

json Variable(const char* name, const char* guid, const std::string& attributes, uint32_t size) {
  return {{"name", name}, {"guid", guid}, {"attributes", attributes}, {"data", {{"pattern", "code"}, {"size", size}}}};
}

// The first Setup size is the variable's initial data, and each further size adds a zero-filled
// update. For example, sizes {1024, 1100} give one update of 1100 bytes.
json StdDefaults(const NewBios& facts) {
  json setup =
      Variable("Setup", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", facts.setupAttributes, facts.setupSizes.front());
  if (facts.setupSizes.size() > 1) {
    json updates = json::array();
    for (size_t i = 1; i < facts.setupSizes.size(); ++i) {
      updates.push_back({{"pattern", "zero"}, {"size", facts.setupSizes[i]}});
    }
    setup["updates"] = updates;
  }
  const json amiTseSetup =
      Variable("AMITSESetup", "C811FA38-42C8-4579-A9BB-60E94EDDFB34", "NV|BS|RT", facts.amiTseSetupSize);
  return {{"name", "StdDefaults"},
          {"guid", "4599D26F-1A11-49B8-B91F-858745CFF824"},
          {"attributes", "NV|BS"},
          {"data", {{"store", {{"variables", {setup, amiTseSetup}}}}}}};
}

}  // namespace

std::vector<uint8_t> BuildNewBios(const NewBios& facts) {
  json entries = {{{"id", 20}, {"revision", 4}, {"sver", 1}, {"interface", "1.0"}, {"updatable", true}},
                  {{"id", 31}, {"value", 1}}};
  // Entry 30 carries the NVRAM hash only when the facts supply one. Otherwise the table holds just
  // entries 20 and 31.
  if (facts.nvramHash) entries.push_back({{"id", 30}, {"hash", *facts.nvramHash}});
  json rom = {{"size", "0x40000"},
              {"misc_table",
               {{"bios_id", "KVLU14A1"},
                {"version", "V1.00L11"},
                {"serial", "KVLSN00042"},
                {"model", "KV1401"},
                {"extended_attribute", facts.extendedAttribute},
                {"entries", entries}}},
              {"end_volume", {{"size", "0x1000"}}}};
  // Only with nvramStore does the ROM get a 0x10000-byte volume at offset 0x10000 holding
  // StdDefaults.
  if (facts.nvramStore) {
    rom["volumes"] = {{{"offset", "0x10000"},
                       {"size", "0x10000"},
                       {"files", {{{"nvram_store", {{"variables", {StdDefaults(facts)}}}}}}}}};
  }
  return Build(json{{"kind", "bios"}, {"bios_guard", json::object()}, {"rom", rom}}.dump());
}

std::vector<uint8_t> BuildEmbeddedImage() {
  std::ifstream in(ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A missing or empty description file is reported here, and Build still runs on the empty text.
  EXPECT_FALSE(text.empty()) << ROMWRIGHT_EMBEDDED_IMAGE_DESCRIPTION;
  return Build(text);
}

}  // namespace romwright
