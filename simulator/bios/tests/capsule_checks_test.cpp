// What the BIOS reports about an uploaded capsule (MF1302, MF1305, MF1307, MF1308, MF1309 get),
// with the profile's check results and status overrides, and which interface generation has which
// function.
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// Build 0x42 and sVer 2 differ from the defaults, so replies show the capsule's values: 42 00 02
// 00 at offset 40.
RomLayout Successor() {
  RomLayout layout;
  layout.build = 0x0042;
  layout.sVer = 0x0002;
  return layout;
}

// Pads the text with NUL bytes to width, or cuts it if longer.
Bytes Text(const std::string& text, size_t width) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(width, 0);
  return bytes;
}

// Machine with everything: LPC EC, ME, both batteries, base EC and both USB-PD controllers.
const json kFullMachine = {
    {"ec", {{"id", "0x99"}}},
    {"me", {{"capsuleVersion", {16, 1, 30, 2000}}, {"capsuleSku", 2}}},
    {"batteries", {json::object(), json::object()}},
    {"baseEc", {{"present", true}}},
    {"usbPd", {json::object(), json::object()}},
    {"checkResults",
     {{"bios", {0, 129, 255}}, {"me", {1}}, {"battery", {4}}, {"ec", {2}}, {"espiEc", {1}}, {"usbPd", {0, 31}}}},
};

// One MF1308 case: the machine, the upload, the sub-function and index requested, the reply
// length, and the expected bytes at given offsets.
struct SubFunctionCase {
  const char* name;
  json biosMember;
  uint16_t uploadFlag;
  Bytes capsule;
  uint16_t sub;
  uint16_t index;
  uint16_t replyLength;
  std::vector<std::pair<size_t, Bytes>> expected;
};

class ImageInformation : public BiosFixture, public ::testing::WithParamInterface<SubFunctionCase> {};

// MF1307 must accept the upload first. The MF1308 request then carries the sub-function and index
// as two 16-bit words, and each expected slice is compared.
TEST_P(ImageInformation, RepliesPerSubFunction) {
  const SubFunctionCase& c = GetParam();
  Make(c.biosMember);
  Upload(c.uploadFlag, c.capsule);
  ASSERT_EQ(Call(kMF1307, Le32(0), 12)[0], 0);
  const Bytes reply = Call(kMF1308, Join({Le16(c.sub), Le16(c.index)}), c.replyLength);
  ASSERT_EQ(reply[0], 0);
  for (const auto& [offset, bytes] : c.expected) EXPECT_EQ(Slice(reply, offset, bytes.size()), bytes) << "at " << offset;
}

// The BIOS result for bits 0, 129 and 255 of kFullMachine.
Bytes BiosResult() {
  Bytes result(32, 0);
  result[0] = 0x01;
  result[16] = 0x02;
  result[31] = 0x80;
  return result;
}

// Bus 6 makes the EC eSPI. The function changes its copy of the machine.
json Espi(json machine) {
  machine["ec"]["bus"] = 6;
  return machine;
}

// In Me, version words 16, 1, 30 and 2000 appear as little-endian pairs (2000 is D0 07), followed
// by SKU 2 and check bit 1 as 0x2. In Battery1 the reply starts with index 1. BaseEc shares the
// "ec" bits (0x4). UsbPd1 ORs bits 0 and 31 into 0x80000001. The lambda names each case by its
// name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageInformation,
    ::testing::Values(
        SubFunctionCase{"Bios", kFullMachine, 2, WrapCapsuleFile(BuildRom(Successor())), 0, 0, 80,
                        {{8, Text("KVLU14A1", 16)}, {32, {1, 0, 0x11, 0, 0}}, {40, {0x42, 0, 2, 0}}, {48, BiosResult()}}},
        SubFunctionCase{"BiosOfBiosWithMe", kFullMachine, 3, WrapCapsuleFile(BuildRom(Successor()), 0x200, 0x10000), 0,
                        0, 80, {{8, Text("KVLU14A1", 16)}, {32, {1, 0, 0x11, 0, 0}}}},
        SubFunctionCase{"Me", kFullMachine, 3, WrapBiosGuard(BuildRom(Successor()), 2), 1, 0, 28,
                        {{8, {16, 0, 1, 0, 30, 0, 0xD0, 0x07}}, {20, {2, 0}}, {24, Le32(0x2)}}},
        SubFunctionCase{"Battery1", kFullMachine, 4, BatteryRecords({{0, {1, 1, 1, 1}}, {1, {2, 3, 4, 5}}}), 2, 1, 26,
                        {{8, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}}, {22, Le32(0x10)}}},
        SubFunctionCase{"LpcEc", kFullMachine, 5, AmiEcImage(0x10000, 0x99, {1, 0x51, 0x02, 0x20, 0}), 3, 0, 20,
                        {{8, {0x99, 1, 0x51, 0x02, 0x20, 0}}, {16, Le32(0x4)}}},
        SubFunctionCase{"BaseEc", kFullMachine, 6, AmiEcImage(0x30800, 0x55, {2, 0x11, 0x06, 0, 0}, 0x100, true), 4, 0,
                        20, {{8, {0x55, 2, 0x11, 0x06, 0, 0}}, {16, Le32(0x4)}}},
        SubFunctionCase{"EspiEc", Espi(kFullMachine), 7, EspiEcRecord(0x31, {2, 0x01, 0x07, 0, 0x10}), 5, 0, 20,
                        {{8, {0x31, 2, 0x01, 0x07, 0, 0x10}}, {16, Le32(0x2)}}},
        SubFunctionCase{"UsbPd1", kFullMachine, 8, UsbPdRecord(5, 0x1122334455667788u), 6, 1, 76,
                        {{8, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}}, {72, Le32(0x80000001)}}}),
    [](const ::testing::TestParamInfo<SubFunctionCase>& caseInfo) { return std::string(caseInfo.param.name); });

