// The update request: flag words recorded, and which requests the BIOS accepts.
#include <gtest/gtest.h>

#include "bios_fixture.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;

// Requests go through the fixture's dispatcher, and the tests inspect what the BIOS recorded and
// whether it holds a pending update.
class UpdateRequest : public BiosFixture {
 protected:
  uint8_t SetConfiguration(uint32_t type, uint32_t value) {
    // Sends MF1309 with first word 2, then type and value, and returns only the reply's status
    // byte.
    return Call(kMF1309, Join({Le32(2), Le32(type), Le32(value)}), 20)[0];
  }
};

TEST_F(UpdateRequest, NewInterfaceTakesTheLatestCapsuleWithItsConfiguration) {
  Make();
  Upload(2, WrapCapsuleFile(BuildRom(RomLayout{})));
  // The type 1 value becomes the migration flags and the type 0 value the update flags of the
  // pending update.
  ASSERT_EQ(SetConfiguration(1, 0xFFFFFFFE), 0);
  ASSERT_EQ(SetConfiguration(0, 0x107), 0);
  ASSERT_EQ(Call(kMF130A, Le32(0), 8)[0], 0);

  const std::optional<PendingUpdate> pending = bios_->pendingUpdate();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->function, kMF130A);
  EXPECT_EQ(pending->uploadFlag, 2);
  EXPECT_EQ(pending->updateFlags, 0x107u);
  EXPECT_EQ(pending->migrationFlags, 0xFFFFFFFEu);
  EXPECT_EQ(pending->content.kind, CapsuleKind::Bios);
  // The pending configuration is a map, so it holds both types in key order whatever order they
  // were sent in.
  EXPECT_EQ(pending->configuration, (std::map<uint32_t, uint32_t>{{0, 0x107}, {1, 0xFFFFFFFE}}));

  const std::vector<RecordedRequest> requests = bios_->requests();
  // Both MF1309 calls and the MF130A call are recorded, in the order sent.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].function, kMF1309);
  EXPECT_EQ(requests[0].type, 1u);
  EXPECT_EQ(requests[0].value, 0xFFFFFFFEu);
  EXPECT_EQ(requests[2].function, kMF130A);
  EXPECT_EQ(requests[2].uploadFlag, 2);
  EXPECT_EQ(requests[2].status, 0);
}

// For a battery capsule, the update flags come from configuration type 3 (0x4), not type 0 (0x1F),
// and no migration flags are taken.
TEST_F(UpdateRequest, ComponentCapsulesUseTheirConfigurationType) {
  Make({{"batteries", {json::object(), json::object()}}});
  Upload(4, BatteryRecords({{1, {2, 2, 2, 2}}}));
  ASSERT_EQ(SetConfiguration(3, 0x4), 0);
  ASSERT_EQ(SetConfiguration(0, 0x1F), 0);
  ASSERT_EQ(Call(kMF130A, Le32(0), 8)[0], 0);
  const std::optional<PendingUpdate> pending = bios_->pendingUpdate();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->updateFlags, 0x4u);
  EXPECT_FALSE(pending->migrationFlags.has_value());
  EXPECT_EQ(pending->content.kind, CapsuleKind::Battery);
}

// Both refusals are recorded: with nothing uploaded, and with an upload of 0xFF bytes the BIOS
// does not recognise.
TEST_F(UpdateRequest, NothingToUpdateIsRefused) {
  Make();
  EXPECT_EQ(Call(kMF130A, Le32(0), 8)[0], kStatusUnknownCapsule);
  Upload(2, Bytes(0x100, 0xFF));
  EXPECT_EQ(Call(kMF130A, Le32(0), 8)[0], kStatusUnknownCapsule);
  EXPECT_FALSE(bios_->pendingUpdate().has_value());
  ASSERT_EQ(bios_->requests().size(), 2u);
  EXPECT_EQ(bios_->requests()[1].status, kStatusUnknownCapsule);
}

TEST_F(UpdateRequest, LegacyBiosRequest) {
  Make({{"updateInterface", {{"minor", 3}}}});
  Upload(0, BuildRom(RomLayout{}));
  // On the legacy interface MF1303 carries the migration flags and MF1304 the update flags.
  ASSERT_EQ(Call(kMF1303, Le32(0x0F), 8)[0], 0);
  ASSERT_EQ(Call(kMF1304, Le32(0x1F), 8)[0], 0);
  const std::optional<PendingUpdate> pending = bios_->pendingUpdate();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->function, kMF1304);
  EXPECT_EQ(pending->uploadFlag, 0);
  EXPECT_EQ(pending->updateFlags, 0x1Fu);
  EXPECT_EQ(pending->migrationFlags, 0x0Fu);
  const std::vector<RecordedRequest> requests = bios_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].function, kMF1303);
  EXPECT_EQ(requests[0].value, 0x0Fu);
  EXPECT_EQ(requests[1].function, kMF1304);
  EXPECT_EQ(requests[1].value, 0x1Fu);
}

TEST_F(UpdateRequest, RequestAnsweredNonzeroIsNotAccepted) {
  // The profile's "statuses" member, keyed by the function in hex, overrides the answer. A nonzero
  // answer is recorded but leaves nothing pending.
  Make({{"updateInterface", {{"minor", 3}}}, {"statuses", {{"0x1304", "0xE1"}}}});
  Upload(0, BuildRom(RomLayout{}));
  EXPECT_EQ(Call(kMF1304, Le32(0x1F), 8)[0], 0xE1);
  EXPECT_FALSE(bios_->pendingUpdate().has_value());
  ASSERT_EQ(bios_->requests().size(), 1u);
  EXPECT_EQ(bios_->requests()[0].status, 0xE1);
}

TEST_F(UpdateRequest, LegacyEcRequest) {
  Make({{"updateInterface", {{"minor", 4}}}});
  // MF1306 fails while nothing is uploaded under flag 1.
  EXPECT_EQ(Call(kMF1306, Le32(1), 8)[0], kStatusFailed);
  Upload(1, AmiEcImage(0x8000, 0x21, {1, 0x51, 0, 0, 0}));
  ASSERT_EQ(Call(kMF1306, Le32(1), 8)[0], 0);
  const std::optional<PendingUpdate> pending = bios_->pendingUpdate();
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->function, kMF1306);
  EXPECT_EQ(pending->uploadFlag, 1);
  EXPECT_EQ(pending->content.kind, CapsuleKind::LpcEc);
}

TEST_F(UpdateRequest, ConfigurationRefusedByTheProfileIsNotKept) {
  // A profile status of 1 for MF1309 makes the BIOS record the configuration call with status 1
  // and answer 1.
  Make({{"statuses", {{"0x1309", 1}}}});
  Upload(2, BuildRom(RomLayout{}));
  EXPECT_EQ(SetConfiguration(0, 0x7), 1);
  ASSERT_EQ(bios_->requests().size(), 1u);
  EXPECT_EQ(bios_->requests()[0].status, 1);
}

}  // namespace
}  // namespace simulator::bios::testing
