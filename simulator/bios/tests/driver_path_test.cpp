// The BIOS behind the real driver: misc packets through sessions of both driver kinds, the update
// requested through them, and the misc table the driver serves after the restart.
#include <gtest/gtest.h>

#include "bios_fixture.h"
#include "program_side.h"

namespace simulator::bios::testing {
namespace {

using nlohmann::json;
using driver::testing::CallResult;
using driver::testing::ProgramChannel;

// Only romSize and entry 30 are set, so the version stays the layout's. The test expects it to
// read as 1, 0, 0x11 against the running 1, 0, 0x10, which makes the restart visible.
RomLayout Successor() {
  RomLayout layout;
  layout.romSize = 0x40000;
  layout.entries[30] = Entry30();
  return layout;
}

// The parameter is the driver kind written into the profile. SetUp builds the driver and the BIOS
// from that one profile, attaches them, and opens a single session. Any failed step stops the
// test.
class DriverPath : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::string error;
    const json machine = {{"driver", {{"kind", GetParam()}}}};
    ASSERT_TRUE(driver::SimulatedDriver::FromProfile(machine, driver_, error)) << error;
    ASSERT_TRUE(SimulatedBios::FromProfile(machine, sandbox_.path(), bios_, error)) << error;
    bios_->Attach(*driver_);
    channel_ = std::make_unique<ProgramChannel>(*driver_, driver_->OpenHandle());
    ASSERT_EQ(channel_->Open(), 0u) << channel_->failure();
  }

  // The reply bytes (status first) of one misc function through the session.
  Bytes Misc(uint16_t function, const Bytes& data, uint16_t replyLength) {
    // EXPECT rather than ASSERT, so a failed call still returns its output, and the caller's check
    // of the status byte reports it too.
    const CallResult result = channel_->CallMisc(Packet(function, data, replyLength));
    EXPECT_EQ(result.error, 0u);
    return result.output;
  }

  machine::testing::ScopedFolder sandbox_;
  std::unique_ptr<driver::SimulatedDriver> driver_;
  std::unique_ptr<SimulatedBios> bios_;
  std::unique_ptr<ProgramChannel> channel_;
};

TEST_P(DriverPath, IdentityUploadRequestAndRestart) {
  const Bytes information = Misc(kMF011F, {0, 0}, 80);
  ASSERT_EQ(information.size(), 80u);
  EXPECT_EQ(information[0], 0);
  EXPECT_EQ(Slice(information, 32, 3), (Bytes{1, 0, 0x10}));

  const Bytes capsule = WrapCapsuleFile(BuildRom(Successor()));
  // Uploads in pieces of 0x8000 bytes. Each piece is prefixed with flag 2, its own size and its
  // offset, so a shorter last piece is described by its real length.
  for (size_t offset = 0; offset < capsule.size(); offset += 0x8000) {
    const Bytes piece = Slice(capsule, offset, 0x8000);
    const Bytes data = Join({Le16(2), Le16(static_cast<uint16_t>(piece.size())), Le32(static_cast<uint32_t>(offset)), piece});
    ASSERT_EQ(Misc(kMF1301, data, 8)[0], 0);
  }
  // The BIOS must have reassembled the whole capsule under flag 2.
  EXPECT_EQ(bios_->uploaded(2), capsule);
  EXPECT_EQ(Misc(kMF1307, Le32(0), 12)[0], 0);
  // Before anything is applied, this reports the uploaded image's version as 1, 0, 0x11. The next
  // call passes flags 0x107, which the pending update keeps.
  const Bytes image = Misc(kMF1308, Join({Le16(0), Le16(0)}), 80);
  ASSERT_EQ(image[0], 0);
  EXPECT_EQ(Slice(image, 32, 3), (Bytes{1, 0, 0x11}));
  ASSERT_EQ(Misc(kMF1309, Join({Le32(2), Le32(0), Le32(0x107)}), 20)[0], 0);
  ASSERT_EQ(Misc(kMF130A, Le32(0), 8)[0], 0);
  ASSERT_TRUE(bios_->pendingUpdate().has_value());
  EXPECT_EQ(bios_->pendingUpdate()->updateFlags, 0x107u);

  // Restart applies the pending update. Afterwards both the identity reply and the served header
  // show the new version.
  ASSERT_TRUE(bios_->Restart().updated);
  EXPECT_EQ(Slice(Misc(kMF011F, {0, 0}, 80), 32, 3), (Bytes{1, 0, 0x11}));
  const driver::ControlResult header = driver_->Control(driver::kIoctlMiscTableHeader, {}, 128);
  ASSERT_EQ(header.output.size(), 128u);
  EXPECT_EQ(Slice(header.output, 27, 3), (Bytes{1, 0, 0x11}));

  // Entry 30 of the new firmware, read as each driver kind reads misc table entries.
  Bytes entry;
  // Kind 1 has its own entry ioctl. The other kind asks misc function 0x0116 for 0x8000001E (30
  // with the top bit set) and 40 bytes, and the entry is the 40 bytes from offset 20 of the reply.
  if (GetParam() == 1) {
    entry = channel_->Call(driver::kIoctlMiscTableEntry, Le16(30), 40).output;
  } else {
    const Bytes reply = Misc(0x0116, Join({Le32(0x8000001E), Le32(40), Le32(0)}), 60);
    entry = Slice(reply, 20, 40);
  }
  EXPECT_EQ(entry, Entry30());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DriverPath, ::testing::Values(1, 2));

}  // namespace
}  // namespace simulator::bios::testing
