// The update interface and the capsule upload: chunks kept at their offsets, refusals, resets.
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

Bytes Chunk(uint16_t flag, uint32_t offset, const Bytes& data) {
  return Join({Le16(flag), Le16(static_cast<uint16_t>(data.size())), Le32(offset), data});
}

class Upload : public BiosFixture {};

TEST_F(Upload, InterfaceInformation) {
  Make({{"updateInterface", {{"flags", "0x11223344"}, {"romSize", "0x2000000"}, {"biosSize", "0x1000000"}}}});
  const Bytes reply = Call(kMF1300, {}, 26);
  ASSERT_EQ(reply[0], 0);
  EXPECT_EQ(Slice(reply, 8, 18), Join({Le16(0), Le16(7), Le32(0x11223344), Le32(0x2000000), Le32(0x1000000), Le16(0x8000)}));
}

TEST_F(Upload, InterfaceStatusOverride) {
  Make({{"statuses", {{"0x1300", 7}}}});
  EXPECT_EQ(Call(kMF1300, {}, 26)[0], 7);
}

TEST_F(Upload, ChunksLandAtTheirOffsetsInAnyOrder) {
  Make();
  const Bytes a(0x10, 0xAA), b(0x20, 0xBB), c(0x08, 0xCC);
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0x30, b), 8)[0], 0);
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0x00, a), 8)[0], 0);
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0x10, c), 8)[0], 0);
  Bytes expected(0x50, 0);
  std::copy(a.begin(), a.end(), expected.begin());
  std::copy(c.begin(), c.end(), expected.begin() + 0x10);
  std::copy(b.begin(), b.end(), expected.begin() + 0x30);
  EXPECT_EQ(bios_->uploaded(2), expected);

  // A later chunk overwrites; other flags keep their own buffers.
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0x00, {1, 2}), 8)[0], 0);
  EXPECT_EQ(Slice(bios_->uploaded(2), 0, 3), (Bytes{1, 2, 0xAA}));
  EXPECT_EQ(Call(kMF1301, Chunk(3, 0x04, {9}), 8)[0], 0);
  EXPECT_EQ(bios_->uploaded(3), (Bytes{0, 0, 0, 0, 9}));
  EXPECT_EQ(bios_->uploaded(2).size(), 0x50u);
}

// The buffer takes the reported ROM size at once; a capsule running past it still lands whole.
TEST_F(Upload, CapsulePastTheReportedRomSizeLandsWhole) {
  Make({{"updateInterface", {{"romSize", "0x40"}}}});
  Bytes expected;
  for (uint32_t offset = 0; offset < 0x100; offset += 0x18) {
    const Bytes data(0x18, static_cast<uint8_t>(offset));
    ASSERT_EQ(Call(kMF1301, Chunk(2, offset, data), 8)[0], 0) << offset;
    expected.insert(expected.end(), data.begin(), data.end());
  }
  EXPECT_EQ(bios_->uploaded(2), expected);
}

TEST_F(Upload, SizeZeroResetsThatFlagOnly) {
  Make();
  ASSERT_EQ(Call(kMF1301, Chunk(2, 0, Bytes(0x40, 1)), 8)[0], 0);
  ASSERT_EQ(Call(kMF1301, Chunk(3, 0, Bytes(0x40, 2)), 8)[0], 0);
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0, {}), 8)[0], 0);
  EXPECT_TRUE(bios_->uploaded(2).empty());
  EXPECT_EQ(bios_->uploaded(3).size(), 0x40u);
  ASSERT_EQ(Call(kMF1301, Chunk(2, 0x10, {7}), 8)[0], 0);
  EXPECT_EQ(bios_->uploaded(2), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
}

TEST_F(Upload, RefusedChunks) {
  Make({{"updateInterface", {{"upload", "0x1000"}}}});
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0, Bytes(0x1000, 1)), 8)[0], 0);
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0, Bytes(0x1001, 1)), 8)[0], kStatusBadRequest);  // longer than Upload
  Bytes shortRequest = Chunk(2, 0, Bytes(0x10, 1));
  shortRequest.pop_back();  // n says 16, 15 bytes follow
  EXPECT_EQ(Call(kMF1301, shortRequest, 8)[0], kStatusBadRequest);
  EXPECT_EQ(Call(kMF1301, Chunk(2, kMaxCapsuleBytes - 1, {1, 2}), 8)[0], kStatusBadRequest);
  EXPECT_EQ(bios_->uploaded(2).size(), 0x1000u);
}

TEST_F(Upload, NoChunkAbove65519Bytes) {
  Make({{"updateInterface", {{"upload", "0xFFFF"}}}});
  EXPECT_EQ(Call(kMF1301, Chunk(2, 0, Bytes(65519, 1)), 8)[0], 0);
  const Bytes tooLong = Chunk(2, 0, Bytes(65520, 1));
  Bytes packet = Packet(kMF1301, tooLong, 8);
  packet[2] = 0xFF;  // the request length cannot say 16 + 65,520; it claims the most it can
  packet[3] = 0xFF;
  misc_->Dispatch(packet);
  EXPECT_EQ(packet[0], kStatusBadRequest);
}

struct FlagCase {
  const char* name;
  json biosMember;
  std::vector<uint16_t> accepted;
};

class UploadFlags : public BiosFixture, public ::testing::WithParamInterface<FlagCase> {};

// The reset probe: an empty upload per flag succeeds exactly for the flags the machine takes.
TEST_P(UploadFlags, ResetProbe) {
  Make(GetParam().biosMember);
  std::vector<uint16_t> accepted;
  for (uint16_t flag = 0; flag <= 9; ++flag) {
    if (Call(kMF1301, Chunk(flag, 0, {}), 8)[0] == 0) accepted.push_back(flag);
  }
  EXPECT_EQ(accepted, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadFlags,
    ::testing::Values(FlagCase{"DefaultMachine", nullptr, {2, 3, 4, 5}},
                      FlagCase{"EspiMachineWithUsbPdAndBaseEc",
                               json{{"ec", {{"bus", 6}}}, {"baseEc", {{"present", true}}}, {"usbPd", {json::object()}},
                                    {"me", {{"kind", "none"}}}},
                               {2, 4, 6, 7, 8}},
                      FlagCase{"Interface4", json{{"updateInterface", {{"minor", 4}}}}, {1, 2, 3}},
                      FlagCase{"Interface5", json{{"updateInterface", {{"minor", 5}}}}, {2, 3, 4, 5}},
                      FlagCase{"Interface3", json{{"updateInterface", {{"minor", 3}}}}, {0, 1}},
                      FlagCase{"ListedFlags", json{{"updateInterface", {{"uploadFlags", {0, 9}}}}}, {0, 9}}),
    [](const ::testing::TestParamInfo<FlagCase>& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
}  // namespace simulator::bios::testing
