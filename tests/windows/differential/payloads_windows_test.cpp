// Payloads 3000 and 3003 of the built Romwright.exe, loaded as a data file and expanded by the
// system's own RtlDecompressBuffer: the bytes the program writes as its settings file at every
// start, and the embedded firmware image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "codec/crc32_bzip2.h"
#include "firmware/image/bios_image.h"
#include "firmware/image/capsule_detection.h"
#include "platform/platform.h"
#include "romwright/core/log.h"
#include "romwright/core/payloads.h"

namespace {

constexpr std::string_view kBuiltInSettings = "[Settings]\r\nIniFileVersion=17\r\nRequiresACAndBattery=4\r\n";

// ROMWRIGHT_FOLDER_FROM_TEST is relative to this program's folder, with '/' between names.
std::u16string RomwrightPath(platform::System& system) {
  std::u16string path;
  if (system.ProgramPath(path) != platform::kErrorSuccess) return {};
  path.erase(path.find_last_of(u'\\') + 1);
  for (char c : std::string_view(ROMWRIGHT_FOLDER_FROM_TEST "/" ROMWRIGHT_PROGRAM_NAME)) {
    path.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
  }
  return path;
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class RomwrightPayloadTest : public ::testing::Test {
 protected:
  platform::Platform& platform = platform::ProcessPlatform();
  romwright::CLog log{*platform.files, *platform.system};
  romwright::CPayloads payloads{{*platform.resources, *platform.decompressor, *platform.files, *platform.system, log}};
  std::u16string program = RomwrightPath(*platform.system);
};

TEST_F(RomwrightPayloadTest, RecordHeaderMatchesTheBuiltInSettingsFile) {
  std::unique_ptr<platform::ResourceModule> module;
  ASSERT_EQ(platform.resources->OpenModule(program, module), platform::kErrorSuccess);
  std::span<const uint8_t> record;
  platform::ResourceStep failedStep{};
  ASSERT_EQ(module->FindRcData(romwright::kPayloadSettingsFile, record, failedStep), platform::kErrorSuccess);

  base::ByteReader reader(record);
  const uint32_t crc = reader.U32();
  const uint32_t size = reader.U32();
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(size, kBuiltInSettings.size());
  EXPECT_EQ(crc, codec::ComputeCrc32Bzip2(Bytes(kBuiltInSettings)));
}

TEST_F(RomwrightPayloadTest, ExpandsThroughRtlDecompressBufferToTheBuiltInSettingsFile) {
  ASSERT_TRUE(platform.decompressor->Available());
  uint32_t length = 0;
  ASSERT_EQ(payloads.LoadPayload(program, {}, length, romwright::kPayloadSettingsFile, true), 0u);
  ASSERT_EQ(length, 55u);

  std::vector<uint8_t> data(length);
  ASSERT_EQ(payloads.LoadPayload(program, data, length, romwright::kPayloadSettingsFile, true), 0u);
  EXPECT_EQ(std::string(data.begin(), data.end()), kBuiltInSettings);
}

TEST_F(RomwrightPayloadTest, LargerBufferFailsAsTheExpandedSizeDiffers) {
  std::vector<uint8_t> data(kBuiltInSettings.size() + 1);
  uint32_t length = static_cast<uint32_t>(data.size());
  EXPECT_EQ(payloads.LoadPayload(program, data, length, romwright::kPayloadSettingsFile, true),
            platform::kErrorInvalidData);
}

// The 21 MiB image: the real decompressor gives the image whose misc table names the successor of
// the default machine's BIOS.
TEST_F(RomwrightPayloadTest, FirmwareImageExpandsToTheSuccessorBios) {
  uint32_t length = 0;
  ASSERT_EQ(payloads.LoadPayload(program, {}, length, romwright::kPayloadFirmwareImage, true), 0u);
  ASSERT_EQ(length, 0x01500000u);
  std::vector<uint8_t> image(length);
  ASSERT_EQ(payloads.LoadPayload(program, image, length, romwright::kPayloadFirmwareImage, true), 0u);

  uint32_t batteryMask = 0;
  EXPECT_EQ(firmware::DetectCapsuleType(image, batteryMask, nullptr), firmware::CapsuleType::Bios);
  const firmware::ParsedBiosImage parsed = firmware::ParseBiosImage(image, nullptr);
  ASSERT_TRUE(parsed.miscHeader.has_value());
  const auto& header = *parsed.miscHeader;
  EXPECT_EQ(std::string(header.begin() + 4, header.begin() + 12), "KVLU14A1");
  EXPECT_EQ(std::vector<uint8_t>(header.begin() + 27, header.begin() + 32), (std::vector<uint8_t>{1, 0, 0x11, 0, 0}));
}

}  // namespace
