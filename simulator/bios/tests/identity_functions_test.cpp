// The identity reads answer the machine's firmware at the offsets the program reads.
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// One identity read: the bios member to build from, the function, the request bytes, the reply
// length, the expected status, and the bytes expected at given reply offsets.
struct IdentityCase {
  const char* name;
  json biosMember;  // null: the default machine
  uint16_t function;
  Bytes request;
  uint16_t replyLength;
  uint8_t status;
  std::vector<std::pair<size_t, Bytes>> expected;  // reply bytes at offsets (status 0)
};

class IdentityFunctions : public BiosFixture, public ::testing::WithParamInterface<IdentityCase> {};

// Builds the BIOS from the case's member, makes one call, checks the status, then checks each
// expected slice. Failing cases list no bytes, so only the status is checked for them.
TEST_P(IdentityFunctions, ReplyBytesAtTheirOffsets) {
  const IdentityCase& c = GetParam();
  Make(c.biosMember);
  const Bytes reply = Call(c.function, c.request, c.replyLength);
  ASSERT_EQ(reply[0], c.status);
  for (const auto& [offset, bytes] : c.expected) {
    EXPECT_EQ(Slice(reply, offset, bytes.size()), bytes) << "at offset " << offset;
  }
}

// Pads the text with zeros to a fixed field width, and cuts it if it is longer.
Bytes Text(const std::string& text, size_t width) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(width, 0);
  return bytes;
}

// Hex strings are read as numbers: the base EC version's "0x10" comes back as byte 0x10. The USB
// PD values are served little-endian, from the offset in the third request byte. Controller 0 at
// offset 0 gives 0x11, 0x22, 0x33. Controller 1, chosen by 0x10 in the fourth byte, at offset 5
// gives 0x03, 0x02, 0x01.
const json kBaseEcAndUsbPd = {
    {"ec", {{"id", "0x99"}}},
    {"baseEc", {{"present", true}, {"version", {2, "0x10", "0x05", "0x41", "0x12"}}, {"id", "0x55"}}},
    {"usbPd", {{{"value", "0x8877665544332211"}}, {{"value", "0x0102030405060708"}}}},
};

