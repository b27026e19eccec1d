// NVRAM stores written by the builder, read back through the program's store reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "firmware/image/guid.h"
#include "firmware/image/nvram_store.h"
#include "small_images.h"

namespace fwimage::testing {
namespace {

// The same GUID in text and in MakeGuid parts. The two must agree, or Find would look under a
// vendor the builder never wrote.
constexpr const char* kVendor = "3E1A9B52-6C0D-4F7A-8E25-D14B70C9A6F3";
const base::Guid kVendorGuid =
    base::MakeGuid(0x3E1A9B52, 0x6C0D, 0x4F7A, {0x8E, 0x25, 0xD1, 0x4B, 0x70, 0xC9, 0xA6, 0xF3});

// A ROM holding one NVRAM store with these variables; returns the image.
std::vector<uint8_t> ImageWithStore(const Json& variables, const Json& extra = Json::object()) {
  // update merges extra's members such as size or guid_slots into the store, replacing any with
  // the same key.
  Json store = {{"variables", variables}};
  store.update(extra);
  // The smallest BIOS description: a 0x10000-byte ROM with one volume whose one file is the store.
  Json description = {
      {"kind", "bios"},
      {"rom", {{"size", "0x10000"}, {"volumes", Json::array({{{"files", Json::array({{{"nvram_store", store}}})}}})}}}};
  return Build(description);
}

std::optional<firmware::NvramVariable> Find(const std::vector<uint8_t>& image, std::u16string_view name) {
  // A missing store marks the test failed without stopping it and returns nullopt, so the caller's
  // ASSERT_TRUE stops it instead.
  const auto body = firmware::FindNvramStore(image);
  if (!body) {
    ADD_FAILURE() << "no store";
    return std::nullopt;
  }
  return firmware::NvramStore(*body).Find(name, kVendorGuid);
}

// Every variable built here uses kVendor, which Find depends on.
Json Variable(const char* name, Json data) { return {{"name", name}, {"guid", kVendor}, {"data", std::move(data)}}; }

TEST(NvramRoundTrip, NamesGuidSlotsAndGuidInRecord) {
  Json ascii = Variable("AsciiName", {{"hex", "11 22"}});
  Json wide = Variable("Wide\u00e9Name", {{"hex", "33"}});
  wide["name_encoding"] = "utf16";
  Json inline_guid = Variable("Inline", {{"hex", "44 55 66"}});
  inline_guid["guid_in_record"] = true;
  // Another vendor's slot first, so that ours is slot 1.
  const std::vector<uint8_t> image = ImageWithStore(Json::array({ascii, wide, inline_guid}),
                                                    {{"guid_slots", {"8BE4DF61-93CA-11D2-AA0D-00E098032B8C"}}});
  const auto a = Find(image, u"AsciiName");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(std::vector<uint8_t>(a->data.begin(), a->data.end()), (std::vector<uint8_t>{0x11, 0x22}));
  const auto w = Find(image, u"Wide\u00e9Name");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->dataSize, 1u);
  const auto i = Find(image, u"Inline");
  ASSERT_TRUE(i.has_value());
  EXPECT_EQ(i->dataSize, 3u);
  // Name lookup is case-sensitive, so the lowercase name finds nothing.
  EXPECT_FALSE(Find(image, u"asciiname").has_value());
}

TEST(NvramRoundTrip, UpdatesMakeTheLastFollowUpCurrent) {
  Json twice = Variable("Twice", {{"pattern", "code"}, {"size", 100}});
  // The two updates are written after the original 100 bytes. The last one, 0A..0E, must be the
  // current data.
  twice["updates"] = Json::array({Json{{"hex", "01 02 03"}}, Json{{"hex", "0A 0B 0C 0D 0E"}}});
  twice["extended_header"] = {{"checksum", true}};
  Json after = Variable("After", {{"hex", "FF"}});
  const std::vector<uint8_t> image = ImageWithStore(Json::array({twice, after}));
  const auto variable = Find(image, u"Twice");
  ASSERT_TRUE(variable.has_value());
  EXPECT_EQ(std::vector<uint8_t>(variable->data.begin(), variable->data.end()),
            (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
  // Finding "After" shows the store walk steps over all three records of "Twice".
  EXPECT_TRUE(Find(image, u"After").has_value()) << "the walk steps over the follow-ups";
}

// attributes is either flag text or a number, and uefi is the value the reader must return.
struct AttributeCase {
  Json attributes;
  uint32_t uefi;
};

TEST(NvramRoundTrip, AttributesComeBackAsUefiAttributes) {
  // From these pairs: NV|BS is 0x3 and RT adds 0x4, HR 0x8, AT 0x10 and TA 0x20. A number such as
  // 7 is accepted as is.
  const std::vector<AttributeCase> cases = {
      {"NV|BS", 0x3}, {"NV|BS|RT", 0x7}, {7, 0x7}, {"NV|BS|HR", 0xB}, {"NV|BS|AT", 0x13}, {"NV|BS|RT|TA", 0x27},
  };
  for (const AttributeCase& c : cases) {
    Json variable = Variable("V", {{"hex", "00 01"}});
    variable["attributes"] = c.attributes;
    const auto found = Find(ImageWithStore(Json::array({variable})), u"V");
    ASSERT_TRUE(found.has_value()) << c.attributes.dump();
    EXPECT_EQ(found->attributes, c.uefi) << c.attributes.dump();
    // Attributes such as AT and TA may add an extended header, but dataSize must still count only
    // the two data bytes.
    EXPECT_EQ(found->dataSize, 2u) << c.attributes.dump() << ": the extended header is not data";
  }
}

TEST(NvramRoundTrip, DeletedVariableIsNotFoundAndLaterOneIs) {
  Json deleted = Variable("Gone", {{"hex", "01"}});
  // The first "Gone" record is marked deleted, so the lookup must skip it and return the later
  // two-byte record.
  deleted["valid"] = false;
  const std::vector<uint8_t> image = ImageWithStore(Json::array({deleted, Variable("Gone", {{"hex", "02 03"}})}));
  const auto found = Find(image, u"Gone");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->dataSize, 2u);
}

TEST(NvramRoundTrip, StoreSizeLeavesFreeSpaceBeforeTheSlots) {
  // With size 0x800, the body is exactly 0x800 bytes, leaving free space between the one record
  // and the GUID slots.
  const std::vector<uint8_t> image = ImageWithStore(Json::array({Variable("V", {{"hex", "01"}})}), {{"size", "0x800"}});
  const auto body = firmware::FindNvramStore(image);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->size(), 0x800u);
  EXPECT_TRUE(firmware::NvramStore(*body).Find(u"V", kVendorGuid).has_value());
}

TEST(NvramRoundTrip, StdDefaultsSetupNeedsRuntimeAttribute) {
  Json description = SmallBios();
  EXPECT_TRUE(firmware::LookUpSetupVariableSizes(Build(description), nullptr).has_value());
  // The inner store is the data of the outer store's variables[1], which the lookup reads as
  // StdDefaults.
  Json& inner = description["rom"]["volumes"][0]["files"][0]["nvram_store"]["variables"][1]["data"]["store"];
  // With RT removed from the inner Setup, LookUpSetupVariableSizes no longer finds the sizes.
  inner["variables"][0]["attributes"] = "NV|BS";
  EXPECT_FALSE(firmware::LookUpSetupVariableSizes(Build(description), nullptr).has_value());
}

TEST(NvramRoundTrip, StdDefaultsSizesFollowUpdatesOfTheInnerSetup) {
  Json description = SmallBios();
  Json& inner = description["rom"]["volumes"][0]["files"][0]["nvram_store"]["variables"][1]["data"]["store"];
  // A 48-byte update replaces Setup's original data, so 48 is the size reported. AMITSESetup must
  // still be found at 16 bytes, with a UTF-16 name and its GUID in the record.
  inner["variables"][0]["updates"] = Json::array({Json{{"pattern", "zero"}, {"size", 48}}});
  inner["variables"][1]["name_encoding"] = "utf16";
  inner["variables"][1]["guid_in_record"] = true;
  const auto sizes = firmware::LookUpSetupVariableSizes(Build(description), nullptr);
  ASSERT_TRUE(sizes.has_value());
  EXPECT_EQ(sizes->setup, 48u);
  EXPECT_EQ(sizes->amiTseSetup, 16u);
}

}  // namespace
}  // namespace fwimage::testing