class CapsuleChecks : public BiosFixture {};

// A capsule whose contents do not match its upload flag is not recognised, and the most recent
// upload is the one checked.
TEST_F(CapsuleChecks, UnrecognisedCapsules) {
  Make(kFullMachine);
  EXPECT_EQ(Call(kMF1307, Le32(0), 12)[0], kStatusUnknownCapsule);  // nothing uploaded
  Upload(2, AmiEcImage(0x8000, 1, {}));                               // an EC image under the BIOS flag
  EXPECT_EQ(Call(kMF1307, Le32(0), 12)[0], kStatusUnknownCapsule);
  EXPECT_EQ(Call(kMF1308, Join({Le16(0), Le16(0)}), 80)[0], kStatusUnknownCapsule);
  Upload(4, BatteryRecords({{0, {1, 1, 1, 1}}}));
  // The battery upload is now the latest upload, so it replaces the EC image as the capsule MF1307
  // checks.
  EXPECT_EQ(Call(kMF1307, Le32(0), 12)[0], 0);  // the latest upload counts
  EXPECT_EQ(Call(kMF1308, Join({Le16(2), Le16(1)}), 26)[0], kStatusUnknownCapsule);  // no record for battery 1
  EXPECT_EQ(Call(kMF1308, Join({Le16(1), Le16(0)}), 28)[0], kStatusUnknownCapsule);  // no BIOS-with-ME capsule
  EXPECT_EQ(Call(kMF1308, Join({Le16(7), Le16(0)}), 80)[0], kStatusBadRequest);      // no such sub-function
  EXPECT_EQ(Call(kMF1308, Join({Le16(0), Le16(0)}), 40)[0], kStatusBadRequest);      // reply too short
}

// With minor 4, MF1308 answers sub-function 0 but refuses sub-functions 2 and 5.
TEST_F(CapsuleChecks, SubFunctionsOfLaterInterfacesAreRefused) {
  Make({{"updateInterface", {{"minor", 4}}}});
  Upload(2, BuildRom(Successor()));
  EXPECT_EQ(Call(kMF1308, Join({Le16(0), Le16(0)}), 80)[0], 0);
  EXPECT_EQ(Call(kMF1308, Join({Le16(2), Le16(0)}), 26)[0], kStatusBadRequest);
  EXPECT_EQ(Call(kMF1308, Join({Le16(5), Le16(0)}), 20)[0], kStatusBadRequest);
}

// The overrides replace the statuses of calls that would otherwise succeed.
TEST_F(CapsuleChecks, StatusOverrides) {
  Make({{"statuses", {{"0x1307", "0xE1"}, {"0x1308", "0xF0"}}}});
  Upload(2, BuildRom(Successor()));
  EXPECT_EQ(Call(kMF1307, Le32(0), 12)[0], 0xE1);
  EXPECT_EQ(Call(kMF1308, Join({Le16(0), Le16(0)}), 80)[0], 0xF0);
}

// Minor 3 keeps the legacy check. Its reply holds the current firmware from 8 and the capsule's
// from 64. Bits 128 and 146 land in bytes 16 (0x01) and 18 (146 = 128 + 18, bit 2, so 0x04).
TEST_F(CapsuleChecks, LegacyBiosCheck) {
  Make({{"updateInterface", {{"minor", 3}}}, {"checkResults", {{"bios", {128, 146}}}}});
  EXPECT_EQ(Call(kMF1302, Le32(0), 128)[0], kStatusBadRequest);  // nothing uploaded
  Upload(0, WrapBiosGuard(BuildRom(Successor()), 3));
  const Bytes reply = Call(kMF1302, Le32(0), 128);
  ASSERT_EQ(reply[0], 0);
  EXPECT_EQ(Slice(reply, 8, 16), Text("KVLU14A1", 16));
  EXPECT_EQ(Slice(reply, 24, 2), Le16(0));
  EXPECT_EQ(Slice(reply, 27, 5), (Bytes{1, 0, 0x10, 0, 0}));
  // The serial appears as its characters followed by the number 42 as a byte.
  EXPECT_EQ(Slice(reply, 32, 8), (Bytes{'K', 'V', 'L', 'S', 'N', 42, 0, 0}));
  EXPECT_EQ(Slice(reply, 40, 20), Text("KV1401", 20));
  EXPECT_EQ(Slice(reply, 64, 16), Text("KVLU14A1", 16));
  EXPECT_EQ(Slice(reply, 80, 2), Le16(0x42));
  EXPECT_EQ(Slice(reply, 83, 5), (Bytes{1, 0, 0x11, 0, 0}));
  Bytes result(32, 0);
  result[16] = 0x01;
  result[18] = 0x04;
  EXPECT_EQ(Slice(reply, 96, 32), result);
}

