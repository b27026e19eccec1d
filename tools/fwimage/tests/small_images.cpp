#include "small_images.h"

#include <gtest/gtest.h>

#include "fwimage/builder/image_builder.h"

namespace fwimage::testing {

Json SmallBios() {
  return Json::parse(R"({
    "kind": "bios",
    "seed": 7,
    "rom": {
      "size": "0x100000",
      "fill": "firmware",
      "misc_table": {
        "bios_id": "KVLU14A1",
        "version": "V1.00L11",
        "serial": "KVLSN00042",
        "model": "KV1401",
        "entries": [
          {"id": 20, "revision": 4, "build": 0, "sver": 1, "interface": "1.0", "updatable": true},
          {"id": 30, "hash": "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF"},
          {"id": 31, "value": 1}
        ]
      },
      "volumes": [
        {"offset": "0x10000", "size": "0x10000", "files": [{"nvram_store": {"variables": [
          {"name": "Setup", "guid": "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", "data": {"pattern": "code", "size": 40}},
          {"name": "StdDefaults", "guid": "4599D26F-1A11-49B8-B91F-858745CFF824", "attributes": "NV|BS",
           "data": {"store": {"variables": [
             {"name": "Setup", "guid": "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", "attributes": "NV|BS|RT",
              "data": {"pattern": "code", "size": 32}},
             {"name": "AMITSESetup", "guid": "C811FA38-42C8-4579-A9BB-60E94EDDFB34", "attributes": "NV|BS|RT",
              "data": {"pattern": "zero", "size": 16}}
           ]}}}
        ]}}]},
        {"files": [
          {"guid": "5C266089-E103-4D43-9AB5-12D7095BE2AF", "type": 7, "data": {"pattern": "code", "size": "0x3000"}},
          {"guid": "9E21FD93-9C72-4C15-8C4B-E77F1DB2D792", "data": {"pattern": "random", "size": 999}}
        ]}
      ],
      "end_volume": {"size": "0x1000"}
    }
  })");
}

std::vector<uint8_t> Build(const Json& description) {
  const BuildOutcome outcome = BuildImage(description.dump());
  EXPECT_TRUE(outcome.ok()) << outcome.error;
  return outcome.image;
}

std::string BuildError(const std::string& descriptionText) {
  const BuildOutcome outcome = BuildImage(descriptionText);
  EXPECT_FALSE(outcome.ok()) << "accepted: " << descriptionText;
  EXPECT_TRUE(outcome.image.empty());
  return outcome.error;
}

}  // namespace fwimage::testing
