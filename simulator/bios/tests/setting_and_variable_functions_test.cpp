// MF010C answers the profile's BIOS settings and MF011A its variable store, at the offsets the
// program reads.
#include <gtest/gtest.h>

#include <string>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// The same GUID as kLanguage's "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9", in the byte order where the
// first three fields are little-endian.
const Bytes kSetupGuid = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                          0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};

// Name in UTF-16 with terminator, GUID, attributes 0, buffer size and that many zero bytes.
Bytes VariableRequest(const std::u16string& name, const Bytes& guid, uint16_t bufferSize, bool terminated = true) {
  Bytes request;
  // Each UTF-16 unit is written low byte first.
  for (const char16_t unit : name) {
    request.push_back(static_cast<uint8_t>(unit));
    request.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // Unterminated requests carry only the name bytes: no terminator, GUID or fields.
  if (!terminated) return request;
  return Join({request, Le16(0), guid, Le32(0), Le16(bufferSize), Bytes(bufferSize, 0)});
}

struct VariableCase {
  const char* name;
  // For the default machine, "Setup" is stored with attributes 7 and a size of 1024.
  json biosMember;  // null: the default machine
  std::u16string variable;
  Bytes guid;
  uint16_t bufferSize;
  uint8_t status;
  uint32_t attributes;  // status 0 and 5
  uint16_t size;        // status 0 and 5
  Bytes data;           // status 0
};

class GetVariable : public BiosFixture, public ::testing::WithParamInterface<VariableCase> {};

TEST_P(GetVariable, AnswersFromTheStore) {
  const VariableCase& c = GetParam();
  Make(c.biosMember);
  const Bytes request = VariableRequest(c.variable, c.guid, c.bufferSize);
  // The reply is as long as the request, so the store can answer with up to bufferSize data bytes
  // in place.
  const Bytes reply = Call(kMF011A, request, static_cast<uint16_t>(8 + request.size()));
  ASSERT_EQ(reply[0], c.status);
  // Statuses other than success and buffer-too-small carry no fields to check.
  if (c.status != 0 && c.status != kStatusBufferTooSmall) return;
  // g is the offset of the echoed GUID: the 8-byte header, the name and its 2-byte terminator. For
  // "Lang" it is 8 + 8 + 2 = 18, so attributes are at 34, size at 38 and data at 40.
  const size_t g = 8 + 2 * c.variable.size() + 2;
  EXPECT_EQ(Slice(reply, g + 16, 4), Le32(c.attributes));
  EXPECT_EQ(Slice(reply, g + 20, 2), Le16(c.size));
  if (c.status == 0) {
    EXPECT_EQ(Slice(reply, g + 22, c.size), c.data);
  }
}

const json kLanguage = {{"variables", {{{"name", "Lang"}, {"guid", "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"},
                                        {"attributes", 3}, {"data", "65 6E 2D 55 53"}}}}};

// A 4-byte buffer is one short of the 5-byte "Lang" value and gets its size back. Names are
// matched with case, and a profile with "variables" replaces the default store, so "Setup" is
// gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetVariable,
    ::testing::Values(VariableCase{"SetupSizeQuery", nullptr, u"Setup", kSetupGuid, 0, kStatusBufferTooSmall, 7, 1024, {}},
                      VariableCase{"BufferOneShort", kLanguage, u"Lang", kSetupGuid, 4, kStatusBufferTooSmall, 3, 5, {}},
                      VariableCase{"Read", kLanguage, u"Lang", kSetupGuid, 5, 0, 3, 5, {'e', 'n', '-', 'U', 'S'}},
                      VariableCase{"LargerBuffer", kLanguage, u"Lang", kSetupGuid, 16, 0, 3, 5, {'e', 'n', '-', 'U', 'S'}},
                      VariableCase{"NameCaseCounts", nullptr, u"setup", kSetupGuid, 0, kStatusVariableNotFound, 0, 0, {}},
                      VariableCase{"OtherVendor", nullptr, u"Setup", Bytes(16, 0), 0, kStatusVariableNotFound, 0, 0, {}},
                      VariableCase{"ProfileReplacesTheStore", kLanguage, u"Setup", kSetupGuid, 0,
                                   kStatusVariableNotFound, 0, 0, {}}),
    [](const ::testing::TestParamInfo<VariableCase>& caseInfo) { return std::string(caseInfo.param.name); });

using VariableRequests = BiosFixture;

TEST_F(VariableRequests, MalformedOnesAreRefused) {
  Make();
  const Bytes unterminated = VariableRequest(u"Setup", kSetupGuid, 0, false);
  EXPECT_EQ(Call(kMF011A, unterminated, 40)[0], kStatusBadRequest);
  Bytes noFields = VariableRequest(u"Setup", kSetupGuid, 0);
  // With bufferSize 0 the request ends in 4 attribute bytes and 2 size bytes. Cutting 4 bytes
  // leaves those fields incomplete.
  noFields.resize(noFields.size() - 4);
  EXPECT_EQ(Call(kMF011A, noFields, 60)[0], kStatusBadRequest);
  const Bytes request = VariableRequest(u"Setup", kSetupGuid, 0);
  // The reply length is one byte short of echoing the whole request.
  EXPECT_EQ(Call(kMF011A, request, static_cast<uint16_t>(8 + request.size() - 1))[0], kStatusBadRequest)
      << "a reply without room for the size field";
}

Bytes SettingRequest(uint32_t selector, uint32_t tag = 0x90) {
  // Tag, selector, the fixed word 0x010C0090, then 12 zero bytes. The ReadSetting cases use tag
  // 0x90; WrongTag sends 0x91.
  return Join({Le32(tag), Le32(selector), Le32(0x010C0090), Bytes(12, 0)});
}

struct SettingCase {
  const char* name;
  json biosMember;
  Bytes request;
  uint8_t status;
  uint8_t bitWidth;  // status 0
  uint32_t value;    // status 0, as the BIOS holds it
};

class ReadSetting : public BiosFixture, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(ReadSetting, AnswersTheProfilesSetting) {
  const SettingCase& c = GetParam();
  Make(c.biosMember);
  const Bytes reply = Call(kMF010C, c.request, 32);
  ASSERT_EQ(reply[0], c.status);
  if (c.status != 0) return;
  // The reply holds the bit width at byte 12 and the value at offset 20.
  EXPECT_EQ(reply[12], c.bitWidth);
  EXPECT_EQ(Slice(reply, 20, 4), Le32(c.value));
}

// Selector keys are decimal strings. A profile value without a bitWidth is reported 8 bits wide,
// and a value wider than its bitWidth comes back unmasked.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSetting,
    ::testing::Values(
        SettingCase{"HardDiskUnlocked", nullptr, SettingRequest(2), 0, 1, 0},
        SettingCase{"HardDiskLocked", json{{"biosSettings", {{"2", {{"value", 1}}}}}}, SettingRequest(2), 0, 8, 1},
        SettingCase{"ValueBeyondItsWidth", json{{"biosSettings", {{"2", {{"value", "0xFE"}, {"bitWidth", 1}}}}}},
                    SettingRequest(2), 0, 1, 0xFE},
        SettingCase{"OtherSelectorKeepsTheDefault", json{{"biosSettings", {{"153", {{"value", 1}}}}}}, SettingRequest(2),
                    0, 1, 0},
        SettingCase{"UnknownSelector", nullptr, SettingRequest(153), kStatusFailed, 0, 0},
        SettingCase{"WrongTag", nullptr, SettingRequest(2, 0x91), kStatusBadRequest, 0, 0}),
    [](const ::testing::TestParamInfo<SettingCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace simulator::bios::testing