TEST_F(CapsuleChecks, LegacyBiosCheckAnswersTheProfilesStatus) {
  Make({{"updateInterface", {{"minor", 3}}}, {"statuses", {{"0x1302", 2}}}});
  Upload(0, BuildRom(Successor()));
  EXPECT_EQ(Call(kMF1302, Le32(0), 128)[0], 2);
}

// The reply holds the current EC id and version, then the flag word 0x0002, then the capsule's id
// and version.
TEST_F(CapsuleChecks, LegacyEcCheck) {
  Make({{"updateInterface", {{"minor", 4}}}, {"ecFlagWord", "0x0002"}});
  EXPECT_EQ(Call(kMF1305, Le32(0), 22)[0], kStatusNoEcCapsule);
  Upload(1, AmiEcImage(0x8000, 0x21, {1, 0x51, 0x02, 0x20, 0}));
  const Bytes reply = Call(kMF1305, Le32(0), 22);
  ASSERT_EQ(reply[0], 0);
  EXPECT_EQ(Slice(reply, 8, 14), (Bytes{0x21, 1, 0x50, 0x18, 0x20, 0, 0x02, 0, 0x21, 1, 0x51, 0x02, 0x20, 0}));
}

// Sub-function 0 reads a category's mask. Category 1 fails because the profile's map replaced the
// default entries.
TEST_F(CapsuleChecks, SupportedInformation) {
  Make({{"supported", {{"0", "0x3F"}, {"4", "0x101"}}}});
  auto get = [&](uint32_t category) { return Call(kMF1309, Join({Le32(0), Le32(category), Le32(0)}), 20); };
  EXPECT_EQ(Slice(get(0), 16, 4), Le32(0x3F));
  const Bytes ec = get(4);
  EXPECT_EQ(ec[0], 0);
  EXPECT_EQ(Slice(ec, 16, 4), Le32(0x101));
  EXPECT_EQ(get(1)[0], kStatusFailed);
  EXPECT_EQ(Call(kMF1309, Join({Le32(1), Le32(0), Le32(0)}), 20)[0], kStatusBadRequest);  // no sub-function 1
}

struct GenerationCase {
  uint16_t minor;
  uint16_t function;
  uint16_t replyLength;
  bool available;
};

class Generations : public BiosFixture, public ::testing::WithParamInterface<GenerationCase> {};

// Every function gets a 12-byte zero request. An available function only has to answer something
// other than the not-this-interface status.
TEST_P(Generations, FunctionsOfAnotherInterfaceAnswerFF) {
  Make({{"updateInterface", {{"minor", GetParam().minor}}}});
  const uint8_t status = Call(GetParam().function, Join({Le32(0), Le32(0), Le32(0)}), GetParam().replyLength)[0];
  if (GetParam().available) {
    EXPECT_NE(status, kStatusNotThisInterface);
  } else {
    EXPECT_EQ(status, kStatusNotThisInterface);
  }
}

// Minor 3 has the legacy BIOS functions but no capsule functions. From minor 4 the legacy BIOS
// functions are gone while the legacy EC check remains, and from minor 5 that goes too. MF130A is
// absent at 3 and present at 6.
INSTANTIATE_TEST_SUITE_P(Cases, Generations,
                         ::testing::Values(GenerationCase{3, kMF1302, 128, true}, GenerationCase{4, kMF1302, 128, false},
                                           GenerationCase{3, kMF1304, 8, true}, GenerationCase{4, kMF1303, 8, false},
                                           GenerationCase{4, kMF1305, 22, true}, GenerationCase{5, kMF1305, 22, false},
                                           GenerationCase{5, kMF1306, 8, false}, GenerationCase{3, kMF1307, 12, false},
                                           GenerationCase{4, kMF1307, 12, true}, GenerationCase{3, kMF1308, 80, false},
                                           GenerationCase{3, kMF1309, 20, false}, GenerationCase{3, kMF130A, 8, false},
                                           GenerationCase{6, kMF130A, 8, true}));

}  // namespace
}  // namespace simulator::bios::testing
