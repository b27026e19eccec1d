// Descriptions the builder must refuse, each with a message that names the member at fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "small_images.h"

namespace fwimage::testing {
namespace {

// One table row: a name printed beside any failing expectation, an edit applied to a fresh
// SmallBios() description, and the exact message BuildError must return.
struct ErrorCase {
  const char* name;
  std::function<void(Json&)> change;  // applied to SmallBios()
  std::string expected;               // the whole message
};

// Each case breaks one member. The message starts with that member's path, written with array
// elements by index (as in /rom/volumes/1/files/0), followed by the fault.
TEST(DescriptionErrors, MembersAndValues) {
  const std::vector<ErrorCase> cases = {
      {"unknown top-level member", [](Json& d) { d["colour"] = 1; }, "/colour: unknown member"},
      {"unknown nested member",
       [](Json& d) { d["rom"]["volumes"][1]["files"][0]["colour"] = 1; },
       "/rom/volumes/1/files/0/colour: unknown member"},
      {"misspelt member",
       [](Json& d) { d["rom"]["misc_table"]["entries"][0]["updateable"] = d["rom"]["misc_table"]["entries"][0]["updatable"];
                     // Copies the value under the misspelt key before erasing the right one, so
                     // only the key's name changes. Erasing first would make the copy read the
                     // erased member.
                     d["rom"]["misc_table"]["entries"][0].erase("updatable"); },
       "/rom/misc_table/entries/0/updateable: unknown member"},
      {"missing kind", [](Json& d) { d.erase("kind"); }, "/kind: missing"},
      {"missing BIOS id", [](Json& d) { d["rom"]["misc_table"].erase("bios_id"); },
       "/rom/misc_table/bios_id: missing"},
      {"missing file data", [](Json& d) { d["rom"]["volumes"][1]["files"][0].erase("data"); },
       "/rom/volumes/1/files/0/data: missing"},
      {"unknown kind", [](Json& d) { d["kind"] = "bootloader"; },
       "/kind: \"bootloader\" is not one of bios, lpc_ec, base_ec, espi_ec, battery, usbpd"},
      {"negative number", [](Json& d) { d["rom"]["size"] = -1; }, "/rom/size: expected an unsigned number"},
      {"bad number text", [](Json& d) { d["rom"]["size"] = "0xZZ"; },
       "/rom/size: not a number"},
      {"bad GUID", [](Json& d) { d["rom"]["volumes"][1]["files"][0]["guid"] = "5C266089-E103"; },
       "/rom/volumes/1/files/0/guid: expected a GUID"},
      {"bad version", [](Json& d) { d["rom"]["misc_table"]["version"] = "1.00L11"; },
       "/rom/misc_table/version: expected a BIOS version such as \"V1.00L11\", \"V1.00L10A\" or \"V2.12L15 M90\""},
      {"BIOS id too long", [](Json& d) { d["rom"]["misc_table"]["bios_id"] = "KVLU14A1KVLU14A1X"; },
       "/rom/misc_table/bios_id: \"KVLU14A1KVLU14A1X\" is longer than 16 bytes"},
      {"field of a later revision",
       [](Json& d) { d["rom"]["misc_table"]["entries"][0]["revision"] = 1; },
       "/rom/misc_table/entries/0/sver: needs revision 2 or later (the entry has 1)"},
      {"short hash", [](Json& d) { d["rom"]["misc_table"]["entries"][1]["hash"] = "A0A1"; },
       "/rom/misc_table/entries/1/hash: expected 32 bytes as 64 hexadecimal digits"},
      {"unknown pattern", [](Json& d) { d["rom"]["fill"] = "noise"; },
       "/rom/fill: expected one of erased, zero, code, text, random, firmware"},
      {"two content kinds",
       [](Json& d) { d["rom"]["volumes"][1]["files"][0]["data"]["hex"] = "00"; },
       "/rom/volumes/1/files/0/data: give exactly one of \"hex\", \"ascii\", \"utf16\", \"guid\", \"pattern\", \"store\""},
      {"store variable without BS",
       [](Json& d) { d["rom"]["volumes"][0]["files"][0]["nvram_store"]["variables"][0]["attributes"] = "NV|RT"; },
       "/rom/volumes/0/files/0/nvram_store/variables/0/attributes: 0x5 cannot be stored: a store variable is NV|BS, "
       "optionally with RT, HR, AT, TA"},
      {"both wrappers",
       [](Json& d) { d["capsule"] = {{"header_length", "0x200"}}; d["bios_guard"] = Json::object(); },
       "/bios_guard: an image has either a capsule header or a BIOS Guard container, not both"},
      {"header text with the marker", [](Json& d) { d["bios_guard"] = {{"header_text", "A /SPSB"}}; },
       "/bios_guard/header_text: holds \"/SPSB\"; give the signed block as \"spsb\" instead, which adds the marker"},
      {"capsule header out of range", [](Json& d) { d["capsule"] = {{"header_length", "0x100"}}; },
       "/capsule/header_length: 0x100 is not a multiple of 0x10 from 0x200 to 0x2000"},
  };
  // Every case starts from its own SmallBios(), so one case's edit never carries into the next.
  for (const ErrorCase& c : cases) {
    Json description = SmallBios();
    c.change(description);
    // The edited description goes back to text through dump(), because BuildError takes text. The
    // whole message is compared, not just a prefix.
    EXPECT_EQ(BuildError(description.dump()), c.expected) << c.name;
  }
}

// The numbers in these messages follow from SmallBios(). Volume 0 spans 0x10000..0x20000, so an
// offset of 0x18000 falls inside it. 0x4000 bytes at 0xFF000 would end at 0x103000, past the
// 0x100000 ROM. 0x20008 is not a multiple of 0x10. An end volume of 0x1800 bytes starts at
// 0x100000 - 0x1800 = 0xFE800, which is not a multiple of 0x1000. The ROM plus 100 ME bytes is
// 0x100064, not a multiple of 0x10000. 1000 is 0x3E8, and 0x3E8 / 0x10 = 62.5.
TEST(DescriptionErrors, SizesThatDoNotFit) {
  const std::vector<ErrorCase> cases = {
      {"volume too small", [](Json& d) { d["rom"]["volumes"][1]["size"] = "0x1000"; },
       "/rom/volumes/1/size: 0x1000 is too small for the header and files (0x345F bytes)"},
      {"store too small",
       [](Json& d) { d["rom"]["volumes"][0]["files"][0]["nvram_store"]["size"] = 64; },
       "/rom/volumes/0/files/0/nvram_store/size: 0x40 is too small for the records (0xD8 bytes) and the GUID "
       "slots (0x20 bytes)"},
      {"volumes overlap", [](Json& d) { d["rom"]["volumes"][1]["offset"] = "0x18000"; },
       "/rom/volumes/1: offset 0x18000 overlaps /rom/volumes/0 (0x10000..0x20000)"},
      {"volume beyond the ROM", [](Json& d) { d["rom"]["volumes"][1]["offset"] = "0xFF000"; },
       "/rom/volumes/1: 0x4000 bytes at offset 0xFF000 do not fit in the ROM of 0x100000 bytes"},
      {"misaligned volume", [](Json& d) { d["rom"]["volumes"][1]["offset"] = "0x20008"; },
       "/rom/volumes/1: offset 0x20008 puts it at 0x20008 in the scanned bytes, not a multiple of 0x10"},
      {"end volume not 4 KiB aligned", [](Json& d) { d["rom"]["end_volume"]["size"] = "0x1800"; },
       "/rom/end_volume: offset 0xFE800 puts it at 0xFE800 from the ROM start, not a multiple of 0x1000"},
      {"container size too small", [](Json& d) { d["bios_guard"] = {{"size", "0x100000"}}; },
       "/bios_guard/size: 0x100000 is too small for the header and records (0x102826 bytes)"},
      {"container size without end record",
       [](Json& d) { d["bios_guard"] = {{"size", "0x120000"}, {"end_record", false}}; },
       "/bios_guard/size: 0x120000 differs from the records' 0x1027F6 bytes, and only an end record can be followed by "
       "padding"},
      {"capsule parts not a multiple of 64 KiB",
       [](Json& d) { d["capsule"] = {{"header_length", "0x200"}, {"me", {{"pattern", "random"}, {"size", 100}}}}; },
       "/capsule: the ROM (0x100000 bytes) and the ME bytes (0x64) must add up to a multiple of 0x10000, so that the "
       "file length gives the header length"},
      {"ROM size not a multiple of 16", [](Json& d) { d["rom"]["size"] = 1000; },
       "/rom/size: 0x3E8 is not a nonzero multiple of 0x10"},
      {"record too large",
       [](Json& d) {
         // 70000 data bytes are 0x11170. The record adds 0x11 bytes around them, making 0x11181,
         // which is over the 0xFFFE limit.
         d["rom"]["volumes"][0]["files"][0]["nvram_store"]["variables"][0]["data"] = {{"pattern", "zero"}, {"size", 70000}};
       },
       "/rom/volumes/0/files/0/nvram_store/variables/0: a record of 0x11181 bytes is outside 0xB..0xFFFE"},
  };
  for (const ErrorCase& c : cases) {
    Json description = SmallBios();
    c.change(description);
    EXPECT_EQ(BuildError(description.dump()), c.expected) << c.name;
  }
}

// Texts that fail before or outside the SmallBios() shape: valid JSON that is not an object,
// truncated JSON, and the rules of the non-BIOS kinds.
TEST(DescriptionErrors, TextThatIsNoDescription) {
  EXPECT_EQ(BuildError("[1, 2]"), "/: expected an object");
  // Only this fragment is checked, not the whole message.
  EXPECT_NE(BuildError("{\"kind\": ").find("description is not valid JSON"), std::string::npos);
  EXPECT_EQ(BuildError(R"({"kind": "battery", "records": []})"), "/records: a battery image holds at least one record");
  EXPECT_EQ(BuildError(R"({"kind": "battery", "records": [{"target": 0, "version": "1.2.3.4"}]})"),
            "/records/0/version: expected four words such as \"0001.0002.0003.0004\"");
  EXPECT_EQ(BuildError(R"({"kind": "espi_ec", "ec_id": 1, "version": "V1.50L18", "length": 100})"),
            "/length: a record holds at least 272 bytes");
  // The given size, 0x300000, is 3145728, which is above the limit of 2097152 (0x200000).
  EXPECT_EQ(BuildError(R"({"kind": "lpc_ec", "size": "0x300000", "ec_id": 1, "version": "V1.50L18"})"),
            "/size: out of range (at most 2097152)");
}

}  // namespace
}  // namespace fwimage::testing
