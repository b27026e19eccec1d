// The profile's "bios" member: the defaults, what a member changes, and errors that name it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "simulator/bios/bios_config.h"

namespace simulator::bios {
namespace {

using nlohmann::json;

// Wraps member as the profile's "bios" member. A failed parse is reported through EXPECT, but
// whatever was parsed is still returned.
BiosConfig Parse(const json& member) {
  BiosConfig config;
  std::string error;
  EXPECT_TRUE(ParseBiosConfig(json{{"bios", member}}, config, error)) << error;
  return config;
}

// An empty profile must give the defaults unchanged.
TEST(BiosConfig, DefaultsAreTheDefaultNotebook) {
  BiosConfig config;
  std::string error;
  ASSERT_TRUE(ParseBiosConfig(json::object(), config, error)) << error;
  EXPECT_EQ(config.identity.biosId, "KVLU14A1");
  EXPECT_EQ(config.identity.version, (VersionBytes{1, 0x00, 0x10, 0, 0}));
  EXPECT_EQ(config.identity.sVer, 1);
  // The serial is stored as characters plus a number, so the two are joined to compare with the
  // whole text.
  EXPECT_EQ(config.identity.serialCharacters + std::to_string(config.identity.serialNumber), "KVLSN42");
  EXPECT_EQ(config.identity.model, "KV1401");
  EXPECT_TRUE(config.ec.present);
  EXPECT_FALSE(config.ec.IsEspi());
  EXPECT_EQ(config.ec.id, 0x21);
  EXPECT_EQ(config.ec.version, (VersionBytes{1, 0x50, 0x18, 0x20, 0}));
  EXPECT_EQ(config.me.kind, EngineKind::Me);
  EXPECT_EQ(config.me.version, (VersionWords{16, 1, 25, 1932}));
  EXPECT_EQ(config.me.sku, 1);
  ASSERT_EQ(config.batteries.size(), 2u);
  EXPECT_TRUE(config.batteries[0].present);
  EXPECT_EQ(config.batteries[0].version, (VersionWords{1, 2, 3, 4}));
  EXPECT_FALSE(config.batteries[1].present);
  EXPECT_FALSE(config.baseEc.present);
  EXPECT_FALSE(config.usbPd[0].present);
  EXPECT_FALSE(config.usbPd[1].present);
  EXPECT_EQ(config.updateInterface.major, 0);
  // The default interface passes AtLeast(6), so the capsule functions are present and the legacy
  // ones are not.
  EXPECT_TRUE(config.updateInterface.AtLeast(6));
  EXPECT_EQ(config.updateInterface.upload, 0x8000);
  EXPECT_EQ(config.checkResults.bios, (std::array<uint8_t, 32>{}));
  EXPECT_EQ(config.supported.at(0), 0x37Fu);
  EXPECT_EQ(config.supported.at(1), 0xFFFu);
  ASSERT_EQ(config.variables.size(), 2u);
  EXPECT_EQ(config.variables[0].name, u"Setup");
  EXPECT_EQ(config.variables[0].vendor[0], 0x43);  // {EC87D643-...}, memory layout
  EXPECT_EQ(config.variables[0].data.size(), 1024u);
  EXPECT_EQ(config.variables[1].name, u"AMITSESetup");
  EXPECT_EQ(config.variables[1].vendor[4], 0xC8);  // {C811FA38-42C8-...}
  EXPECT_EQ(config.variables[1].data.size(), 86u);
  EXPECT_EQ(config.variables[1].attributes, 7u);
  ASSERT_EQ(config.biosSettings.size(), 1u);
  EXPECT_EQ(config.biosSettings.at(kHardDiskLockSetting).value, 0u);
}

// A "variables" list replaces the default store as a whole, and "biosSettings" keys are decimal
// selector strings.
TEST(BiosConfig, VariablesReplaceTheStoreAndSettingsTheirSelectors) {
  const BiosConfig config = Parse({
      {"variables",
       {{{"name", "Lang"}, {"guid", "8be4df61-93ca-11d2-aa0d-00e098032b8c"}, {"data", "65 6E"}},
        {{"name", "Setup"}, {"guid", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"}, {"attributes", 3}, {"size", 5}}}},
      {"biosSettings", {{"153", {{"value", 1}}}, {"2", {{"value", "0x3"}, {"bitWidth", 1}}}}},
  });
  ASSERT_EQ(config.variables.size(), 2u);
  // GUID text becomes memory layout: the first three fields are little-endian (8be4df61 becomes 61
  // DF E4 8B, 93ca becomes CA 93, 11d2 becomes D2 11), and the last eight bytes stay in order.
  // Lower-case hex is accepted.
  EXPECT_EQ(config.variables[0].vendor, (std::array<uint8_t, 16>{0x61, 0xDF, 0xE4, 0x8B, 0xCA, 0x93, 0xD2, 0x11, 0xAA,
                                                                 0x0D, 0x00, 0xE0, 0x98, 0x03, 0x2B, 0x8C}));
  // "data" is space-separated hex bytes: "65 6E" gives 'e', 'n'.
  EXPECT_EQ(config.variables[0].data, (std::vector<uint8_t>{'e', 'n'}));
  // Without "attributes" a variable gets 7.
  EXPECT_EQ(config.variables[0].attributes, 7u);
  EXPECT_EQ(config.variables[1].attributes, 3u);
  // "size" alone gives that many zero bytes.
  EXPECT_EQ(config.variables[1].data, std::vector<uint8_t>(5));
  EXPECT_EQ(config.biosSettings.at(2).value, 3u);
  EXPECT_EQ(config.biosSettings.at(2).bitWidth, 1);
  EXPECT_EQ(config.biosSettings.at(153).value, 1u);
  // Without "bitWidth" a setting is 8 bits wide, and a value may be written as "0x3".
  EXPECT_EQ(config.biosSettings.at(153).bitWidth, 8);
}

// Members given change only their own fields, and everything else keeps the defaults checked
// above.
TEST(BiosConfig, MembersChangeOnlyWhatTheyName) {
  const BiosConfig config = Parse({
      {"identity", {{"version", {2, "0x12", "0x15", "0x41", "0x90"}}, {"build", "0x1234"}, {"serial", "ABCDE99999"}}},
      {"ec", {{"bus", 7}, {"bytes", {{"0x08", 3}}}}},
      {"me", {{"kind", "TXE"}, {"sku", 2}}},
      {"batteries", {{{"version", {5, 6, 7, 8}}}}},
      {"usbPd", {{{"value", "0x0102030405060708"}}, {{"present", false}}}},
      {"updateInterface", {{"minor", 4}, {"uploadFlags", {2, 3}}}},
      {"statuses", {{"0x1304", "0xE1"}}},
      {"ecFlagWord", 2},
      {"checkResults", {{"bios", {0, 129, 255}}, {"usbPd", {31}}}},
      {"supported", {{"0", "0x3F"}}},
  });
  EXPECT_EQ(config.identity.biosId, "KVLU14A1");
  // A version byte may be written as a hex string: "0x41" is stored as 'A'.
  EXPECT_EQ(config.identity.version, (VersionBytes{2, 0x12, 0x15, 'A', 0x90}));
  EXPECT_EQ(config.identity.build, 0x1234);
  // "ABCDE99999" splits into five characters and the number 99999.
  EXPECT_EQ(config.identity.serialCharacters, "ABCDE");
  EXPECT_EQ(config.identity.serialNumber, 99999u);
  // Bus 7 counts as eSPI, while the EC id keeps its default.
  EXPECT_TRUE(config.ec.IsEspi());
  EXPECT_EQ(config.ec.id, 0x21);
  // "bytes" keys are hex strings: "0x08" sets byte 8.
  EXPECT_EQ(config.ec.bytes.at(8), 3);
  EXPECT_EQ(config.me.kind, EngineKind::Txe);
  EXPECT_EQ(config.me.capsuleSku, 2);  // follows the current SKU unless given
  // The capsule version likewise follows the current version when not given.
  EXPECT_EQ(config.me.capsuleVersion, config.me.version);
  // A one-entry list replaces both default batteries, and an entry without "present" is present.
  ASSERT_EQ(config.batteries.size(), 1u);
  EXPECT_TRUE(config.batteries[0].present);
  // A 64-bit value is read from a hex string.
  EXPECT_EQ(config.usbPd[0].value, 0x0102030405060708u);
  EXPECT_TRUE(config.usbPd[0].present);
  EXPECT_FALSE(config.usbPd[1].present);
  EXPECT_EQ(config.updateInterface.minor, 4);
  // Giving "minor" leaves the upload size at its default.
  EXPECT_EQ(config.updateInterface.upload, 0x8000);
  EXPECT_EQ(config.updateInterface.uploadFlags, (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(config.statuses.at(0x1304), 0xE1);
  EXPECT_EQ(config.ecFlagWord, 2);
  // Check results are lists of bit numbers. Bit 0 is 0x01 in byte 0, bit 129 is 0x02 in byte 16,
  // and bit 255 is 0x80 in byte 31.
  EXPECT_EQ(config.checkResults.bios[0], 0x01);
  EXPECT_EQ(config.checkResults.bios[16], 0x02);
  EXPECT_EQ(config.checkResults.bios[31], 0x80);
  // The usbPd result is one 32-bit word, so bit 31 gives 0x80000000.
  EXPECT_EQ(config.checkResults.usbPd, 0x80000000u);
  // "supported" replaces the default map, whose entries 0 and 1 are gone.
  EXPECT_EQ(config.supported, (std::map<uint32_t, uint32_t>{{0, 0x3F}}));
}

// A "bios" member and the exact error text it must produce.
struct BadMember {
  json member;
  std::string error;
};

class BiosConfigErrors : public ::testing::TestWithParam<BadMember> {};

// Every error path starts at "/bios".
TEST_P(BiosConfigErrors, NameTheMember) {
  BiosConfig config;
  std::string error;
  EXPECT_FALSE(ParseBiosConfig(json{{"bios", GetParam().member}}, config, error));
  EXPECT_EQ(error, GetParam().error);
}

// The cases cover several points. A signed -1 is "expected an unsigned number" rather than "not a
// number". Bit limits follow the result width (31 for me, 255 for bios). "size" and "data" exclude
// each other. In the last variable case the size range is reported before the missing "name" and
// "guid", because the first error wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, BiosConfigErrors,
    ::testing::Values(
        BadMember{{{"identiti", {}}}, "/bios/identiti: unknown member"},
        BadMember{{{"identity", {{"biosId", "KVLU14A1KVLU14A1X"}}}}, "/bios/identity/biosId: longer than 16 bytes"},
        BadMember{{{"identity", {{"version", {1, 0, 16, 0}}}}}, "/bios/identity/version: expected a list of 5 numbers"},
        BadMember{{{"identity", {{"version", {1, 0, "0x100", 0, 0}}}}},
                  "/bios/identity/version/2: out of range (at most 255)"},
        BadMember{{{"identity", {{"serial", "KVL42"}}}},
                  "/bios/identity/serial: expected 5 characters and a number below 16777216 (\"ABCDE12345\") or \"\""},
        BadMember{{{"ec", {{"id", "twelve"}}}}, "/bios/ec/id: not a number"},
        BadMember{{{"ec", {{"bytes", {{"0x100", 1}}}}}}, "/bios/ec/bytes/0x100: out of range (at most 255)"},
        BadMember{{{"me", {{"kind", "CSME"}}}}, "/bios/me/kind: expected \"ME\", \"TXE\" or \"none\""},
        BadMember{{{"batteries", {{{"present", 1}}}}}, "/bios/batteries/0/present: expected true or false"},
        BadMember{{{"usbPd", {json::object(), json::object(), json::object()}}}, "/bios/usbPd: at most 2 controllers"},
        BadMember{{{"updateInterface", {{"upload", -1}}}}, "/bios/updateInterface/upload: expected an unsigned number"},
        BadMember{{{"statuses", {{"0x1304", 256}}}}, "/bios/statuses/0x1304: out of range (at most 255)"},
        BadMember{{{"checkResults", {{"me", {32}}}}}, "/bios/checkResults/me/0: bit number above 31"},
        BadMember{{{"checkResults", {{"bios", {256}}}}}, "/bios/checkResults/bios/0: bit number above 255"},
        BadMember{{{"supported", {1, 2}}}, "/bios/supported: expected an object of masks by category"},
        BadMember{{{"variables", {{{"name", "Setup"}}}}}, "/bios/variables/0: a variable needs \"name\" and \"guid\""},
        BadMember{{{"variables", {{{"name", "Setup"}, {"guid", "{EC87D643}"}}}}},
                  "/bios/variables/0/guid: expected a GUID (\"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\")"},
        BadMember{{{"variables", {{{"name", "A"}, {"guid", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"}, {"data", "00"},
                                   {"size", 1}}}}},
                  "/bios/variables/0/size: give either \"size\" or \"data\""},
        BadMember{{{"variables", {{{"size", 65536}}}}}, "/bios/variables/0/size: out of range (at most 65535)"},
        BadMember{{{"biosSettings", {{"2", {{"bitWidth", 0}}}}}}, "/bios/biosSettings/2/bitWidth: expected 1 to 32"},
        BadMember{{{"biosSettings", {{"256", json::object()}}}}, "/bios/biosSettings/256: out of range (at most 255)"},
        BadMember{json::array(), "/bios: expected an object"}));

// Firmware written by FirmwareToJson must parse back as the same firmware, including the fields
// changed here from the defaults.
TEST(BiosConfig, FirmwareReadsBackAsTheSameFirmware) {
  BiosConfig changed = DefaultBiosConfig();
  changed.identity.version = {1, 0, 0x11, 'B', 0x90};
  // A non-ASCII serial byte must survive the round trip.
  changed.identity.serialCharacters = "\xFF";
  changed.me.kind = EngineKind::None;
  changed.batteries[1] = Battery{true, {9, 8, 7, 6}};
  changed.baseEc = BaseEc{true, {2, 1, 3, 0, 0}, 0x42};
  changed.usbPd[1] = UsbPdController{true, 0xFEDCBA9876543210u, false};

  BiosConfig read;
  std::string error;
  ASSERT_TRUE(ParseBiosConfig(json{{"bios", FirmwareToJson(changed)}}, read, error)) << error;
  EXPECT_EQ(read.identity.version, changed.identity.version);
  EXPECT_EQ(read.identity.serialCharacters, "\xFF");
  EXPECT_EQ(read.me.kind, EngineKind::None);
  EXPECT_EQ(read.batteries[1].version, changed.batteries[1].version);
  EXPECT_TRUE(read.baseEc.present);
  EXPECT_EQ(read.baseEc.id, 0x42);
  EXPECT_EQ(read.usbPd[1].value, changed.usbPd[1].value);
  // A false ready flag must survive the round trip too.
  EXPECT_FALSE(read.usbPd[1].ready);
}

}  // namespace
}  // namespace simulator::bios