// Each version number is returned as a little-endian 16-bit word: TXE 3, 1, 2, 4 comes back as
// 3,0,1,0,2,0,4,0. For the base EC, fourth byte 0 gives the first three version bytes, 1 gives the
// last two, and third byte 2 gives the id. Having a base EC and USB PD also makes the EC id read
// 0x99 instead of 0x21. A reply length of 40, below the 80 that kMF011F fills, gives
// kStatusBadRequest. A statuses entry forces its function's status, here 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityFunctions,
    ::testing::Values(
        IdentityCase{"BiosInformation", nullptr, kMF011F, {0, 0}, 80, 0,
                     {{8, Text("KVLU14A1", 16)},
                      {32, {1, 0x00, 0x10, 0, 0}},
                      {40, {0, 0, 1, 0}},  // build 0, sVer 1
                      {48, {'K', 'V', 'L', 'S', 'N', 42, 0, 0}},
                      {56, Text("KV1401", 20)}}},
        IdentityCase{"LpcEcVersion", nullptr, kMF020F, {}, 16, 0, {{9, {1, 0x50, 0x18, 0x20, 0}}}},
        IdentityCase{"EcBus", nullptr, kMF021B, {0x00}, 9, 0, {{8, {3}}}},
        IdentityCase{"EcId", nullptr, kMF021B, {0xF8}, 9, 0, {{8, {0x21}}}},
        IdentityCase{"PowerFlags", nullptr, kMF021B, {0x08}, 9, 0, {{8, {3}}}},
        IdentityCase{"EcByteFromProfile", json{{"ec", {{"bytes", {{"0x40", 7}}}}}}, kMF021B, {0x40}, 9, 0, {{8, {7}}}},
        IdentityCase{"EcByteUnknown", nullptr, kMF021B, {0x40}, 9, kStatusFailed, {}},
        IdentityCase{"NoEc", json{{"ec", {{"present", false}}}}, kMF020F, {}, 16, kStatusFailed, {}},
        IdentityCase{"Battery0", nullptr, kMF0248, {0, 0}, 18, 0, {{8, {1, 0, 1, 0, 2, 0, 3, 0, 4, 0}}}},
        IdentityCase{"Battery1NotPresent", nullptr, kMF0248, {1, 0}, 18, 0, {{8, {0, 0}}}},
        IdentityCase{"Battery2NoSlot", nullptr, kMF0248, {2, 0}, 18, kStatusFailed, {}},
        IdentityCase{"MeVersion", nullptr, kMF02B0, {}, 16, 0, {{8, {16, 0, 1, 0, 25, 0, 0x8C, 0x07}}}},
        IdentityCase{"MeIsNoTxe", nullptr, kMF02E1, {}, 16, kStatusFailed, {}},
        IdentityCase{"MeSku", nullptr, kMF02B3, {0, 0, 0, 0}, 12, 0, {{8, {1, 0}}}},
        IdentityCase{"TxeVersion", json{{"me", {{"kind", "TXE"}, {"version", {3, 1, 2, 4}}}}}, kMF02E1, {}, 16, 0,
                     {{8, {3, 0, 1, 0, 2, 0, 4, 0}}}},
        IdentityCase{"TxeIsNoMe", json{{"me", {{"kind", "TXE"}}}}, kMF02B0, {}, 16, kStatusFailed, {}},
        IdentityCase{"NoEngineSku", json{{"me", {{"kind", "none"}}}}, kMF02B3, {0, 0, 0, 0}, 12, kStatusFailed, {}},
        IdentityCase{"NoBaseEc", nullptr, kMF021E, {0xC0, 0xC4, 0, 0}, 12, kStatusFailed, {}},
        IdentityCase{"BaseEcVersion", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xC4, 0, 0}, 12, 0, {{8, {0, 2, 0x10, 0x05}}}},
        IdentityCase{"BaseEcSuffix", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xC4, 0, 1}, 12, 0, {{8, {0, 0x41, 0x12}}}},
        IdentityCase{"BaseEcId", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xC4, 2, 0}, 12, 0, {{8, {0, 0x55}}}},
        IdentityCase{"NoUsbPd", nullptr, kMF021E, {0xC0, 0xDE, 0, 0}, 12, kStatusFailed, {}},
        IdentityCase{"UsbPd0Bytes0", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xDE, 0, 0}, 12, 0, {{8, {0, 0x11, 0x22, 0x33}}}},
        IdentityCase{"UsbPd0Bytes3", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xDE, 3, 0}, 12, 0, {{8, {0, 0x44, 0x55, 0x66}}}},
        IdentityCase{"UsbPd1Bytes5", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xDE, 5, 0x10}, 12, 0, {{8, {0, 0x03, 0x02, 0x01}}}},
        IdentityCase{"UsbPd1Ready", kBaseEcAndUsbPd, kMF021E, {0xC0, 0xBD, 4, 5}, 12, 0, {{8, {0}}}},
        IdentityCase{"UsbPd1NotReady", json{{"usbPd", {{{"present", false}}, {{"ready", false}}}}}, kMF021E,
                     {0xC0, 0xBD, 4, 5}, 12, 0, {{8, {1}}}},
        IdentityCase{"UsbPd1Absent", nullptr, kMF021E, {0xC0, 0xBD, 4, 5}, 12, kStatusFailed, {}},
        IdentityCase{"EcIdForUsbPd1Gate", kBaseEcAndUsbPd, kMF021B, {0xF8}, 9, 0, {{8, {0x99}}}},
        IdentityCase{"ReplyTooShort", nullptr, kMF011F, {0, 0}, 40, kStatusBadRequest, {}},
        IdentityCase{"StatusOverride", json{{"statuses", {{"0x020F", 4}}}}, kMF020F, {}, 16, 4, {}}),
    [](const ::testing::TestParamInfo<IdentityCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace simulator::bios::testing
